#pragma once

#include "record/UnitFile.h"
#include "record/UnitRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <map>
#include <utility>

// The tool's view of unit files: each loaded one as a value, the record as read beside the
// record as the command changes it, the mistakes a command finds, and the batch save that
// writes every changed file or none.

// Bad input, or a file that could not be read or written; the message is a sentence.
struct Failure
{
    QString message;
};

// Every mistake one pass found, each a sentence, with a last sentence saying what came of them.
struct Failures
{
    QStringList messages;
};

// The words on the command line were wrong.
struct UsageError
{
    QString message;
};

// A message as a sentence, with its full stop.
QString Sentence(QString message);

// The mistakes a command finds before it writes anything, so that one run reports them all.
// Only the first MostShown are kept; the rest are counted.
class Problems
{
public:
    static constexpr qsizetype MostShown = 50;

    void add(const QString &message);
    qsizetype count() const { return total; }
    // Throws Failures with the problems, "...and N more." past the first MostShown, and then
    // outcome; does nothing when there are none.
    void throwIfAny(const QString &outcome) const;

private:
    QStringList shown;
    qsizetype total = 0;
};

// One unit file, loaded.
struct Unit
{
    QString path;
    UnitFileContents file; // as read
    UnitRecordBytes edited{};

    bool changed() const { return edited != file.record; }
};

// Loads one file; one that cannot be loaded throws a Failure naming it.
Unit LoadUnit(const QString &path);

// Tells the same file apart from another however it is named: through a symbolic link, a
// hard link or another spelling of its path, a file is the same device and inode.
class SameFiles
{
public:
    // Where a file was first named: its path as given and, in a CSV, the line (0 for none).
    struct Place
    {
        QString path;
        int line = 0;
    };

    // The place that already named the unit's file, or nullptr, when the unit's own place is
    // remembered instead.
    const Place *earlier(const Unit &unit, int line = 0);

private:
    std::map<std::pair<quint64, quint64>, Place> placeOf;
};

// The units a command changes, in order, and how many files it read; those it read and left
// unchanged are not kept, so that a pass over many files holds only what it writes.
struct Batch
{
    std::deque<Unit> changed;
    qsizetype files = 0;

    void add(Unit unit);
};

// The captions of the columns, in window order.
QStringList Captions();

// The fields that differ between two records, each as "caption: before -> after".
QStringList ChangedFields(const UnitRecordBytes &before, const UnitRecordBytes &after);

// The message saying why the file could not be written, or an empty string when it could.
QString WriteProblem(const QString &path);

// Hidden copies that a save cut off by a kill or a power cut left beside the units' files, each
// as a sentence saying where it is, so that a run after a kill says what it left.
QStringList LeftoverCopies(const Batch &batch);

// Says in out what changes in each unit and, unless dryRun, writes every unit that changes, all
// or none: each new file is first staged whole beside its unit file; only when every one is
// staged do the renames follow, then the records written in place. A failure while staging
// removes what was staged and changes no file; one during the commit says which files were
// written and which not.
void WriteChanges(Batch batch, bool dryRun, QByteArray &out);
