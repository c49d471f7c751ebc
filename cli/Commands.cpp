#include "cli/Commands.h"

#include "cli/Csv.h"
#include "cli/UnitBatch.h"
#include "cli/UnitColumns.h"
#include "record/IconCode.h"
#include "record/RecordError.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

namespace {

// Runs a command's body; a failure or a usage error ends it with its message, keeping what it
// had to say before.
CommandResult run(const std::function<void(CommandResult &)> &body)
{
    CommandResult result;
    try {
        body(result);
    } catch (const Failure &failure) {
        result.status = Failed;
        result.messages << Sentence(failure.message);
    } catch (const UsageError &error) {
        result.status = Usage;
        result.messages << Sentence(error.message);
    }
    return result;
}

// ---- show ----------------------------------------------------------------------------------

// The icon for JSON: the picture the window shows (null for none) and the stored code.
QJsonObject iconObject(const UnitRecordBytes &record)
{
    const std::uint16_t word = GetRecordWord(record, Field::IconCode.offset);
    const IconPreview preview = PictureForIconCode(word);
    return {
        {QStringLiteral("picture"), preview.enabled ? QJsonValue(preview.picture) : QJsonValue()},
        {QStringLiteral("code"), int(word)}};
}

QJsonObject unitObject(const Unit &unit)
{
    const UnitRecordBytes &record = unit.file.record;
    QJsonObject object{{QStringLiteral("file"), unit.path}};
    for (const UnitColumn &column : UnitColumns()) {
        if (column.kind == ColumnKind::Number)
            object.insert(column.caption, ExportText(column, record).toInt());
        else if (column.kind == ColumnKind::Prerequisites)
            object.insert(column.caption, QJsonArray::fromStringList(PrerequisiteList(record)));
        else if (column.kind == ColumnKind::Icon)
            object.insert(column.caption, iconObject(record));
        else
            object.insert(column.caption, ShownText(column, record));
    }
    return object;
}

QString unitText(const Unit &unit)
{
    QString text = ShownPath(unit.path) + QLatin1Char('\n');
    for (const UnitColumn &column : UnitColumns())
        text += QStringLiteral("  %1: %2\n")
                    .arg(column.caption, ShownText(column, unit.file.record));
    return text;
}

// ---- import --------------------------------------------------------------------------------

// Where a CSV file's message points: "units.csv line 3: ".
QString csvLine(const QString &file, int line)
{
    return QStringLiteral("%1 line %2: ").arg(ShownPath(file)).arg(line);
}

// The records of a CSV file, of which there is at least the header.
QList<CsvRecord> readCsvFile(const QString &in)
{
    QFile file(in);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure{
            QStringLiteral("Cannot open \"%1\": %2.").arg(ShownPath(in), file.errorString())};
    QList<CsvRecord> records;
    try {
        records = ReadCsv(file.readAll());
    } catch (const RecordError &error) {
        throw Failure{ShownPath(in) + QLatin1Char(' ') + error.message()};
    }
    if (records.isEmpty())
        throw Failure{ShownPath(in) + QStringLiteral(" is empty; line 1 must name the columns.")};
    return records;
}

// The field columns the header names after "file", each once.
QList<const UnitColumn *> columnsOf(const CsvRecord &header, const QString &in)
{
    const QString at = csvLine(in, header.line);
    if (header.cells.value(0) != QLatin1String("file"))
        throw Failure{at + QStringLiteral("the first column must be \"file\".")};
    QList<const UnitColumn *> columns;
    for (qsizetype c = 1; c < header.cells.size(); ++c) {
        const UnitColumn *column = FindColumn(header.cells[c]);
        if (!column) {
            throw Failure{at
                          + QStringLiteral("there is no field \"%1\"; the fields are %2.")
                                .arg(header.cells[c], Captions().join(QLatin1String(", ")))};
        }
        if (columns.contains(column))
            throw Failure{at
                          + QStringLiteral("the column \"%1\" stands twice.").arg(column->caption)};
        columns << column;
    }
    return columns;
}

// Loads the row's file and stores its cells into the unit's record; a failure names the line.
Unit applyRow(const CsvRecord &row, const QList<const UnitColumn *> &columns, const QString &in)
{
    const QString at = csvLine(in, row.line);
    try {
        Unit unit = LoadUnit(row.cells[0]);
        for (qsizetype c = 0; c < columns.size(); ++c) {
            try {
                StoreText(*columns[c], row.cells[c + 1], unit.edited);
            } catch (const RecordError &error) {
                throw Failure{error.message()};
            }
        }
        return unit;
    } catch (const Failure &failure) {
        throw Failure{at + failure.message};
    }
}

// The row's file, refused when an earlier row names it or the row has too few or many cells.
void checkRow(const CsvRecord &row,
              const CsvRecord &header,
              const QString &in,
              std::map<QString, int> &rowOfFile)
{
    const QString at = csvLine(in, row.line);
    if (row.cells.size() != header.cells.size()) {
        throw Failure{at
                      + QStringLiteral("the row has %1 cells, but line %2 names %3 columns.")
                            .arg(row.cells.size())
                            .arg(header.line)
                            .arg(header.cells.size())};
    }
    const QString &path = row.cells[0];
    const auto [seen, isNew] = rowOfFile.try_emplace(QFileInfo(path).absoluteFilePath(), row.line);
    if (!isNew) {
        throw Failure{at
                      + QStringLiteral("\"%1\" already has a row, on line %2.")
                            .arg(ShownPath(path))
                            .arg(seen->second)};
    }
}

// ---- set -----------------------------------------------------------------------------------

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
            throw Failure{QStringLiteral("\"%1\" names no field; the fields are %2.")
                              .arg(argument.section(QLatin1Char('='), 0, 0),
                                   Captions().join(QLatin1String(", ")))};
        else
            files << argument;
    }
    if (files.isEmpty() || assignments.isEmpty())
        throw UsageError{QStringLiteral("set needs at least one FILE and one FIELD=VALUE.")};
}

// ---- diff ----------------------------------------------------------------------------------

// Offsets that no column shows: the opaque bytes, byte 28, and bits 3 to 7 of byte 29.
bool isShownByte(std::size_t offset, std::uint8_t a, std::uint8_t b)
{
    if (offset == Field::PrerequisitesHigh.offset)
        return ((a ^ b) & 0xF8) == 0; // bits 0 to 2 are flags, the rest are not shown
    for (const RecordField &field : Field::All) {
        if (offset >= field.offset && offset < field.end())
            return true;
    }
    return false;
}

// The offsets of the bytes that differ and no field shows, the tail included.
QList<qsizetype> otherDifferences(const Unit &a, const Unit &b)
{
    const UnitRecordBytes &x = a.file.record;
    const UnitRecordBytes &y = b.file.record;
    QList<qsizetype> others;
    for (std::size_t i = 0; i < UnitRecordSize; ++i) {
        if (x[i] != y[i] && !isShownByte(i, x[i], y[i]))
            others << qsizetype(i);
    }
    const QByteArray &s = a.file.tail;
    const QByteArray &t = b.file.tail;
    for (qsizetype i = 0; i < std::max(s.size(), t.size()); ++i) {
        if (i >= s.size() || i >= t.size() || s[i] != t[i])
            others << qsizetype(UnitRecordSize) + i;
    }
    return others;
}

QString otherDifferencesLine(const QList<qsizetype> &others)
{
    QStringList offsets;
    for (qsizetype i = 0; i < others.size() && i < 32; ++i)
        offsets << QString::number(others[i]);
    if (others.size() > 32)
        offsets << QStringLiteral("and %1 more").arg(others.size() - 32);
    return QStringLiteral("%1 other %2 differ%3, at offsets %4")
        .arg(others.size())
        .arg(others.size() == 1 ? QStringLiteral("byte") : QStringLiteral("bytes"))
        .arg(others.size() == 1 ? QStringLiteral("s") : QString())
        .arg(offsets.join(QLatin1String(", ")));
}

} // namespace

CommandResult ShowCommand(const QStringList &files, bool json)
{
    return run([&](CommandResult &result) {
        const QList<Unit> units = LoadUnits(files);
        if (json) {
            QJsonArray all;
            for (const Unit &unit : units)
                all.append(unitObject(unit));
            result.out = QJsonDocument(all).toJson(QJsonDocument::Indented);
            return;
        }
        QStringList texts;
        for (const Unit &unit : units)
            texts << unitText(unit);
        result.out = texts.join(QLatin1Char('\n')).toUtf8();
    });
}

CommandResult ExportCommand(const QStringList &files, const QString &outFile)
{
    return run([&](CommandResult &result) {
        const QList<Unit> units = LoadUnits(files);
        QByteArray csv = CsvLine(QStringList{QStringLiteral("file")} + Captions());
        for (const Unit &unit : units) {
            QStringList cells{unit.path};
            for (const UnitColumn &column : UnitColumns())
                cells << ExportText(column, unit.file.record);
            csv += CsvLine(cells);
        }
        if (outFile.isEmpty()) {
            result.out = csv;
            return;
        }
        QSaveFile file(outFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit()) {
            throw Failure{QStringLiteral("Cannot write \"%1\": %2.")
                              .arg(ShownPath(outFile), file.errorString())};
        }
    });
}

CommandResult ImportCommand(const QString &csvFile, bool dryRun)
{
    return run([&](CommandResult &result) {
        const QList<CsvRecord> records = readCsvFile(csvFile);
        const CsvRecord &header = records.constFirst();
        const QList<const UnitColumn *> columns = columnsOf(header, csvFile);

        // Every row, cell and file is checked before anything is written.
        QList<Unit> units;
        std::map<QString, int> rowOfFile;
        for (qsizetype r = 1; r < records.size(); ++r) {
            checkRow(records[r], header, csvFile, rowOfFile);
            units << applyRow(records[r], columns, csvFile);
            if (units.constLast().changed() && !dryRun) {
                try {
                    RequireWritable(units.constLast().path);
                } catch (const Failure &failure) {
                    throw Failure{csvLine(csvFile, records[r].line) + failure.message};
                }
            }
        }
        WriteChanges(units, dryRun, result.out);
    });
}

CommandResult SetCommand(const QStringList &arguments)
{
    return run([&](CommandResult &result) {
        QStringList files;
        QList<Assignment> assignments;
        splitSetArguments(arguments, files, assignments);

        QList<Unit> units = LoadUnits(files);
        for (Unit &unit : units) {
            for (const Assignment &assignment : assignments) {
                try {
                    assignment.applyTo(unit.edited);
                } catch (const RecordError &error) {
                    throw Failure{ShownPath(unit.path) + QStringLiteral(": ") + error.message()};
                }
            }
            if (unit.changed())
                RequireWritable(unit.path);
        }
        WriteChanges(units, false, result.out);
    });
}

CommandResult DiffCommand(const QString &first, const QString &second)
{
    return run([&](CommandResult &result) {
        const Unit a = LoadUnit(first);
        const Unit b = LoadUnit(second);
        QStringList lines;
        for (const UnitColumn &column : UnitColumns()) {
            const QString left = ShownText(column, a.file.record);
            const QString right = ShownText(column, b.file.record);
            if (left != right)
                lines << QStringLiteral("%1: %2 | %3").arg(column.caption, left, right);
        }
        const QList<qsizetype> others = otherDifferences(a, b);
        if (!others.isEmpty())
            lines << otherDifferencesLine(others);
        for (const QString &line : lines)
            result.out += (line + QLatin1Char('\n')).toUtf8();
        result.status = lines.isEmpty() ? Done : Failed;
    });
}
