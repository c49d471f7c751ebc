#include "batch/PatchApply.h"
#include "batch/Unit.h"
#include "batch/UnitMerge.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "record/Problems.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"
#include "record/StagedCopy.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The mod a --prefer names: as given on the command line, or by its name.
QString preferredName(const QString &given, const QStringList &mods, const QStringList &names)
{
    for (qsizetype i = 0; i < mods.size(); ++i) {
        if (QDir::cleanPath(given) == QDir::cleanPath(mods[i]) || given == names[i])
            return names[i];
    }
    throw UsageError(QStringLiteral("--prefer %1 names none of the mods").arg(QuotedText(given)));
}

bool sameUnits(const QList<NamedUnit> &a, const QList<NamedUnit> &b)
{
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](const NamedUnit &x, const NamedUnit &y) {
            return x.name == y.name && x.bytes == y.bytes;
        });
}

// The merge laid on the folder it goes into: the base itself, a copy of it, or a folder with no
// unit file, which takes every merged unit as new.
PatchPlan planInto(const QString &into, const MergeSource &base, const MergeResult &merged)
{
    RequireListableFolder(into, QStringLiteral("merge into"));
    const QString shown = QStringLiteral("the merged patch");
    if (QFileInfo(into).canonicalFilePath() == QFileInfo(base.given).canonicalFilePath())
        return PlanPatch(merged.patch, into, shown);
    if (UnitFilesIn(into).isEmpty())
        return PlanPatch(PatchFromTo({}, merged.units), into, shown);
    Problems unreadable;
    if (!sameUnits(UnitsInFolder(into, QStringLiteral("merge into"), unreadable), base.units)
        || unreadable.count() > 0) {
        throw RecordError(CannotMessage(
            QStringLiteral("merge into"),
            into,
            QStringLiteral("it holds unit files that are not a copy of the base %1; merge into "
                           "the base, a copy of it or a folder without unit files")
                .arg(QuotedPath(base.given))));
    }
    return PlanPatch(merged.patch, into, shown);
}

// Lists every open conflict, with the resolution to settle them written first; nothing else is.
[[noreturn]] void failWithConflicts(const MergeResult &merged,
                                    const QString &from,
                                    const QString &outFile,
                                    const std::function<void(const QByteArray &)> &output)
{
    output(ResolutionText(merged.conflicts,
                          merged.names,
                          {QStringLiteral("The conflicts of zarn-unit merge %1.").arg(from),
                           QStringLiteral("After each \"take\", write the value to keep; then "
                                          "merge again with --resolve.")}));
    Problems conflicts;
    for (const MergeConflict &conflict : merged.conflicts) {
        if (conflict.open())
            conflicts.add(conflict.sentence(merged.names));
    }
    conflicts.throwIfAny(
        QStringLiteral("%1 in the merge; nothing was written. Settle them with --prefer MOD, or "
                       "write each choice in the resolution %2 and merge again with --resolve.")
            .arg(Counted(merged.openConflicts(), "conflict", "conflicts"),
                 outFile.isEmpty() ? QStringLiteral("on standard output") : QuotedPath(outFile)));
    throw RecordError(QStringLiteral("The merge has conflicts."));
}

// "Merged 3 mods into "game": 8 changes in 3 units written.", or what a dry run would make.
QString mergeSummary(const PatchPlan &plan, const MergeArguments &arguments)
{
    qsizetype changes = 0, units = 0;
    for (const PatchStep &step : plan.steps) {
        changes += step.changes;
        units += step.action == PatchStep::Nothing ? 0 : 1;
    }
    const QString made
        = QStringLiteral("%1 in %2")
              .arg(Counted(changes, "change", "changes"), Counted(units, "unit", "units"));
    return (arguments.dryRun ? QStringLiteral("Dry run: merging %1 into %2 would make %3; nothing "
                                              "was written.")
                             : QStringLiteral("Merged %1 into %2: %3 written."))
        .arg(Counted(arguments.mods.size(), "mod", "mods"), QuotedPath(arguments.into), made);
}

} // namespace

CommandResult MergeCommand(const MergeArguments &arguments)
{
    return RunCommand([&](CommandResult &result) {
        if (arguments.into.isEmpty())
            throw UsageError(QStringLiteral("merge takes --into FOLDER, the folder the merged "
                                            "units are written into"));
        const QStringList names = ModNames(arguments.mods);
        MergeOptions options;
        for (const QString &given : arguments.prefer)
            options.prefer << preferredName(given, arguments.mods, names);
        const MergeInputs inputs = ReadMergeInputs(arguments.base, arguments.mods);
        MergeResolution resolution;
        if (!arguments.resolve.isEmpty()) {
            resolution
                = ReadResolution(ReadInputFile(arguments.resolve), QuotedPath(arguments.resolve));
            options.resolution = &resolution;
            options.resolutionName = QuotedText(QFileInfo(arguments.resolve).fileName());
        }
        const MergeResult merged = MergeMods(inputs.base, inputs.mods, options);
        if (options.resolution)
            result.messages << merged.resolutionSummary();
        const QString from = QStringLiteral("on %1 from %2")
                                 .arg(QuotedText(inputs.base.name), QuotedModNames(names));
        const auto output = [&](const QByteArray &text) {
            if (arguments.outFile.isEmpty())
                result.out = text;
            else
                WriteOutputFile(arguments.outFile, text);
        };
        if (merged.openConflicts() > 0)
            failWithConflicts(merged, from, arguments.outFile, output);
        const PatchPlan plan = planInto(arguments.into, inputs.base, merged);
        QStringList paths;
        for (const PatchStep &step : plan.steps)
            paths << step.path;
        result.messages << LeftoverCopies(paths, !arguments.dryRun);
        if (!arguments.dryRun)
            CarryOutPatch(plan);
        output(PatchText(merged.patch, {QStringLiteral("Made by zarn-unit merge %1.").arg(from)}));
        result.err = (mergeSummary(plan, arguments) + QLatin1Char('\n')).toUtf8();
    });
}
