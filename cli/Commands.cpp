/*
 * Carries out the show, export, import, set and diff commands on unit files and hands back text
 * with an exit status. Each command wraps its body in run(), which turns a thrown failure into
 * messages and a status. Files come in through LoadUnit: show, export and diff read the unit's
 * file.record, while import and set change its edited copy and gather the units in a Batch. Those
 * two check all their input first, collect the mistakes in Problems, and reach WriteChanges only
 * if throwIfAny did not end the command, so a mistake found while checking leaves every file
 * unwritten.
 */
#include "cli/Commands.h"

#include "cli/Csv.h"
#include "cli/UnitBatch.h"
#include "cli/UnitColumns.h"
#include "record/IconCode.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// Runs a command's body; a failure or a usage error ends it with its messages, keeping what it
// had to say before.
CommandResult run(const std::function<void(CommandResult &)> &body)
{
    // Stands outside the try, so the output and messages that the body stored before it threw are
    // returned too.
    CommandResult result;
    try {
        // When nothing is thrown, the status the body set itself stands; show and diff report
        // Failed that way. Exceptions of types not caught below pass on to the caller.
        body(result);
    } catch (const Failure &failure) {
        result.status = Failed;
        result.messages << Sentence(failure.message);
    } catch (const Failures &failures) {
        result.status = Failed;
        result.messages << failures.messages;
    } catch (const UsageError &error) {
        result.status = Usage;
        result.messages << Sentence(error.message);
    }
    return result;
}

QString counted(qsizetype n, const char *one, const char *many)
{
    // Only 1 takes the singular: 0 gives "0 bytes", 1 gives "1 byte".
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

QString hexBytes(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex(' '));
}

// "26-28", or "33" for one byte.
QString offsets(std::size_t first, std::size_t last)
{
    return first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last);
}

// ---- show ----------------------------------------------------------------------------------

// The icon for JSON: the picture the window shows (null for none) and the stored code.
QJsonObject iconObject(const UnitRecordBytes &record)
{
    const std::uint16_t word = GetRecordWord(record, Field::IconCode.offset);
    const IconPreview preview = PictureForIconCode(word);
    // The code is given even where the picture is null, so an icon without a picture can still be
    // told from another.
    return {
        {QStringLiteral("picture"), preview.enabled ? QJsonValue(preview.picture) : QJsonValue()},
        {QStringLiteral("code"), int(word)}};
}

QByteArray shownTail(const QByteArray &tail, bool all)
{
    // first() must not be asked for more bytes than there are, hence the minimum: a tail of 10
    // bytes comes back whole, one of 100 is cut to ShownTailBytes.
    return all ? tail : tail.first(std::min(tail.size(), ShownTailBytes));
}

QJsonObject unitObject(const Unit &unit, bool allTail)
{
    const UnitRecordBytes &record = unit.file.record;
    QJsonObject object{{QStringLiteral("file"), unit.path}};
    for (const UnitColumn &column : UnitColumns()) {
        // The kind of the column decides the JSON type: a number, an array of names, the icon's
        // object, or else the text that the plain listing shows.
        if (column.kind == ColumnKind::Number)
            object.insert(column.caption, ExportText(column, record).toInt());
        else if (column.kind == ColumnKind::Prerequisites)
            object.insert(column.caption, QJsonArray::fromStringList(PrerequisiteList(record)));
        else if (column.kind == ColumnKind::Icon)
            object.insert(column.caption, iconObject(record));
        else
            object.insert(column.caption, ShownText(column, record));
    }
    QJsonArray opaque;
    for (const ByteRange &range : RecordLayout()) {
        // An empty field name marks bytes that no column gives; the others are in the object
        // already.
        if (!range.field.isEmpty())
            continue;
        // range.last is inclusive, hence the + 1 in the length: a range 26-28 gives 3 bytes,
        // written as six hex digits without spaces.
        QJsonObject run{{QStringLiteral("offset"), int(range.first)},
                        {QStringLiteral("bytes"),
                         QString::fromLatin1(RecordAsBytes(record)
                                                 .sliced(qsizetype(range.first),
                                                         qsizetype(range.last - range.first + 1))
                                                 .toByteArray()
                                                 .toHex())}};
        // The bytes value above is the whole byte, not masked, so whoever reads the JSON has to
        // apply this mask to get the opaque bits alone.
        if (range.mask != 0xFF) // the bits of a byte that a field shares
            run.insert(QStringLiteral("mask"),
                       QString::number(range.mask, 16).rightJustified(2, QLatin1Char('0')));
        opaque.append(run);
    }
    object.insert(QStringLiteral("opaque"), opaque);
    // The length is that of the whole tail even when the bytes are cut, so a reader can tell that
    // some were left out.
    object.insert(QStringLiteral("tail"),
                  QJsonObject{{QStringLiteral("length"), unit.file.tail.size()},
                              {QStringLiteral("bytes"),
                               QString::fromLatin1(shownTail(unit.file.tail, allTail).toHex())}});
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

// What the bytes first to first + 15 of the record hold: "Cost 22-23, opaque 26-28".
QString rowFields(std::size_t first)
{
    // The last row of the record may be short, so its end is held to the record's last byte.
    const std::size_t last = std::min(first + 15, UnitRecordSize - 1);
    QStringList parts;
    for (const ByteRange &range : RecordLayout()) {
        // Passes over ranges that do not touch the row. One that crosses a row's end is named on
        // both rows with its full offsets: 14-17 appears at row 0 and again at row 16.
        if (range.last < first || range.first > last)
            continue;
        QString name = range.field.isEmpty() ? QStringLiteral("opaque") : range.field;
        QString where = offsets(range.first, range.last);
        // A mask other than 0xFF means that a field and opaque bits share the byte. The bit
        // numbers are fixed text, not worked out from the mask, so a change of the layout has to
        // be made here and in otherDifferences() too.
        if (range.mask != 0xFF) {
            where
                += QStringLiteral(" bits %1")
                       .arg(range.field.isEmpty() ? QStringLiteral("3-7") : QStringLiteral("0-2"));
        } else if (range.field == QLatin1String(Prerequisites.caption)) {
            where += QStringLiteral(" (bits 0-2 of %1)").arg(range.first);
        }
        parts << QStringLiteral("%1 %2").arg(name, where);
    }
    return parts.join(QLatin1String(", "));
}

// The bytes as rows of a dump from the file offset base: the offset in hex, then up to sixteen
// bytes with a gap after the eighth. With fields, each row is padded to full width and followed
// by what the record's bytes in it hold.
QString dumpRows(QByteArrayView bytes, qsizetype base, bool fields)
{
    constexpr qsizetype FullRow = 56; // "  0000 ", then 16 bytes of " xx" and one more space
    QString text;
    for (qsizetype row = 0; row < bytes.size(); row += 16) {
        QString line = QStringLiteral("  %1 ").arg(base + row, 4, 16, QLatin1Char('0'));
        for (qsizetype i = row; i < std::min(row + 16, bytes.size()); ++i) {
            // Through uchar each byte is a number from 0 to 255, where a plain char may be
            // negative, so it always takes two digits.
            line += QLatin1String(i - row == 8 ? "  " : " ")
                    + QStringLiteral("%1").arg(uchar(bytes[i]), 2, 16, QLatin1Char('0'));
        }
        // A row of sixteen bytes is 7 + 48 + 1 = 56 characters long, so only a shorter one is
        // padded. rowFields() gets the row without base, so fields fits only a dump that starts at
        // the record's first byte.
        if (fields)
            line = line.leftJustified(FullRow) + QStringLiteral("  ") + rowFields(std::size_t(row));
        text += line + QLatin1Char('\n');
    }
    return text;
}

QString unitDump(const Unit &unit, bool allTail)
{
    const QByteArray &tail = unit.file.tail;
    const QByteArray shown = shownTail(tail, allTail);
    // The tail's rows are counted on from UnitRecordSize, so the offsets printed in both parts are
    // offsets in the file.
    QString text = ShownPath(unit.path)
                   + QStringLiteral("\nrecord, %1 bytes:\n").arg(UnitRecordSize)
                   + dumpRows(RecordAsBytes(unit.file.record), 0, true)
                   + QStringLiteral("tail, %1:\n").arg(counted(tail.size(), "byte", "bytes"))
                   + dumpRows(shown, qsizetype(UnitRecordSize), false);
    // The count in the tail's heading is the full one; this line appears only when shownTail() cut
    // something off. With a tail of 65 bytes it says "1 more byte".
    if (const qsizetype more = tail.size() - shown.size(); more > 0) {
        text += QStringLiteral("  ...and %1 more %2; --all shows them.\n")
                    .arg(more)
                    .arg(QLatin1String(more == 1 ? "byte" : "bytes"));
    }
    return text;
}

// ---- import --------------------------------------------------------------------------------

QByteArray readCsvBytes(const QString &in)
{
    QFile file(in);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure{CannotMessage(QStringLiteral("open"), in, file.errorString())};
    // readAll() has no way to report an error and may return only part of the data, so the file's
    // error state is checked afterwards.
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Failure{CannotMessage(QStringLiteral("read"), in, file.errorString())};
    return bytes;
}

QString separatorName(char separator)
{
    return separator == '\t' ? QStringLiteral("tab") : QStringLiteral("\"%1\"").arg(separator);
}

// A header that does not start with "file": when it looks separated by another character, the
// message says which, and the option that reads it.
QString headerProblem(const CsvRecord &header, char separator)
{
    // Joining restores the separators between the cells, so a header of two or more cells always
    // contains one and gets the plain message at the end. Only a header that came out as a single
    // cell is searched for another separator.
    const QString line = header.cells.join(QLatin1Char(separator));
    if (!line.contains(QLatin1Char(separator))) {
        // Read with a comma, "file;Cost" is one cell: the comma is passed over as the separator in
        // use, the semicolon is found, and the message advises --separator ";".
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
    // value(0) gives an empty string when there is no cell, where an index would be out of range.
    return QStringLiteral("the first column must be \"file\", not %1.")
        .arg(QuotedText(header.cells.value(0)));
}

// The field columns the header names after "file", each once.
QList<const UnitColumn *> columnsOf(const CsvRecord &header, const QString &at, char separator)
{
    // Once this holds, the header has at least one cell, which checkRow() relies on when it takes
    // a row's first cell as the path.
    if (header.cells.value(0) != QLatin1String("file"))
        throw Failure{at + headerProblem(header, separator)};
    Problems problems;
    QList<const UnitColumn *> columns;
    // Starts at 1 because cell 0 is "file". The messages count from 1, so cell 1 is called column
    // 2. The loop goes on after a mistake, so that all the bad columns are told at once.
    for (qsizetype c = 1; c < header.cells.size(); ++c) {
        const UnitColumn *column = FindColumn(header.cells[c]);
        if (!column) {
            problems.add(
                at
                + QStringLiteral("column %1: there is no field %2; the fields are %3.")
                      .arg(c + 1)
                      .arg(QuotedText(header.cells[c]), Captions().join(QLatin1String(", "))));
        } else if (columns.contains(column)) {
            // A column that was not found is handled by the branch before, so two unknown names
            // are each reported as unknown and not as a repeat.
            problems.add(at
                         + QStringLiteral("the column \"%1\" stands twice.").arg(column->caption));
        }
        // Even a null or a repeated column is added; throwIfAny() below ends the function before
        // such a list can be returned. In a list that is returned, columns[c] belongs to cell c +
        // 1 of each row.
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
    // These references are to locals of ImportCommand, which have to outlive the check. The rows
    // must be read into a record other than this header, or the comparison of cell counts would
    // lose its measure.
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

    // Adds the row's unit to the batch, or returns early when the row has the wrong number of
    // cells, its file cannot be loaded, or it repeats an earlier row's file. Every such case
    // leaves a problem behind, so the import as a whole is then stopped.
    void checkRow(const CsvRecord &row)
    {
        const QString where = at(shownCsv, row.line);
        // Equal counts are what make row.cells[0] and row.cells[c + 1] valid further on, so this
        // check has to come first.
        if (row.cells.size() != header.cells.size()) {
            problems.add(where
                         + QStringLiteral("the row has %1, but line %2 names %3.")
                               .arg(counted(row.cells.size(), "cell", "cells"))
                               .arg(header.line)
                               .arg(counted(header.cells.size(), "column", "columns")));
            return;
        }
        std::optional<Unit> unit = loadedWithCells(row, where);
        if (!unit)
            return;
        const QString &path = row.cells[0];
        // Two rows for one file would put it into the batch twice, with edits that may disagree,
        // so the later row is refused and the message names the earlier one.
        if (const SameFiles::Place *earlier = sameFiles.earlier(*unit, row.line)) {
            problems.add(where
                         + QStringLiteral("%1 is the same file as %2 on line %3.")
                               .arg(QuotedPath(path), QuotedPath(earlier->path))
                               .arg(earlier->line));
            return;
        }
        // Whether the file can be written matters only if it will be: a unit that its cells leave
        // unchanged is not asked about, nor is any in a dry run.
        if (unit->changed() && !dryRun) {
            const QString problem = WriteProblem(path);
            if (!problem.isEmpty())
                problems.add(where + problem);
        }
        // A unit with bad cells is added as well; ImportCommand calls throwIfAny() before it uses
        // the batch.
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
        } catch (const Failure &failure) {
            problems.add(where + failure.message);
        }
        // Without a unit the cells are stored into a blank record that is then thrown away, just
        // to find their mistakes. A missing file with two bad cells thus gives three problems in
        // one go.
        UnitRecordBytes edited = unit ? unit->edited : UnitRecordBytes{};
        // Each cell has its own try, so one bad value does not hide those after it. The cell index
        // is one ahead of the column index because the path comes first.
        for (qsizetype c = 0; c < columns.size(); ++c) {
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

// ---- set -----------------------------------------------------------------------------------

struct Assignment
{
    // Never null when it comes from parseAssignment(), which returns no assignment for an unknown
    // field.
    const UnitColumn *column;
    // parseAssignment() gives Add and Remove only for the prerequisites column, which is why
    // applyTo() can leave the column out of account for them.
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
    // The first equals sign divides the argument, so the value may contain more of them. An
    // argument with none, or with one at its very start, is no assignment.
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return std::nullopt;
    QString caption = argument.left(equals);
    auto how = Assignment::Set;
    // For "Prerequisites+=NAMES" the part before the equals sign is "Prerequisites+". The sign is
    // cut off only if the rest is the prerequisites column; with any other field it stays in the
    // caption, which is then looked up as it stands.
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
    // The value may be empty, as in "FIELD="; it is left to applyTo() to accept or refuse it.
    return Assignment{column, how, argument.mid(equals + 1)};
}

// Splits set's arguments into files and assignments.
void splitSetArguments(const QStringList &arguments,
                       QStringList &files,
                       QList<Assignment> &assignments)
{
    // An assignment is tried first, so an argument that reads as one is never taken for a file,
    // even if a file has that name. One with an equals sign but no known field counts as a file
    // only if it exists; otherwise it is reported as a misspelt field. Without an equals sign it
    // is a file, and LoadUnit finds out whether it can be read.
    for (const QString &argument : arguments) {
        if (const std::optional<Assignment> assignment = parseAssignment(argument))
            assignments << *assignment;
        else if (argument.contains(QLatin1Char('=')) && !QFileInfo::exists(argument))
            throw Failure{QStringLiteral("%1 names no field; the fields are %2.")
                              .arg(QuotedText(argument.section(QLatin1Char('='), 0, 0)),
                                   Captions().join(QLatin1String(", ")))};
        else
            files << argument;
    }
    if (files.isEmpty() || assignments.isEmpty())
        throw UsageError{QStringLiteral("set needs at least one FILE and one FIELD=VALUE.")};
}

// The file with the assignments made, or none when it is refused, each reason in problems.
std::optional<Unit> assigned(const QString &path,
                             const QList<Assignment> &assignments,
                             Problems &problems,
                             SameFiles &sameFiles)
{
    // The problems are shared by all the files, so the count at the start is what tells this
    // file's own mistakes from earlier ones.
    const qsizetype before = problems.count();
    std::optional<Unit> unit;
    try {
        unit = LoadUnit(path);
    } catch (const Failure &failure) {
        problems.add(failure.message);
        return std::nullopt;
    }
    // The assignments are made in the order given, each on the result of the one before, and a
    // refused one does not keep the rest from being checked.
    for (const Assignment &assignment : assignments) {
        try {
            assignment.applyTo(unit->edited);
        } catch (const RecordError &error) {
            problems.add(ShownPath(path) + QStringLiteral(": ") + error.message());
        }
    }
    // Made even after a refused assignment, so a file named twice is reported along with its other
    // mistakes. Whether the file can be written is asked only if it changed and nothing else is
    // wrong with it.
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

// ---- diff ----------------------------------------------------------------------------------

// "bytes 26-27 (0x1a-0x1b): 00 00 | 12 34", or "(none)" for bytes one file does not have.
QString byteRunLine(qsizetype first, qsizetype last, const QByteArray &a, const QByteArray &b)
{
    const auto side = [&](const QByteArray &bytes) {
        // The caller must not pass a run that crosses the end of either file: the start alone
        // decides here between bytes and "(none)", and sliced() needs the bytes it takes to exist.
        // addDifferingRuns() cuts its runs to suit.
        if (first >= bytes.size())
            return QStringLiteral("(none)");
        const qsizetype n = last - first + 1;
        // A side shows at most 32 bytes: a run of 40 prints the first 32 and then " ...", while
        // the offsets before it still give the whole run.
        QString hex = hexBytes(QByteArrayView(bytes).sliced(first, std::min<qsizetype>(n, 32)));
        if (n > 32)
            hex += QStringLiteral(" ...");
        return hex;
    };
    const QString where
        = first == last
              ? QStringLiteral("byte %1 (0x%2)").arg(first).arg(first, 2, 16, QLatin1Char('0'))
              : QStringLiteral("bytes %1-%2 (0x%3-0x%4)")
                    .arg(first)
                    .arg(last)
                    .arg(first, 2, 16, QLatin1Char('0'))
                    .arg(last, 2, 16, QLatin1Char('0'));
    return QStringLiteral("%1: %2 | %3").arg(where, side(a), side(b));
}

// Each run of neighbouring bytes from first up to end that differ between x and y, as a line. A
// run stops where the shorter of the two ends, so that each side is bytes or none.
void addDifferingRuns(
    const QByteArray &x, const QByteArray &y, qsizetype first, qsizetype end, QStringList &lines)
{
    const auto differs = [&](qsizetype i) {
        // A byte that only one of the two has counts as differing. The size tests come first, so
        // neither array is read past its end.
        return i >= x.size() || i >= y.size() || x[i] != y[i];
    };
    const qsizetype shorter = std::min(x.size(), y.size());
    for (qsizetype i = first; i < end; ++i) {
        if (!differs(i))
            continue;
        qsizetype last = i;
        // The last condition keeps a run on one side of the shorter array's end. With sizes 70 and
        // 72 and differences from byte 69 on, byte 69 is one line and bytes 70-71 another, the
        // shorter side of which is "(none)".
        while (last + 1 < end && differs(last + 1) && (last + 1 < shorter) == (i < shorter))
            ++last;
        lines << byteRunLine(i, last, x, y);
        // The loop's own ++i then goes on with the byte after the run.
        i = last;
    }
}

// The differing bytes that no field shows, as runs of neighbours: the opaque ranges of the
// record, the unused bits of byte 29, and the tail, each with both files' values in hex.
QStringList otherDifferences(const Unit &a, const Unit &b)
{
    QStringList lines;
    // Record and tail are joined, so an index into x or y is an offset in the file and one routine
    // serves both parts.
    const QByteArray x = RecordAsBytes(a.file.record).toByteArray() + a.file.tail;
    const QByteArray y = RecordAsBytes(b.file.record).toByteArray() + b.file.tail;
    for (const ByteRange &range : RecordLayout()) {
        if (!range.field.isEmpty())
            continue;
        const auto i = qsizetype(range.first);
        // A range that is wholly opaque is compared byte by byte; its inclusive last becomes an
        // exclusive end. Where a field shares the byte, only the masked bits may be compared, or a
        // change of the field would be reported a second time here.
        if (range.mask == 0xFF) {
            addDifferingRuns(x, y, i, qsizetype(range.last) + 1, lines);
            continue;
        }
        // The masked bits stay in their places and are not shifted down, so a byte with only bit 3
        // set is printed as 08.
        const uchar u = uchar(x[i]) & range.mask;
        const uchar v = uchar(y[i]) & range.mask;
        if (u != v) {
            lines << QStringLiteral("byte %1 (0x%2), bits 3-7: %3 | %4")
                         .arg(i)
                         .arg(i, 2, 16, QLatin1Char('0'))
                         .arg(u, 2, 16, QLatin1Char('0'))
                         .arg(v, 2, 16, QLatin1Char('0'));
        }
    }
    const QByteArray &s = a.file.tail;
    const QByteArray &t = b.file.tail;
    // Tails of different lengths get this line besides the runs below, which show the extra bytes
    // against "(none)".
    if (s.size() != t.size())
        lines << QStringLiteral("tail: %1 | %2")
                     .arg(counted(s.size(), "byte", "bytes"), counted(t.size(), "byte", "bytes"));
    // Runs to the end of the longer file, so bytes that only one of them has are listed too.
    addDifferingRuns(x, y, qsizetype(UnitRecordSize), std::max(x.size(), y.size()), lines);
    return lines;
}

} // namespace

char SeparatorNamed(const QString &value)
{
    if (value == QLatin1String(","))
        return ',';
    if (value == QLatin1String(";"))
        return ';';
    // Takes a real tab character, the two characters backslash and t as a shell may pass them on,
    // or the word.
    if (value == QLatin1String("\t") || value == QLatin1String("\\t")
        || value == QLatin1String("tab"))
        return '\t';
    throw UsageError{
        QStringLiteral("--separator takes \",\", \";\" or tab, not %1.").arg(QuotedText(value))};
}

CommandResult ShowCommand(const QStringList &files, const ShowOptions &options)
{
    return run([&](CommandResult &result) {
        // Options that do not go together are refused before any file is read, so such a call ends
        // with the Usage status and no output.
        if (options.json && options.bytes)
            throw UsageError{QStringLiteral("show takes --json or --bytes, not both")};
        if (options.all && !options.json && !options.bytes)
            throw UsageError{QStringLiteral("show takes --all with --bytes or --json")};
        // Every file that can be read is shown; each that cannot is said, as cat does.
        QJsonArray all;
        QStringList texts;
        for (const QString &path : files) {
            try {
                const Unit unit = LoadUnit(path);
                if (options.json)
                    all.append(unitObject(unit, options.all));
                else
                    texts << (options.bytes ? unitDump(unit, options.all) : unitText(unit));
            } catch (const Failure &failure) {
                // Caught inside the loop, so the next file still gets its turn; run() hands back
                // the Failed set here although nothing was thrown out of the body.
                result.messages << failure.message;
                result.status = Failed;
            }
        }
        // The JSON is an array even for one file, and an empty one if none could be read. Each
        // text already ends with a line break, so joining them with another leaves a blank line
        // between files.
        result.out = options.json ? QJsonDocument(all).toJson(QJsonDocument::Indented)
                                  : texts.join(QLatin1Char('\n')).toUtf8();
    });
}

CommandResult ExportCommand(const QStringList &files, const QString &outFile, char separator)
{
    return run([&](CommandResult &result) {
        // "file" must be the first column, since columnsOf() demands it on import. The cells below
        // follow UnitColumns(), so Captions() has to keep the same order.
        QByteArray csv = CsvLine(QStringList{QStringLiteral("file")} + Captions(), separator);
        Problems problems;
        for (const QString &path : files) {
            try {
                const Unit unit = LoadUnit(path);
                // The path goes in as it stands, not through ShownPath(), because import opens the
                // file by this cell.
                QStringList cells{unit.path};
                for (const UnitColumn &column : UnitColumns())
                    cells << ExportText(column, unit.file.record);
                csv += CsvLine(cells, separator);
            } catch (const Failure &failure) {
                problems.add(failure.message);
            }
        }
        // A sheet that lacks some of the units would mislead a balance pass: none, then.
        problems.throwIfAny(QStringLiteral("No CSV was written: %1 of %2 could not be read.")
                                .arg(problems.count())
                                .arg(counted(files.size(), "file", "files")));
        if (outFile.isEmpty()) {
            result.out = csv;
            return;
        }
        // QSaveFile writes to a temporary file and puts it in place only on commit(), so a failure
        // leaves an existing file as it was. The tests stop at the first step that fails, and
        // errorString() then tells about that step.
        QSaveFile file(outFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit()) {
            throw Failure{CannotMessage(QStringLiteral("write"), outFile, file.errorString())};
        }
    });
}

CommandResult ImportCommand(const QString &csvFile, bool dryRun, char separator)
{
    return run([&](CommandResult &result) {
        const QString shownCsv = ShownPath(csvFile);
        // An optional lets the reader be made inside the try and be destroyed before the files are
        // written.
        std::optional<CsvReader> reader;
        try {
            reader.emplace(readCsvBytes(csvFile), separator);
        } catch (const RecordError &error) {
            // A RecordError is turned into a Failure, which run() reports, and gets the sheet's
            // name put before it.
            throw Failure{shownCsv + QLatin1Char(' ') + error.message()};
        }
        CsvRecord header;
        if (!reader->next(header))
            throw Failure{shownCsv + QStringLiteral(" is empty; line 1 must name the columns.")};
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
                // The rows before the broken one have been checked by now, so their problems are
                // reported together with this one.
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
                .arg(counted(check.problems.count(), "problem", "problems"), shownCsv));
        // Asked before the batch is moved from in the next line. Since the messages are in the
        // result by then, they are kept even if the writing throws.
        result.messages << LeftoverCopies(check.batch);
        // The output is passed by reference, so whatever was put into it before a failure is still
        // returned.
        WriteChanges(std::move(check.batch), dryRun, result.out);
    });
}

CommandResult SetCommand(const QStringList &arguments)
{
    return run([&](CommandResult &result) {
        QStringList files;
        QList<Assignment> assignments;
        splitSetArguments(arguments, files, assignments);

        Problems problems;
        SameFiles sameFiles;
        Batch batch;
        // Counts files, not mistakes: a file with two refused assignments adds two problems but
        // only one here.
        qsizetype refused = 0;
        for (const QString &path : files) {
            const qsizetype before = problems.count();
            if (std::optional<Unit> unit = assigned(path, assignments, problems, sameFiles))
                batch.add(std::move(*unit));
            refused += problems.count() > before ? 1 : 0;
        }
        sameFiles = SameFiles();
        // One refused file stops the whole command: the units already in the batch are dropped
        // unwritten when this throws.
        problems.throwIfAny(QStringLiteral("%1 of %2 refused; no file was written.")
                                .arg(refused)
                                .arg(counted(files.size(), "file", "files")));
        result.messages << LeftoverCopies(batch);
        WriteChanges(std::move(batch), false, result.out);
    });
}

CommandResult DiffCommand(const QString &first, const QString &second)
{
    return run([&](CommandResult &result) {
        // If the first file cannot be loaded, the command ends there and the second is not tried.
        const Unit a = LoadUnit(first);
        const Unit b = LoadUnit(second);
        QStringList lines;
        for (const UnitColumn &column : UnitColumns()) {
            // The prerequisites as export and set write them, so that a line can be pasted.
            const auto text = column.kind == ColumnKind::Prerequisites ? ExportText : ShownText;
            // The fields are compared by their text, which is what the line shows; the bytes that
            // no field covers come from otherDifferences().
            const QString left = text(column, a.file.record);
            const QString right = text(column, b.file.record);
            if (left != right)
                lines << QStringLiteral("%1: %2 | %3").arg(column.caption, left, right);
        }
        lines << otherDifferences(a, b);
        for (const QString &line : lines)
            result.out += (line + QLatin1Char('\n')).toUtf8();
        // As with the usual diff tools, a difference gives status 1. A file that cannot be read
        // gives 1 as well, but with a message and no lines of output.
        result.status = lines.isEmpty() ? Done : Failed;
    });
}
