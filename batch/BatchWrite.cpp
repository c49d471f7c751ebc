#include "batch/BatchWrite.h"

#include "batch/UnitColumns.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"
#include "record/SaveRules.h"
#include "record/StagedCopy.h"
#include "record/SystemFile.h"
#include "record/UnitSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

void Batch::add(Unit unit)
{
    ++files;
    given << unit.path;
    if (unit.changed())
        changed.push_back(std::move(unit));
}

QString WriteProblem(const QString &path)
{
    try {
        RequireWritableUnitFile(path);
        return QString();
    } catch (const RecordError &error) {
        return Sentence(error.message());
    }
}

QStringList LeftoverCopies(const Batch &batch, bool removeUnfinished)
{
    return LeftoverCopies(batch.given, removeUnfinished);
}

namespace {

// "2 of 5 changed files were written (a.wsa, b.wsa)": up to ten names, then how many more.
QString someNames(const QStringList &paths)
{
    QStringList names;
    for (qsizetype i = 0; i < paths.size() && i < 10; ++i)
        names << ShownPath(paths[i]);
    if (paths.size() > 10)
        names << QStringLiteral("and %1 more").arg(paths.size() - 10);
    return names.join(QLatin1String(", "));
}

// What became of the unit whose commit failed.
enum class FailedUnit { NotWritten, Written, WrittenElsewhere };

QString commitFailure(const RecordError &error,
                      const std::vector<UnitSave> &staged,
                      std::size_t failedAt,
                      FailedUnit failed)
{
    QStringList written;
    QStringList notWritten;
    for (std::size_t k = 0; k < staged.size(); ++k) {
        const bool done = k < failedAt || (k == failedAt && failed != FailedUnit::NotWritten);
        (done ? written : notWritten) << staged[k].path();
    }
    QString message = Sentence(error.message()) + QLatin1Char(' ');
    message += QStringLiteral("%1 of %2 changed files were written")
                   .arg(written.size())
                   .arg(staged.size());
    if (!written.isEmpty())
        message += QStringLiteral(" (%1)").arg(someNames(written));
    if (!notWritten.isEmpty()) {
        message += QStringLiteral("; %1 %2 not (%3)")
                       .arg(notWritten.size())
                       .arg(notWritten.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"))
                       .arg(someNames(notWritten));
    }
    // Only another program's change passes: the same command reads the files afresh. A write
    // the file system refused or lost meets the same file system again, and a unit whose name
    // now leads to another program's file would write that file.
    if (failed == FailedUnit::WrittenElsewhere) {
        message += QStringLiteral(". Look at both files before running the same command again: "
                                  "it would write the other program's file.");
    } else if (dynamic_cast<const UnitFileChangedError *>(&error)) {
        message += QStringLiteral(". Running the same command again writes the rest and leaves "
                                  "those written alone.");
    } else {
        message += QStringLiteral(". Running the same command again may meet the same failure "
                                  "of the file system: check the medium, or copy the folder to "
                                  "another file system and run the command there.");
    }
    return message;
}

} // namespace

namespace {

// Stages one more file's save; a failure unwinds every staged copy.
void stageOne(std::vector<UnitSave> &staged,
              const QString &path,
              const UnitRecordBytes &record,
              const QByteArray &tail,
              const UnitFileState &expected,
              const AgreedBytes &agreed = {})
{
    try {
        staged.emplace_back(path, record, tail, expected, agreed);
    } catch (const UnitFileChangedError &error) {
        staged.clear(); // a program that asks about it needs to know it for what it is
        throw UnitFileChangedError(Sentence(error.message())
                                   + QStringLiteral(" No file was changed."));
    } catch (const RecordError &error) {
        staged.clear();
        throw RecordError(Sentence(error.message()) + QStringLiteral(" No file was changed."));
    }
}

// Every new file complete and synced beside its unit file, or, for a file written in place,
// opened for writing; each unit is freed as its save is staged.
std::vector<UnitSave> stageAll(std::deque<Unit> &units)
{
    SystemFile::allowManyOpenFiles();
    std::vector<UnitSave> staged;
    staged.reserve(units.size());
    while (!units.empty()) {
        const Unit &unit = units.front();
        stageOne(staged, unit.path, unit.edited, unit.file.tail, unit.file.onDisk);
        units.pop_front();
    }
    return staged;
}

// The renames first, which cannot run out of space, then the records in place. written, when
// given, hears of each save whose file took the new bytes, with the file as it then is.
void commitAll(std::vector<UnitSave> &staged,
               const std::function<void(const UnitSave &, const UnitFileState &)> &written = {})
{
    std::stable_partition(
        staged.begin(), staged.end(), [](const UnitSave &save) { return !save.inPlace(); });
    for (std::size_t k = 0; k < staged.size(); ++k) {
        UnitFileState onDisk; // its size stays -1 unless the file took the new bytes
        try {
            staged[k].commit(onDisk);
        } catch (const RecordError &error) {
            // A unit whose record went to the file its name led to before holds what it held:
            // its name now leads to another program's file.
            const FailedUnit failed = dynamic_cast<const UnitFileReplacedError *>(&error)
                                          ? FailedUnit::WrittenElsewhere
                                      : onDisk.identity.size >= 0 ? FailedUnit::Written
                                                                  : FailedUnit::NotWritten;
            if (failed == FailedUnit::Written && written)
                written(staged[k], onDisk);
            const QString message = commitFailure(error, staged, k, failed);
            staged.clear();
            throw RecordError(message);
        }
        if (written)
            written(staged[k], onDisk);
    }
}

} // namespace

void WriteChanges(Batch batch, bool dryRun, QByteArray &out)
{
    // Said only once it is so: a log kept from standard output never records an edit that did
    // not reach the disk.
    QByteArray changes;
    for (const Unit &unit : batch.changed) {
        const QString shown = ShownPath(unit.path);
        for (const QString &field : ChangedFields(unit.file.record, unit.edited))
            changes += QStringLiteral("%1: %2\n").arg(shown, field).toUtf8();
    }
    if (dryRun) {
        out += changes;
        out += QStringLiteral("Dry run: %1 of %2 files would be written; nothing was.\n")
                   .arg(batch.changed.size())
                   .arg(batch.files)
                   .toUtf8();
        return;
    }
    std::vector<UnitSave> staged = stageAll(batch.changed);
    commitAll(staged);
    out += changes;
}

void WriteUnits(const std::vector<Unit *> &units, const AgreedChanges &agreed)
{
    SystemFile::allowManyOpenFiles();
    std::vector<UnitSave> staged;
    staged.reserve(units.size());
    std::map<QString, Unit *> unitOf; // the staged saves are reordered; their paths tell them
    for (Unit *unit : units) {
        const auto found = agreed.find(unit->path);
        stageOne(staged,
                 unit->path,
                 unit->edited,
                 unit->file.tail,
                 unit->file.onDisk,
                 found == agreed.end() ? AgreedBytes() : AgreedBytes(found->second));
        unitOf[unit->path] = unit;
    }
    commitAll(staged, [&](const UnitSave &save, const UnitFileState &onDisk) {
        Unit &unit = *unitOf.at(save.path());
        unit.file.record = unit.edited;
        unit.file.onDisk = onDisk;
    });
}

void WriteWholeFiles(const std::vector<WholeFileWrite> &writes)
{
    SystemFile::allowManyOpenFiles();
    std::vector<UnitSave> staged;
    staged.reserve(writes.size());
    for (const WholeFileWrite &write : writes) {
        const UnitRecordBytes record = RecordOfBytes(write.bytes);
        const QByteArray tail = write.bytes.mid(qsizetype(UnitRecordSize));
        if (write.read) {
            // The file as read is what may be written over; its tail is not the new one.
            stageOne(staged,
                     write.path,
                     record,
                     tail,
                     write.read->onDisk,
                     SavedBytes(write.read->record, write.read->tail));
        } else {
            // Expected as a file that was not there: one there at the commit is refused.
            stageOne(staged, write.path, record, tail, UnitFileState{});
        }
    }
    commitAll(staged);
}
