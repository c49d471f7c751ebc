/*
 * Converts between 1-based picture numbers and grid cells, row by row, and loads pictures from the
 * program's resources.
 */
#include "widgets/IconPictures.h"

#include "widgets/PictureError.h"

#include <QRect>

QPoint IconGridPosition(int picture)
{
    // Picture 10 is cell 9: column 1, row 1, corner (32, 24).
    const int cell = picture - 1;
    return {IconPictureSize.width() * (cell % IconGridColumns),
            IconPictureSize.height() * (cell / IconGridColumns)};
}

std::optional<int> PictureAtGridPoint(const QPoint &position)
{
    // Without this test, x = 256 would give column 8 and name the next row's first picture.
    if (!QRect(QPoint(0, 0), IconGridSize).contains(position))
        return std::nullopt;
    const int column = position.x() / IconPictureSize.width();
    const int row = position.y() / IconPictureSize.height();
    return row * IconGridColumns + column + 1;
}

QImage LoadIconPicture(int picture)
{
    const QString name = QStringLiteral("BITMAP_%1").arg(picture);
    QImage image;
    if (picture >= 1 && picture <= IconPictureCount)
        image.load(QStringLiteral(":/icons/%1.bmp").arg(name), "BMP");
    // Catches both a number out of range and a failed load.
    if (image.isNull())
        throw PictureError(QStringLiteral("There is no icon picture named \"%1\".").arg(name));
    return image;
}
