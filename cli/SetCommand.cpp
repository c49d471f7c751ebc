#include "batch/BatchWrite.h"
#include "batch/Problems.h"
#include "batch/Unit.h"
#include "batch/UnitColumns.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"

#include <QFileInfo>

#include <optional>

namespace {

struct Assignment
{
    const UnitColumn *column;
    enum { Set, Add, Remove } how;
    QString value;

    void applyTo(UnitRecordBytes &record) const
    {
        if (how == Set)
            StoreText(*column, value, record);
        else
            ChangePrerequisites(value, how == Add, record);
    }
};

// FIELD=VALUE, Prerequisites+=NAMES or Prerequisites-=NAMES, or nullopt for anything else.
std::optional<Assignment> parseAssignment(const QString &argument)
{
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return std::nullopt;
    QString caption = argument.left(equals);
    auto how = Assignment::Set;
    if (caption.endsWith(QLatin1Char('+')) || caption.endsWith(QLatin1Char('-'))) {
        const UnitColumn *plain = FindColumn(caption.left(caption.size() - 1));
        if (plain && plain->kind == ColumnKind::Prerequisites) {
            how = caption.endsWith(QLatin1Char('+')) ? Assignment::Add : Assignment::Remove;
            caption.chop(1);
        }
    }
    const UnitColumn *column = FindColumn(caption);
    if (!column)
        return std::nullopt;
    return Assignment{column, how, argument.mid(equals + 1)};
}

// Splits set's arguments into files and assignments.
void splitSetArguments(const QStringList &arguments,
                       QStringList &files,
                       QList<Assignment> &assignments)
{
    for (const QString &argument : arguments) {
        if (const std::optional<Assignment> assignment = parseAssignment(argument))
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
                             const QList<Assignment> &assignments,
                             Problems &problems,
                             SameFiles &sameFiles)
{
    const qsizetype before = problems.count();
    std::optional<Unit> unit;
    try {
        unit = LoadUnit(path);
    } catch (const RecordError &failure) {
        problems.add(failure.message());
        return std::nullopt;
    }
    for (const Assignment &assignment : assignments) {
        try {
            assignment.applyTo(unit->edited);
        } catch (const RecordError &error) {
            problems.add(ShownPath(path) + QStringLiteral(": ") + error.message());
        }
    }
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
        QList<Assignment> assignments;
        splitSetArguments(arguments, files, assignments);

        Problems problems;
        SameFiles sameFiles;
        Batch batch;
        qsizetype refused = 0;
        for (const QString &path : files) {
            const qsizetype before = problems.count();
            if (std::optional<Unit> unit = assigned(path, assignments, problems, sameFiles))
                batch.add(std::move(*unit));
            refused += problems.count() > before ? 1 : 0;
        }
        sameFiles = SameFiles();
        problems.throwIfAny(QStringLiteral("%1 of %2 refused; no file was written.")
                                .arg(refused)
                                .arg(Counted(files.size(), "file", "files")));
        result.messages << LeftoverCopies(batch);
        WriteChanges(std::move(batch), false, result.out);
    });
}
