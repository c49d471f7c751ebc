#include "batch/Csv.h"
#include "batch/Formula.h"
#include "batch/Unit.h"
#include "batch/UnitColumns.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "record/Problems.h"
#include "record/QuotedText.h"

#include <memory>
#include <vector>

namespace {

// A computed column: "NAME=FORMULA" as given, headed "NAME = FORMULA".
struct ComputedColumn
{
    QString header;
    std::unique_ptr<Formula> formula;
};

ComputedColumn computedColumn(const QString &given)
{
    const qsizetype equals = given.indexOf(QLatin1Char('='));
    const QString name = given.left(equals).trimmed();
    if (equals < 0 || name.isEmpty())
        throw UsageError(
            QStringLiteral("--column takes NAME=FORMULA, not %1").arg(QuotedText(given)));
    if (FindColumn(name) || name == QLatin1String("file"))
        throw UsageError(QStringLiteral("--column %1: %2 names a column already")
                             .arg(QuotedText(given), QuotedText(name)));
    const QString text = given.mid(equals + 1).trimmed();
    try {
        return {QStringLiteral("%1 = %2").arg(name, text), std::make_unique<Formula>(text)};
    } catch (const FormulaError &error) {
        throw UsageError(QStringLiteral("--column %1: %2").arg(QuotedText(given), error.message()));
    }
}

} // namespace

CommandResult ExportCommand(const QStringList &files,
                            const QString &outFile,
                            char separator,
                            const QStringList &computed)
{
    return RunCommand([&](CommandResult &result) {
        std::vector<ComputedColumn> extra;
        QStringList headers = QStringList{QStringLiteral("file")} + Captions();
        for (const QString &given : computed) {
            extra.push_back(computedColumn(given));
            headers << extra.back().header;
        }
        QByteArray csv = CsvLine(headers, separator);
        Problems problems;
        for (const QString &path : files) {
            try {
                const Unit unit = LoadUnit(path);
                QStringList cells{unit.path};
                for (const UnitColumn &column : UnitColumns())
                    cells << ExportText(column, unit.file.record);
                // A value that cannot be computed (a division by zero) is an empty cell.
                for (const ComputedColumn &column : extra) {
                    const Formula::Result value = column.formula->evaluate(unit.file.record);
                    cells << (value.value ? FormulaValueText(*value.value) : QString());
                }
                csv += CsvLine(cells, separator);
            } catch (const RecordError &failure) {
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
