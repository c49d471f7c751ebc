#include "ui/DesignFont.h"

#include <QFontDatabase>

QFont designFont()
{
    // Where the family is missing, the default family is taken as it is, rather than asking the
    // font system for the nearest match to a name it does not have.
    const QString family = QStringLiteral("MS Sans Serif");
    QFont font;
    if (QFontDatabase::hasFamily(family))
        font.setFamily(family);
    font.setPointSize(8);
    return font;
}
