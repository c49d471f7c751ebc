#pragma once

#include "record/RecordError.h"

// A failure of the windows themselves, such as a missing picture.
class EditorError : public RecordError
{
public:
    using RecordError::RecordError;
};
