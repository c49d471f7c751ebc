#pragma once

// Several mods merged on the game as shipped, field by field: a field no mod changed keeps the
// base's value; one that mods changed to one value takes it; one that two set to different
// values is a conflict. The prerequisites merge bit by bit, the record's other bytes and the
// tail byte by byte, so that two mods that touch different parts of one unit both stand. The
// result does not depend on the order of the mods; only a choice or a preference the user gives
// settles a conflict.

#include "batch/UnitPatch.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Problems;

// A unit folder, or a mod: its name as messages say it, what the user gave for it, and every unit
// file it holds, or, for a patch, every unit of the base as the patch leaves it.
struct MergeSource
{
    QString name;
    QString given;
    QList<NamedUnit> units;
};

// A mod as a folder (a copy of the game with the mod in it: a unit it lacks, it removes) or as a
// patch laid on the base's units; a patch that does not fit the base is a problem, each line.
MergeSource ReadMod(const QString &given, const QList<NamedUnit> &base, Problems &problems);

// The base folder and the mods, as given, read whole: every unit file of each folder, every
// patch laid on the base, the mods named by ModNames. Every file that cannot be read and every
// patch line that does not fit is reported at once, as CollectedErrors.
struct MergeInputs
{
    MergeSource base;
    QList<MergeSource> mods;
    QStringList names;
};
MergeInputs ReadMergeInputs(const QString &base, const QStringList &mods);

// Mods' names as a merge's messages give them: "tanks", or "tanks", "army" and "infantry".
QString QuotedModNames(const QStringList &names);

// The mods' names, each the file or folder's own name, or the path as given where two mods share
// a name. Two mods given alike are a usage error.
QStringList ModNames(const QStringList &given);

// What a conflict is over: a field by its caption, "byte N", "size" or "unit" (whether a unit
// one mod removes stays, or which bytes a unit two mods add has).
namespace MergeWords {
inline const QLatin1String Size("size");
inline const QLatin1String Unit("unit");
inline const QLatin1String Kept("kept");       // a unit that stays
inline const QLatin1String Removed("removed"); // a unit a mod removes
inline const QLatin1String Open("?");          // a choice not made yet
} // namespace MergeWords

// One field, byte or unit that two mods set to different values, with each side as text: a field
// as export writes it, a byte in hex or "none", a unit "kept", "removed", "none" (not there) or
// "sha256 HASH" (added with these bytes).
struct MergeConflict
{
    QString unit;
    QString what;
    const UnitColumn *column = nullptr; // where a field of the table shows it
    QString base;
    QStringList mods; // each mod's value, in the mods' order
    QString chosen;   // empty while open
    QString how;      // how it was settled: "chosen in FILE", "preferred "MOD""

    bool open() const { return chosen.isEmpty(); }
    // "the base 500, "tanks" 880, "infantry" 900"
    QString values(const QStringList &names) const;
    // "Cost of "tank.wsa": the base 500, "tanks" 880, "infantry" 900."
    QString sentence(const QStringList &names) const;
};

// A choice read from a resolution file: the conflict as it was, and the value chosen.
struct MergeChoice
{
    QString unit, what, base;
    QList<std::pair<QString, QString>> mods; // name, value
    QString take;                            // MergeWords::Open for none yet
    int line = 0;
};

struct MergeResolution
{
    QList<MergeChoice> choices;
};

// The resolution file: every conflict with its inputs and the value taken.
//   zarn-unit resolution 1
//   # ...                       a comment; blank lines are allowed
//   unit NAME
//   field WHAT                  a caption, "byte N", "size" or "unit"
//   base VALUE
//   mod NAME: VALUE             one a mod, split at the last ": "
//   take VALUE | take ?         the value chosen, one of the above; ? for none yet
//   end
QByteArray ResolutionText(const QList<MergeConflict> &conflicts,
                          const QStringList &names,
                          const QStringList &comments = {});
// Every problem of the file, each with its line, as CollectedErrors.
MergeResolution ReadResolution(const QByteArray &text, const QString &shownPath);

struct MergeOptions
{
    const MergeResolution *resolution = nullptr;
    QString resolutionName; // the file, as "chosen in" names it
    QStringList prefer;     // mods' names, the first winning
};

struct MergeResult
{
    QStringList names;              // the mods'
    QList<NamedUnit> units;         // the merged folder, in the base's order, added units after
    QList<MergeConflict> conflicts; // settled and open, by unit in natural order, then field
    UnitPatch patch;                // from the base to the merged units, each change's mods noted
    qsizetype kept = 0;             // choices of the resolution kept
    QStringList reopened;           // each choice whose inputs changed: "unit" what, why
    qsizetype unneeded = 0;         // choices for conflicts there are no longer

    qsizetype openConflicts() const;
    // "2 choices kept; 1 conflict reopened: "tank.wsa" Cost, "tanks" now sets 880." or empty
    // without a resolution.
    QString resolutionSummary() const;
};

MergeResult MergeMods(const MergeSource &base,
                      const QList<MergeSource> &mods,
                      const MergeOptions &options = {});
