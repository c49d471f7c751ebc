#pragma once

#include <QString>

#include <stdexcept>

// The one base of every failure the editor reports: a message for the user, in plain words,
// that names the file or the box and the reason. what() gives it in UTF-8 for programs that
// want bytes.
class RecordError : public std::runtime_error
{
public:
    explicit RecordError(const QString &message)
        : std::runtime_error(message.toStdString())
        , text(message)
    {
    }

    const QString &message() const { return text; }

private:
    QString text;
};

// A failure to load or save a unit file.
class UnitFileError : public RecordError
{
public:
    using RecordError::RecordError;
};

// A value that its field cannot hold; box is the field's index in NumberBoxes.
class BoxValueError : public RecordError
{
public:
    BoxValueError(int box, const QString &message)
        : RecordError(message)
        , box(box)
    {
    }

    int box;
};
