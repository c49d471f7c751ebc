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

namespace {

// The whole file, record and tail; one that cannot be read is a problem.
std::optional<QByteArray> wholeFile(const QString &path, Problems &problems)
{
    try {
        const UnitFileContents file = ReadUnitFile(path);
        return SavedBytes(file.record, file.tail);
    } catch (const RecordError &failure) {
        problems.add(failure.message());
        return std::nullopt;
    }
}

// Every unit file of the folder, whole; each that cannot be read is a problem.
QList<NamedUnit> unitsIn(const QString &folder, Problems &problems)
{
    RequireListableFolder(folder, QStringLiteral("compare"));
    QList<NamedUnit> units;
    for (const QString &path : UnitFilesIn(folder)) {
        if (const auto bytes = wholeFile(path, problems))
            units.append({QFileInfo(path).fileName(), *bytes});
    }
    return units;
}

} // namespace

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
            const QList<NamedUnit> before = unitsIn(from, problems);
            const QList<NamedUnit> after = unitsIn(to, problems);
            patch = PatchFromTo(before, after);
        } else {
            const auto a = wholeFile(from, problems);
            const auto b = wholeFile(to, problems);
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
