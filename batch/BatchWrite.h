#pragma once

// The units a command changes, and their save: every changed file or none.

#include "batch/Unit.h"
#include "record/UnitSave.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <deque>
#include <map>
#include <optional>
#include <vector>

// The units a command changes, in order, and the paths of all the files it read; those it read
// and left unchanged are not kept, so that a pass over many files holds only what it writes.
struct Batch
{
    std::deque<Unit> changed;
    QStringList given;
    qsizetype files = 0;

    void add(Unit unit);
};

// The message saying why the file could not be written, or an empty string when it could.
QString WriteProblem(const QString &path);

// The copies that saves cut off left beside every file the batch read, changed or not
// (LeftoverCopies in record/StagedCopy.h).
QStringList LeftoverCopies(const Batch &batch, bool removeUnfinished = true);

// Writes every unit that changes, all or none, and only then says in out what changed in each;
// with dryRun, says what would change and writes nothing. The write: each new file is first staged
// whole beside its unit file; only when every one is staged do the renames follow, then the records
// written in place. A failure while staging removes what was staged and changes no file; one during
// the commit says which files were written and which not.
void WriteChanges(Batch batch, bool dryRun, QByteArray &out);

// A file a command writes whole, record and tail: over the file as it was read, which must still
// hold those bytes, or, with no read, as a new file where none may be.
struct WholeFileWrite
{
    QString path;
    QByteArray bytes;
    std::optional<UnitFileContents> read;
};

// The same write as WriteChanges for files whose tail changes too, or that are new: every file
// staged before any is replaced, then all or none. It says nothing; the caller does, after it.
void WriteWholeFiles(const std::vector<WholeFileWrite> &writes);

// The bytes the user agreed to write over, by the unit's path: another program's change, as the
// question showed it.
using AgreedChanges = std::map<QString, QByteArray>;

// The same write for units a program keeps after it: every unit's edited record, all or none.
// Each unit whose file took its new bytes then holds them as read, with the file as it is now,
// even when a later file of the commit fails. The units must name different files. A file
// changed on disk since it was read is refused with UnitFileChangedError, and nothing written,
// unless it holds the bytes agreed names for it.
void WriteUnits(const std::vector<Unit *> &units, const AgreedChanges &agreed = {});
