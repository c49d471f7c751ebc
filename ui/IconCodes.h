#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>

#include <cstdint>
#include <optional>

// The 48 icon pictures and how a record's icon code names one of them.

inline constexpr int IconPictureCount = 48;
inline constexpr QSize IconPictureSize(32, 24);
inline constexpr int IconGridColumns = 8;
inline constexpr int IconGridRows = 6;
inline constexpr QSize IconGridSize(IconGridColumns * 32, IconGridRows * 24);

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

// Top-left corner of picture n (1..48) in the 8 x 6 grid of the icon picker.
QPoint IconGridPosition(int picture);

// The picture whose grid cell holds a point of the 256 x 144 grid, if any.
std::optional<int> PictureAtGridPoint(const QPoint &position);

// The code a pick stores: n + 63 for pictures 1..43, and the placeholder's own code 64 for
// pictures 44..48, which are the placeholder too. A reload then shows the picture picked.
std::uint16_t IconCodeForPicture(int picture);

// The picture named "BITMAP_" + n; throws EditorError naming it when there is none.
QImage LoadIconPicture(int picture);
