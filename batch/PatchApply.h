#pragma once

// A patch laid on a folder of units: every line checked against what the folder holds first, a
// field that holds the old value taking the new one, one that holds the new one left as already
// applied, anything else a conflict; then every file written, all or none, and the units the
// patch removes removed last.

#include "batch/UnitPatch.h"
#include "record/UnitFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What one line of a unit meets: the old value, so that it changes; the new one already; or
// another, a conflict. Each side as the line gives it.
struct PatchLineResult
{
    enum State { Change, Already, Conflict };
    State state = Change;
    int line = 0;
    QString what; // the field's caption, "size" or "bytes 92-95"
    QString holds, from, to;
    const UnitColumn *column = nullptr; // the field the line changes, where one shows it
};

// One unit's lines laid on the bytes its file holds.
struct PatchOutcome
{
    QByteArray bytes;      // the file as the patch leaves it
    qsizetype changes = 0; // lines that change it
    qsizetype already = 0; // lines whose new value it holds already
    QStringList conflicts; // each a sentence naming the unit's line and what it holds
    QStringList said;      // what changes, "Cost: 300 -> 330", a line each
    QList<PatchLineResult> lines;
};

// Lays a changed unit's lines on its file's bytes; where names the patch in each conflict
// ("mod.zup line 7: ").
PatchOutcome ApplyPatchUnit(const PatchUnit &unit, const QByteArray &current, const QString &where);

// What a patch does to one file of the folder.
struct PatchStep
{
    enum Action { Write, Create, Remove, Nothing };
    Action action = Nothing;
    QString name;
    QString path;
    std::optional<UnitFileContents> read; // the file as read, where there is one
    QByteArray bytes;                     // the new bytes of a write or a creation
    qsizetype changes = 0, already = 0;
    bool elsewhere = false; // the file was neither the patch's base nor its result
    QStringList said;
};

struct PatchPlan
{
    QList<PatchStep> steps;
    qsizetype files = 0; // the folder's units the patch names
};

// Checks the patch against the folder; every conflict, unit missing or name taken is reported
// at once as CollectedErrors, with nothing written. shownPatch names the patch in messages.
PatchPlan PlanPatch(const UnitPatch &patch, const QString &folder, const QString &shownPatch);

// Writes the plan: every write and creation staged, then committed, all or none; then each
// removal, whose file must still hold the bytes the patch removes. A failure says what was and
// was not done.
void CarryOutPatch(const PatchPlan &plan);

// "8 changes in 3 units applied; 2 already applied; "trike.wsa" differed from the base
// elsewhere." or, for a dry run, what would be.
QString PatchSummary(const PatchPlan &plan, bool dryRun);
