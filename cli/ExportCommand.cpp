/*
 * Loads the files one after another and builds a CSV sheet in memory: a header of "file" and the
 * field captions, then one row per file that could be read. Only when the loop ends without a
 * problem does the sheet go to the result's output or to the named file.
 */
#include "batch/Csv.h"
#include "batch/Unit.h"
#include "batch/UnitColumns.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "record/Problems.h"
#include "record/QuotedText.h"

CommandResult ExportCommand(const QStringList &files, const QString &outFile, char separator)
{
    return RunCommand([&](CommandResult &result) {
        QByteArray csv = CsvLine(QStringList{QStringLiteral("file")} + Captions(), separator);
        Problems problems;
        for (const QString &path : files) {
            try {
                const Unit unit = LoadUnit(path);
                // The path comes first to stand under "file", the column an import looks for.
                QStringList cells{unit.path};
                for (const UnitColumn &column : UnitColumns())
                    cells << ExportText(column, unit.file.record);
                csv += CsvLine(cells, separator);
            } catch (const RecordError &failure) {
                // Going on after a failure lets one run name all the unreadable files.
                problems.add(failure.message());
            }
        }
        // A sheet that lacks some of the units would mislead a balance pass: none, then.
        problems.throwIfAny(QStringLiteral("No CSV was written: %1 of %2 could not be read.")
                                .arg(problems.count())
                                .arg(Counted(files.size(), "file", "files")));
        if (outFile.isEmpty()) {
            result.out = csv;
            return;
        }
        WriteOutputFile(outFile, csv);
    });
}
