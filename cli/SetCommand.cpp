/*
 * Makes the same field assignments in a number of unit files. The arguments are sorted into files
 * and assignments first, so their order on the command line between the two kinds does not matter.
 * Each file is then loaded and edited in memory, and the accepted units gather in a batch. One
 * refused file stops the whole batch from being written.
 */
#include "batch/BatchWrite.h"
#include "batch/FieldChange.h"
#include "batch/Unit.h"
#include "batch/UnitColumns.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "record/Problems.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"

#include <QFileInfo>

#include <optional>

namespace {

// Splits set's arguments into files and assignments.
void splitSetArguments(const QStringList &arguments,
                       QStringList &files,
                       QList<FieldChange> &assignments)
{
    for (const QString &argument : arguments) {
        // The order of the tests decides: a field assignment wins over a file of the same name.
        // Other text with "=" counts as a file if one exists by that name, and is otherwise taken
        // for a mistyped field.
        if (const std::optional<FieldChange> assignment = ParseFieldChange(argument))
            assignments << *assignment;
        else if (argument.contains(QLatin1Char('=')) && !QFileInfo::exists(argument))
            throw RecordError(QStringLiteral("%1 names no field; the fields are %2.")
                                  .arg(QuotedText(argument.section(QLatin1Char('='), 0, 0)),
                                       Captions().join(QLatin1String(", "))));
        else
            files << argument;
    }
    if (files.isEmpty() || assignments.isEmpty())
        throw UsageError(QStringLiteral("set needs at least one FILE and one FIELD=VALUE."));
}

// The file with the assignments made, or none when it is refused, each reason in problems.
std::optional<Unit> assigned(const QString &path,
                             const QList<FieldChange> &assignments,
                             Problems &problems,
                             SameFiles &sameFiles)
{
    // The problem list is shared by all the files, so a count above this one means that this file
    // added a problem.
    const qsizetype before = problems.count();
    std::optional<Unit> unit;
    try {
        unit = LoadUnit(path);
    } catch (const RecordError &failure) {
        problems.add(failure.message());
        return std::nullopt;
    }
    for (const FieldChange &assignment : assignments) {
        try {
            // The loop goes on after a refused value, so that the file's other bad assignments are
            // reported too.
            assignment.applyTo(unit->edited);
        } catch (const RecordError &error) {
            problems.add(ShownPath(path) + QStringLiteral(": ") + error.message());
        }
    }
    // A second path to one file would bring a separately loaded copy into the batch, so it is
    // refused. Whether the file can be written is asked only of a changed unit with no problem so
    // far.
    if (const SameFiles::Place *earlier = sameFiles.earlier(*unit)) {
        problems.add(QStringLiteral("%1 is the same file as %2.")
                         .arg(QuotedPath(path), QuotedPath(earlier->path)));
    } else if (unit->changed() && problems.count() == before) {
        const QString problem = WriteProblem(path);
        if (!problem.isEmpty())
            problems.add(problem);
    }
    return problems.count() == before ? unit : std::nullopt;
}

} // namespace

CommandResult SetCommand(const QStringList &arguments)
{
    return RunCommand([&](CommandResult &result) {
        QStringList files;
        QList<FieldChange> assignments;
        splitSetArguments(arguments, files, assignments);

        Problems problems;
        SameFiles sameFiles;
        Batch batch;
        qsizetype refused = 0;
        for (const QString &path : files) {
            const qsizetype before = problems.count();
            if (std::optional<Unit> unit = assigned(path, assignments, problems, sameFiles))
                batch.add(std::move(*unit));
            // Counts files, not problems: a file with two bad values adds two problems but raises
            // this by one.
            refused += problems.count() > before ? 1 : 0;
        }
        sameFiles = SameFiles();
        problems.throwIfAny(QStringLiteral("%1 of %2 refused; no file was written.")
                                .arg(refused)
                                .arg(Counted(files.size(), "file", "files")));
        // The batch must be read here, before WriteChanges takes it over.
        result.messages << LeftoverCopies(batch);
        WriteChanges(std::move(batch), false, result.out);
    });
}
