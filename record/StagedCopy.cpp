#include "record/StagedCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QLatin1String PartialMark(".zarn-partial-");
const QLatin1String CompleteMark(".zarn-save-");

QLatin1String markOf(CopyState state)
{
    return state == CopyState::Complete ? CompleteMark : PartialMark;
}

} // namespace

QString StagedCopyPath(const QString &unitFile, const QString &suffix, CopyState state)
{
    const QFileInfo info(unitFile);
    return info.path() + QLatin1String("/.") + info.fileName() + markOf(state) + suffix;
}

QString StagedCopyPattern()
{
    return QLatin1String(".?*.zarn-*-") + QString(StagedCopySuffixLength, QLatin1Char('?'));
}

StagedCopyName ParseStagedCopyName(const QString &name)
{
    for (const CopyState state : {CopyState::Complete, CopyState::Partial}) {
        const QLatin1String mark = markOf(state);
        const qsizetype unitLength = name.size() - 1 - mark.size() - StagedCopySuffixLength;
        if (unitLength >= 1 && name.startsWith(QLatin1Char('.'))
            && name.mid(1 + unitLength).startsWith(mark)) {
            return {name.mid(1, unitLength), state};
        }
    }
    return {};
}

QList<StagedCopyFound> StagedCopiesIn(const QString &folder)
{
    QList<StagedCopyFound> found;
    const QStringList copies = QDir(folder).entryList(
        QStringList{StagedCopyPattern()}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &copy : copies) {
        const StagedCopyName parsed = ParseStagedCopyName(copy);
        if (!parsed.unitFileName.isEmpty())
            found.append({copy, parsed});
    }
    return found;
}

void RemoveUnfinishedCopies(const QString &unitFile)
{
    const QFileInfo info(unitFile);
    const QDir folder = info.dir();
    for (const StagedCopyFound &copy : StagedCopiesIn(info.path())) {
        if (copy.parsed.state == CopyState::Partial && copy.parsed.unitFileName == info.fileName())
            QFile::remove(folder.filePath(copy.fileName));
    }
}
