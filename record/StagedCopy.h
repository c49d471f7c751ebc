#pragma once

// The names of a save's copies beside the unit file: a hidden file, "." + its name + a mark +
// six letters or digits, which no unit file's name ends in. ".zarn-partial-" marks a copy still
// being written, which holds nothing of value; ".zarn-save-" a copy complete and synced, which a
// save cut off may leave and a user may keep. Made and read back here, so that what a save names
// and what zarn-unit and the window look for cannot drift apart.

#include <QList>
#include <QString>
#include <QStringList>

// The number of random letters and digits that end a copy's name.
inline constexpr int StagedCopySuffixLength = 6;

enum class CopyState { Partial, Complete };

// The path of a copy of unitFile, in the folder as unitFile names it, ending in suffix
// (StagedCopySuffixLength letters or digits).
QString StagedCopyPath(const QString &unitFile, const QString &suffix, CopyState state);

// The glob that lists a folder's copies of either state (QDir's name filters, hidden files shown).
QString StagedCopyPattern();

// A copy's name taken apart: the unit file it belongs to (empty when name is no copy's) and
// whether it is complete.
struct StagedCopyName
{
    QString unitFileName;
    CopyState state = CopyState::Partial;
};
StagedCopyName ParseStagedCopyName(const QString &name);

// Every copy a folder holds, with its name, in one listing of the folder: the one scan that a
// load, a batch and a window make.
struct StagedCopyFound
{
    QString fileName; // the copy's own
    StagedCopyName parsed;
};
QList<StagedCopyFound> StagedCopiesIn(const QString &folder);

// The complete copies that saves cut off by a kill or a power cut left beside the unit files
// at paths, each as a sentence saying where it is, so that a run after a kill says what it left.
// Unfinished copies of those units, which hold nothing of value, are removed without a word
// (unless removeUnfinished is false, as in a dry run, which changes nothing); what cannot be
// removed stays, since the unit file itself is whole either way.
QStringList LeftoverCopies(const QStringList &paths, bool removeUnfinished = true);

// The same copies as one notice for a window: at most Problems::MostShown named, one a line, and
// how many more; empty when there are none.
QString LeftoverCopiesNotice(const QStringList &paths);
