/*
 * Maps icon codes to pictures, pictures to grid corners, and picture numbers to images from the
 * resources.
 */
#include "ui/IconCodes.h"

#include "ui/EditorError.h"

IconPreview PictureForIconCode(std::uint16_t word)
{
    // 0x0141 has low byte 65 and gives picture 2.
    const int code = word & 0xFF;
    if (code < FirstIconCode || code > LastIconCode)
        return {PlaceholderPicture, false};
    return {code - IconCodeBias, true};
}

QPoint IconGridPosition(int picture)
{
    // Picture 10 is cell 9, in column 1 of row 1: corner (32, 24).
    const int cell = picture - 1;
    return {IconPictureSize.width() * (cell % IconGridColumns),
            IconPictureSize.height() * (cell / IconGridColumns)};
}

QImage LoadIconPicture(int picture)
{
    const QString name = QStringLiteral("BITMAP_%1").arg(picture);
    QImage image;
    // A number out of range leaves the image null, so it throws below like a failed load.
    if (picture >= 1 && picture <= IconPictureCount)
        image.load(QStringLiteral(":/icons/%1.bmp").arg(name), "BMP");
    if (image.isNull())
        throw EditorError(
            QStringLiteral("There is no icon picture named \"%1\".").arg(name).toStdString());
    return image;
}
