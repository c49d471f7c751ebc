#include "record/StagedCopy.h"

#include <QFileInfo>

namespace {

const QLatin1String Mark(".zarn-save-");

} // namespace

QString StagedCopyPath(const QString &unitFile, const QString &suffix)
{
    const QFileInfo info(unitFile);
    return info.path() + QLatin1String("/.") + info.fileName() + Mark + suffix;
}

QString StagedCopyPattern()
{
    return QLatin1String(".?*") + Mark + QString(StagedCopySuffixLength, QLatin1Char('?'));
}

QString UnitFileNameOfStagedCopy(const QString &name)
{
    const qsizetype unitLength = name.size() - 1 - Mark.size() - StagedCopySuffixLength;
    if (unitLength < 1 || !name.startsWith(QLatin1Char('.'))
        || !name.mid(1 + unitLength).startsWith(Mark)) {
        return {};
    }
    return name.mid(1, unitLength);
}
