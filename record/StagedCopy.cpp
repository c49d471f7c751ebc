/*
 * Builds the names of a save's copies, takes such names apart again, and reports what saves that
 * were cut off left behind. A folder is listed with a loose pattern, ParseStagedCopyName then
 * decides which names count, and LeftoverCopies matches those to the units it was asked about.
 * Copies of other units are neither reported nor removed.
 */
#include "record/StagedCopy.h"

#include "record/Problems.h"
#include "record/QuotedText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>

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
    // A complete copy of dir/a.unit with suffix Ab12Cd is dir/.a.unit.zarn-save-Ab12Cd.
    return info.path() + QLatin1String("/.") + info.fileName() + markOf(state) + suffix;
}

QString StagedCopyPattern()
{
    // The middle star stands for either mark but lets other words through too, so a match still
    // has to be parsed.
    return QLatin1String(".?*.zarn-*-") + QString(StagedCopySuffixLength, QLatin1Char('?'));
}

StagedCopyName ParseStagedCopyName(const QString &name)
{
    for (const CopyState state : {CopyState::Complete, CopyState::Partial}) {
        const QLatin1String mark = markOf(state);
        // Measured from the end, so a unit name that itself contains a mark is still split at the
        // last one. For .a.unit.zarn-save-Ab12Cd this is 24 - 1 - 11 - 6 = 6, the length of
        // a.unit.
        const qsizetype unitLength = name.size() - 1 - mark.size() - StagedCopySuffixLength;
        // The length test comes first: a name too short for the mark and suffix gives zero or
        // less, which must not reach mid().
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
    // The names begin with a dot, so without the Hidden filter they would not be listed on systems
    // that hide such files.
    const QStringList copies = QDir(folder).entryList(
        QStringList{StagedCopyPattern()}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &copy : copies) {
        const StagedCopyName parsed = ParseStagedCopyName(copy);
        if (!parsed.unitFileName.isEmpty())
            found.append({copy, parsed});
    }
    return found;
}

QStringList LeftoverCopies(const QStringList &paths, bool removeUnfinished)
{
    // One listing of each folder, however many of the units it holds; each unit file's name
    // beside the path it was given as.
    std::map<QString, std::map<QString, QString>> namesIn;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // When two paths name the same file in a folder, the first one given is kept and used in
        // the message.
        namesIn[info.path()].try_emplace(info.fileName(), path);
    }
    QStringList said;
    for (const auto &[folder, names] : namesIn) {
        for (const StagedCopyFound &copy : StagedCopiesIn(folder)) {
            const QString &unitName = copy.parsed.unitFileName;
            const auto found = names.find(unitName);
            if (found == names.end())
                continue;
            const QString &path = found->second;
            // Built from the path as it was given, not from the folder key, so a bare a.unit
            // yields a bare copy name without "./" before it.
            const QString copyPath = path.left(path.size() - unitName.size()) + copy.fileName;
            // An unfinished copy holds nothing of value: it goes without a word.
            if (copy.parsed.state == CopyState::Partial) {
                if (removeUnfinished)
                    QFile::remove(copyPath);
                continue;
            }
            said << QStringLiteral("\"%1\" is a copy that a save cut off before it finished left "
                                   "beside \"%2\"; the unit file is whole, and the copy may be "
                                   "deleted.")
                        .arg(ShownPath(copyPath), ShownPath(path));
        }
    }
    return said;
}

// Calls LeftoverCopies with its default, so asking for the notice also removes the unfinished
// copies of these units.
QString LeftoverCopiesNotice(const QStringList &paths)
{
    Problems copies;
    for (const QString &copy : LeftoverCopies(paths))
        copies.add(copy);
    return copies.lines().join(QLatin1Char('\n'));
}
