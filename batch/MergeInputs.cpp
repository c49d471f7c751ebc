// The inputs of a merge: the base folder and each mod, a folder or a patch laid on the base.

#include "batch/PatchApply.h"
#include "batch/ReferenceUnits.h"
#include "batch/Unit.h"
#include "batch/UnitMerge.h"
#include "record/Problems.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"
#include "record/SaveRules.h"
#include "record/UnitFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// A patch's units laid on the base's: the mod as a folder would hold it.
class PatchedUnits
{
public:
    PatchedUnits(const QList<NamedUnit> &base, const QString &shown, Problems &problems)
        : units(base)
        , shown(shown)
        , problems(problems)
    {
        QStringList names;
        for (qsizetype i = 0; i < base.size(); ++i) {
            names << base[i].name;
            at.insert(base[i].name, i);
        }
        match = NameMatch(names);
    }

    QList<NamedUnit> lay(const UnitPatch &patch)
    {
        for (const PatchUnit &unit : patch.units)
            layUnit(unit);
        QList<NamedUnit> kept;
        for (qsizetype i = 0; i < units.size(); ++i) {
            if (!removed.contains(i))
                kept.append(std::move(units[i]));
        }
        return kept;
    }

private:
    QList<NamedUnit> units;
    const QString &shown;
    Problems &problems;
    QHash<QString, qsizetype> at;
    NameMatch match;
    QSet<qsizetype> removed;

    void layUnit(const PatchUnit &unit)
    {
        const QString found = match.find(unit.name);
        const QString where = QStringLiteral("%1 line %2: ").arg(shown).arg(unit.line);
        const qsizetype i = found.isEmpty() ? -1 : at.value(found);
        if (unit.kind == PatchUnit::Changed) {
            if (i < 0) {
                problems.add(where
                             + QStringLiteral("the patch changes %1, which the base does not hold.")
                                   .arg(QuotedPath(unit.name)));
                return;
            }
            const PatchOutcome outcome = ApplyPatchUnit(unit, units[i].bytes, shown);
            for (const QString &conflict : outcome.conflicts)
                problems.add(conflict);
            units[i].bytes = outcome.bytes;
        } else if (i < 0) {
            if (unit.kind == PatchUnit::Added)
                units.append({unit.name, unit.data});
        } else if (units[i].bytes != unit.data) {
            problems.add(
                where
                + QStringLiteral("the patch %1 %2 with other bytes than the base holds.")
                      .arg(QLatin1String(unit.kind == PatchUnit::Added ? "adds" : "removes"),
                           QuotedPath(unit.name)));
        } else if (unit.kind == PatchUnit::Removed) {
            removed.insert(i);
        }
    }
};

} // namespace

MergeSource ReadMod(const QString &given, const QList<NamedUnit> &base, Problems &problems)
{
    MergeSource mod;
    mod.given = given;
    if (QFileInfo(given).isDir()) {
        mod.units = UnitsInFolder(given, QStringLiteral("merge"), problems);
        return mod;
    }
    const QString shown = QuotedPath(given);
    try {
        mod.units = PatchedUnits(base, shown, problems).lay(ReadPatch(ReadInputFile(given), shown));
    } catch (const CollectedErrors &failures) {
        for (const QString &message : failures.messages)
            problems.add(message);
    } catch (const RecordError &failure) {
        problems.add(failure.message());
    }
    return mod;
}

MergeInputs ReadMergeInputs(const QString &base, const QStringList &mods)
{
    MergeInputs inputs;
    inputs.names = ModNames(mods);
    Problems problems;
    inputs.base = {QFileInfo(QDir::cleanPath(base)).fileName(),
                   base,
                   UnitsInFolder(base, QStringLiteral("merge"), problems)};
    for (qsizetype i = 0; i < mods.size(); ++i) {
        inputs.mods << ReadMod(mods[i], inputs.base.units, problems);
        inputs.mods.last().name = inputs.names[i];
    }
    // A merge that lacks some of the units would lose them: none, then.
    problems.throwIfAny(QStringLiteral("Nothing was merged: %1 in reading the base and the mods.")
                            .arg(Counted(problems.count(), "problem", "problems")));
    return inputs;
}

QStringList ModNames(const QStringList &given)
{
    QStringList cleaned, names;
    for (const QString &path : given) {
        const QString clean = QDir::cleanPath(path);
        if (cleaned.contains(clean))
            throw UsageError(QStringLiteral("the mod %1 is given twice").arg(QuotedPath(path)));
        cleaned << clean;
        names << QFileInfo(clean).fileName();
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.count(names[i]) > 1 || names[i].isEmpty())
            names[i] = cleaned[i];
    }
    // A name alike once cleaned stays apart: every path is given once.
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.count(names[i]) > 1)
            names[i] = cleaned[i];
    }
    return names;
}
