/*
 * Converts between icon codes and pictures by one fixed offset: code 106 gives picture 43, while
 * picture 44 falls back to code 64.
 */
#include "record/IconCode.h"

IconPreview PictureForIconCode(std::uint16_t word)
{
    const int code = word & 0xFF;
    if (code < FirstIconCode || code > LastIconCode)
        return {PlaceholderPicture, false};
    return {code - IconCodeBias, true};
}

std::uint16_t IconCodeForPicture(int picture)
{
    const int lastWithCode = LastIconCode - IconCodeBias;
    return std::uint16_t(picture <= lastWithCode ? picture + IconCodeBias : FirstIconCode);
}
