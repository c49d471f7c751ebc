#include "batch/Unit.h"
#include "batch/UnitColumns.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "record/IconCode.h"
#include "record/QuotedText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The icon for JSON: the picture the window shows (null for none) and the stored code.
QJsonObject iconObject(const UnitRecordBytes &record)
{
    const std::uint16_t word = GetRecordWord(record, Field::IconCode.offset);
    const IconPreview preview = PictureForIconCode(word);
    return {
        {QStringLiteral("picture"), preview.enabled ? QJsonValue(preview.picture) : QJsonValue()},
        {QStringLiteral("code"), int(word)}};
}

QByteArray shownTail(const QByteArray &tail, bool all)
{
    return all ? tail : tail.first(std::min(tail.size(), ShownTailBytes));
}

QJsonObject unitObject(const Unit &unit, bool allTail)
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
    QJsonArray opaque;
    for (const ByteRange &range : RecordLayout()) {
        if (!range.field.isEmpty())
            continue;
        QJsonObject run{{QStringLiteral("offset"), int(range.first)},
                        {QStringLiteral("bytes"),
                         QString::fromLatin1(RecordAsBytes(record)
                                                 .sliced(qsizetype(range.first),
                                                         qsizetype(range.last - range.first + 1))
                                                 .toByteArray()
                                                 .toHex())}};
        if (range.mask != 0xFF) // the bits of a byte that a field shares
            run.insert(QStringLiteral("mask"),
                       QString::number(range.mask, 16).rightJustified(2, QLatin1Char('0')));
        opaque.append(run);
    }
    object.insert(QStringLiteral("opaque"), opaque);
    object.insert(QStringLiteral("tail"),
                  QJsonObject{{QStringLiteral("length"), unit.file.tail.size()},
                              {QStringLiteral("bytes"),
                               QString::fromLatin1(shownTail(unit.file.tail, allTail).toHex())}});
    return object;
}

// The fields under the file's name, indented; or, without the name, one a line as they are, as
// a version control system's text conversion shows them ("-Cost: 300").
QString unitText(const Unit &unit, bool withName)
{
    QString text = withName ? ShownPath(unit.path) + QLatin1Char('\n') : QString();
    const QLatin1String indent(withName ? "  " : "");
    for (const UnitColumn &column : UnitColumns())
        text += QStringLiteral("%1%2: %3\n")
                    .arg(indent, column.caption, ShownText(column, unit.file.record));
    return text;
}

// What the bytes first to first + 15 of the record hold: "Cost 22-23, opaque 26-28".
QString rowFields(std::size_t first)
{
    const std::size_t last = std::min(first + 15, UnitRecordSize - 1);
    QStringList parts;
    for (const ByteRange &range : RecordLayout()) {
        if (range.last < first || range.first > last)
            continue;
        QString name = range.field.isEmpty() ? QStringLiteral("opaque") : range.field;
        QString where = Offsets(range.first, range.last);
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
            line += QLatin1String(i - row == 8 ? "  " : " ")
                    + QStringLiteral("%1").arg(uchar(bytes[i]), 2, 16, QLatin1Char('0'));
        }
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
    QString text = ShownPath(unit.path)
                   + QStringLiteral("\nrecord, %1 bytes:\n").arg(UnitRecordSize)
                   + dumpRows(RecordAsBytes(unit.file.record), 0, true)
                   + QStringLiteral("tail, %1:\n").arg(Counted(tail.size(), "byte", "bytes"))
                   + dumpRows(shown, qsizetype(UnitRecordSize), false);
    if (const qsizetype more = tail.size() - shown.size(); more > 0) {
        text += QStringLiteral("  ...and %1 more %2; --all shows them.\n")
                    .arg(more)
                    .arg(QLatin1String(more == 1 ? "byte" : "bytes"));
    }
    return text;
}

} // namespace

CommandResult ShowCommand(const QStringList &files, const ShowOptions &options)
{
    return RunCommand([&](CommandResult &result) {
        if (options.json && options.bytes)
            throw UsageError(QStringLiteral("show takes --json or --bytes, not both"));
        if (options.noName && (options.json || options.bytes))
            throw UsageError(QStringLiteral("show takes --no-name without --json or --bytes"));
        if (options.all && !options.json && !options.bytes)
            throw UsageError(QStringLiteral("show takes --all with --bytes or --json"));
        // Every file that can be read is shown; each that cannot is said, as cat does.
        QJsonArray all;
        QStringList texts;
        for (const QString &path : files) {
            try {
                const Unit unit = LoadUnit(path);
                if (options.json)
                    all.append(unitObject(unit, options.all));
                else
                    texts << (options.bytes ? unitDump(unit, options.all)
                                            : unitText(unit, !options.noName));
            } catch (const RecordError &failure) {
                result.messages << failure.message();
                result.status = Failed;
            }
        }
        result.out = options.json ? QJsonDocument(all).toJson(QJsonDocument::Indented)
                                  : texts.join(QLatin1Char('\n')).toUtf8();
    });
}
