#pragma once

#include <stdexcept>

// A failure of an editor command that the window reports to the user as it stands.
class EditorError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A number box whose text is not a value its field can hold; box is its index in NumberBoxes.
class BoxValueError : public EditorError
{
public:
    BoxValueError(int box, const std::string &message)
        : EditorError(message)
        , box(box)
    {
    }

    int box;
};
