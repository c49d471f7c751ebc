#include "batch/BatchWrite.h"
#include "batch/Csv.h"
#include "batch/Unit.h"
#include "batch/UnitColumns.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "record/Problems.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"

#include <optional>

namespace {

// A tab would be invisible between quotes, so it goes by its name.
QString separatorName(char separator)
{
    return separator == '\t' ? QStringLiteral("tab") : QStringLiteral("\"%1\"").arg(separator);
}

// A header that does not start with "file": when it looks separated by another character, the
// message says which, and the option that reads it.
QString headerProblem(const CsvRecord &header, char separator)
{
    // Joining the cells with the separator rebuilds the header line without its quoting. If the
    // separator is not in it, the header was not split at all, and another character is looked
    // for. For example, "file;Cost" read with a comma is one cell; the loop skips the comma, finds
    // the semicolon and advises --separator ";".
    const QString line = header.cells.join(QLatin1Char(separator));
    if (!line.contains(QLatin1Char(separator))) {
        for (char other : {',', ';', '\t'}) {
            if (other == separator || !line.contains(QLatin1Char(other)))
                continue;
            const QString option = other == ',' ? QStringLiteral("leave out --separator")
                                                : QStringLiteral("give --separator %1")
                                                      .arg(other == '\t' ? QStringLiteral("tab")
                                                                         : QStringLiteral("\";\""));
            return QStringLiteral("the columns look separated by %1, not by %2; %3.")
                .arg(separatorName(other), separatorName(separator), option);
        }
    }
    return QStringLiteral("the first column must be \"file\", not %1.")
        .arg(QuotedText(header.cells.value(0)));
}

// The field columns the header names after "file", each once.
QList<const UnitColumn *> columnsOf(const CsvRecord &header, const QString &at, char separator)
{
    if (header.cells.value(0) != QLatin1String("file"))
        throw RecordError(at + headerProblem(header, separator));
    Problems problems;
    QList<const UnitColumn *> columns;
    for (qsizetype c = 1; c < header.cells.size(); ++c) {
        const UnitColumn *column = FindColumn(header.cells[c]);
        // A column export --column computed, "NAME = FORMULA", is passed over.
        if (!column && IsComputedColumn(header.cells[c])) {
            columns << nullptr;
            continue;
        }
        if (!column) {
            problems.add(
                at
                + QStringLiteral("column %1: there is no field %2; the fields are %3.")
                      .arg(c + 1)
                      .arg(QuotedText(header.cells[c]), Captions().join(QLatin1String(", "))));
        } else if (columns.contains(column)) {
            problems.add(at
                         + QStringLiteral("the column \"%1\" stands twice.").arg(column->caption));
        }
        columns << column;
    }
    problems.throwIfAny(
        QStringLiteral("Line %1 must name the columns; no file was written.").arg(header.line));
    return columns;
}

// The checks of an import's rows: each row's cells and file, every mistake kept, and the units
// that change.
struct SheetCheck
{
    // These three are references to the caller's objects, which must outlive the check.
    const QString &shownCsv;
    const CsvRecord &header;
    const QList<const UnitColumn *> &columns;
    bool dryRun;
    Problems problems;
    SameFiles sameFiles;
    Batch batch;

    // Where a message points: "units.csv line 3: ".
    static QString at(const QString &shownCsv, int line)
    {
        return QStringLiteral("%1 line %2: ").arg(shownCsv).arg(line);
    }

    void checkRow(const CsvRecord &row)
    {
        const QString where = at(shownCsv, row.line);
        // This check must come before any cell is indexed: with the row as long as the header,
        // cell 0 exists and so does cell c + 1 for each column.
        if (row.cells.size() != header.cells.size()) {
            problems.add(where
                         + QStringLiteral("the row has %1, but line %2 names %3.")
                               .arg(Counted(row.cells.size(), "cell", "cells"))
                               .arg(header.line)
                               .arg(Counted(header.cells.size(), "column", "columns")));
            return;
        }
        std::optional<Unit> unit = loadedWithCells(row, where);
        if (!unit)
            return;
        const QString &path = row.cells[0];
        // Each row loads its own copy of the file, so two rows for one file would hold edits that
        // know nothing of each other. The later row is refused, and the message points back to the
        // earlier line.
        if (const SameFiles::Place *earlier = sameFiles.earlier(*unit, row.line)) {
            problems.add(where
                         + QStringLiteral("%1 is the same file as %2 on line %3.")
                               .arg(QuotedPath(path), QuotedPath(earlier->path))
                               .arg(earlier->line));
            return;
        }
        // Whether the file can be written matters only if this run would write it, so unchanged
        // units and dry runs skip the question.
        if (unit->changed() && !dryRun) {
            const QString problem = WriteProblem(path);
            if (!problem.isEmpty())
                problems.add(where + problem);
        }
        // A unit with a refused cell is added too; its problem makes the import throw before the
        // batch is used.
        batch.add(std::move(*unit));
    }

    // The row's file with its cells stored, or none when it cannot be read. The cells are
    // checked even then.
    std::optional<Unit> loadedWithCells(const CsvRecord &row, const QString &where)
    {
        const QString &path = row.cells[0];
        std::optional<Unit> unit;
        try {
            unit = LoadUnit(path);
        } catch (const RecordError &failure) {
            problems.add(where + failure.message());
        }
        UnitRecordBytes edited = unit ? unit->edited : UnitRecordBytes{};
        for (qsizetype c = 0; c < columns.size(); ++c) {
            if (!columns[c])
                continue;
            try {
                StoreText(*columns[c], row.cells[c + 1], edited);
            } catch (const RecordError &error) {
                problems.add(where
                             + QStringLiteral("column \"%1\" of %2: %3")
                                   .arg(columns[c]->caption, QuotedPath(path), error.message()));
            }
        }
        if (unit)
            unit->edited = edited;
        return unit;
    }
};

} // namespace

CommandResult ImportCommand(const QString &csvFile, bool dryRun, char separator)
{
    return RunCommand([&](CommandResult &result) {
        const QString shownCsv = ShownPath(csvFile);
        // Held in an optional so that it can be built inside the try block and released before the
        // writing starts.
        std::optional<CsvReader> reader;
        try {
            reader.emplace(ReadInputFile(csvFile), separator);
        } catch (const RecordError &error) {
            throw RecordError(shownCsv + QLatin1Char(' ') + error.message());
        }
        CsvRecord header;
        if (!reader->next(header))
            throw RecordError(shownCsv
                              + QStringLiteral(" is empty; line 1 must name the columns."));
        const QList<const UnitColumn *> columns
            = columnsOf(header, SheetCheck::at(shownCsv, header.line), separator);

        // Every row, cell and file is checked, and every mistake found, before anything is
        // written.
        SheetCheck check{shownCsv, header, columns, dryRun, {}, {}, {}};
        CsvRecord row;
        for (;;) {
            try {
                if (!reader->next(row))
                    break;
            } catch (const RecordError &error) {
                // Kept as a problem rather than thrown, so that the mistakes found in earlier rows
                // are reported along with it.
                check.problems.add(shownCsv + QLatin1Char(' ') + error.message());
                break; // past a broken quote, the cells cannot be told apart
            }
            check.checkRow(row);
        }
        // Neither the sheet's text nor the files' identities are needed while the files are
        // written.
        reader.reset();
        check.sameFiles = SameFiles();
        check.problems.throwIfAny(
            QStringLiteral("%1 in %2; no file was written.")
                .arg(Counted(check.problems.count(), "problem", "problems"), shownCsv));
        // This reads the batch, so it has to come before the move in the next call gives the batch
        // away.
        result.messages << LeftoverCopies(check.batch, !dryRun);
        WriteChanges(std::move(check.batch), dryRun, result.out);
    });
}
