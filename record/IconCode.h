#pragma once

#include <cstdint>

// How a record's icon code names one of the 48 icon pictures.

inline constexpr int IconPictureCount = 48;

// Codes 64..106 name pictures 1..43 (code = picture + 63). Pictures 44..48 have no code of their
// own; they are the same placeholder as picture 1.
inline constexpr int IconCodeBias = 63;
inline constexpr int FirstIconCode = 64;
inline constexpr int LastIconCode = 106;
inline constexpr int PlaceholderPicture = 1;

struct IconPreview
{
    int picture;  // 1..48
    bool enabled; // false: the code names no picture, and the preview cannot be clicked
};

// Judges only the low byte of the icon word; the high byte is ignored.
IconPreview PictureForIconCode(std::uint16_t word);

// The code a pick stores: n + 63 for pictures 1..43, and the placeholder's own code 64 for
// pictures 44..48, which are the placeholder too. A reload then shows the picture picked.
std::uint16_t IconCodeForPicture(int picture);
