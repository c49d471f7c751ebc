#pragma once

#include "record/IconCode.h"

#include <QImage>
#include <QPoint>
#include <QSize>

#include <cstdint>
#include <optional>

// The 48 icon pictures, their grid in the picker, and loading them.

inline constexpr QSize IconPictureSize(32, 24);
inline constexpr int IconGridColumns = 8;
inline constexpr int IconGridRows = 6;
inline constexpr QSize IconGridSize(IconGridColumns * 32, IconGridRows * 24);

// Top-left corner of picture n (1..48) in the 8 x 6 grid of the icon picker.
QPoint IconGridPosition(int picture);

// The picture whose grid cell holds a point of the 256 x 144 grid, if any.
std::optional<int> PictureAtGridPoint(const QPoint &position);

// The picture named "BITMAP_" + n; throws PictureError naming it when there is none.
QImage LoadIconPicture(int picture);
