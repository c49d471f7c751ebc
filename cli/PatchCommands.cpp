#include "batch/BatchWrite.h"
#include "batch/PatchApply.h"
#include "batch/Unit.h"
#include "batch/UnitPatch.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "record/Problems.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"
#include "record/SaveRules.h"
#include "record/StagedCopy.h"
#include "record/UnitFile.h"

#include <QFileInfo>

CommandResult DiffPatchCommand(const QString &from, const QString &to, const QString &outFile)
{
    return RunCommand([&](CommandResult &result) {
        const bool folders = QFileInfo(from).isDir();
        if (folders != QFileInfo(to).isDir())
            throw UsageError(
                QStringLiteral("diff --patch takes two folders or two files, not one of each"));
        Problems problems;
        UnitPatch patch;
        if (folders) {
            const QList<NamedUnit> before
                = UnitsInFolder(from, QStringLiteral("compare"), problems);
            const QList<NamedUnit> after = UnitsInFolder(to, QStringLiteral("compare"), problems);
            patch = PatchFromTo(before, after);
        } else {
            const auto a = WholeUnitFile(from, problems);
            const auto b = WholeUnitFile(to, problems);
            if (a && b && *a != *b)
                patch.units << PatchBetween(QFileInfo(from).fileName(), *a, *b);
        }
        // A patch that lacks some of the units would mislead: none, then.
        problems.throwIfAny(QStringLiteral("No patch was written: %1 could not be read.")
                                .arg(Counted(problems.count(), "unit", "units")));
        // The folders by their own names alone: a patch is shared, the paths above them are not.
        const QByteArray text
            = PatchText(patch,
                        {QStringLiteral("Made by zarn-unit diff --patch from \"%1\" to \"%2\".")
                             .arg(QFileInfo(from).fileName(), QFileInfo(to).fileName())});
        if (outFile.isEmpty())
            result.out = text;
        else
            WriteOutputFile(outFile, text);
    });
}

CommandResult
ApplyCommand(const QString &patchFile, const QString &folder, bool dryRun, bool reverse)
{
    return RunCommand([&](CommandResult &result) {
        const QString shown = QuotedPath(patchFile);
        UnitPatch patch = ReadPatch(ReadInputFile(patchFile), shown);
        if (reverse)
            patch = Reversed(std::move(patch));
        const PatchPlan plan = PlanPatch(patch, folder, shown);
        QStringList paths;
        for (const PatchStep &step : plan.steps)
            paths << step.path;
        result.messages << LeftoverCopies(paths, !dryRun);
        if (!dryRun)
            CarryOutPatch(plan);
        // Said once it is so, as import says it.
        for (const PatchStep &step : plan.steps) {
            for (const QString &line : step.said)
                result.out += QStringLiteral("%1: %2\n").arg(ShownPath(step.path), line).toUtf8();
        }
        result.out += (PatchSummary(plan, dryRun) + QLatin1Char('\n')).toUtf8();
    });
}
