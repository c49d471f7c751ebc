#pragma once

#include "record/RecordError.h"

// A picture missing from the build.
class PictureError : public RecordError
{
public:
    using RecordError::RecordError;
};
