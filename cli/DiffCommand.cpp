#include "batch/FieldChange.h"
#include "batch/ReferenceUnits.h"
#include "batch/Unit.h"
#include "batch/UnitColumns.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "record/Problems.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// "bytes 26-27 (0x1a-0x1b): 00 00 | 12 34", or "(none)" for bytes one file does not have.
QString byteRunLine(qsizetype first, qsizetype last, const QByteArray &a, const QByteArray &b)
{
    const auto side = [&](const QByteArray &bytes) {
        if (first >= bytes.size())
            return QStringLiteral("(none)");
        const qsizetype n = last - first + 1;
        QString hex = HexBytes(QByteArrayView(bytes).sliced(first, std::min<qsizetype>(n, 32)));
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
        return i >= x.size() || i >= y.size() || x[i] != y[i];
    };
    const qsizetype shorter = std::min(x.size(), y.size());
    for (qsizetype i = first; i < end; ++i) {
        if (!differs(i))
            continue;
        qsizetype last = i;
        while (last + 1 < end && differs(last + 1) && (last + 1 < shorter) == (i < shorter))
            ++last;
        lines << byteRunLine(i, last, x, y);
        i = last;
    }
}

// How many bytes that no field shows differ, in the record and in the tail, as one line:
// "7 other bytes differ: 4 in the record, 3 in the tail."; empty when none do. A byte one file
// has and the other lacks differs.
QString otherCountLine(const Unit &a, const Unit &b)
{
    qsizetype inRecord = 0;
    for (const ByteRange &range : RecordLayout()) {
        if (!range.field.isEmpty())
            continue;
        for (std::size_t i = range.first; i <= range.last; ++i)
            inRecord += (a.file.record[i] & range.mask) != (b.file.record[i] & range.mask) ? 1 : 0;
    }
    const QByteArray &s = a.file.tail;
    const QByteArray &t = b.file.tail;
    qsizetype inTail = std::max(s.size(), t.size()) - std::min(s.size(), t.size());
    for (qsizetype i = 0; i < std::min(s.size(), t.size()); ++i)
        inTail += s[i] != t[i] ? 1 : 0;
    const qsizetype all = inRecord + inTail;
    if (all == 0)
        return QString();
    return QStringLiteral("%1 %2: %3 in the record, %4 in the tail.")
        .arg(Counted(all, "other byte", "other bytes"),
             QLatin1String(all == 1 ? "differs" : "differ"))
        .arg(inRecord)
        .arg(inTail);
}

// The differing bytes that no field shows, as runs of neighbours: the opaque ranges of the
// record, the unused bits of byte 29, and the tail, each with both files' values in hex.
QStringList otherDifferences(const Unit &a, const Unit &b)
{
    QStringList lines;
    const QByteArray x = RecordAsBytes(a.file.record).toByteArray() + a.file.tail;
    const QByteArray y = RecordAsBytes(b.file.record).toByteArray() + b.file.tail;
    for (const ByteRange &range : RecordLayout()) {
        if (!range.field.isEmpty())
            continue;
        const auto i = qsizetype(range.first);
        if (range.mask == 0xFF) {
            addDifferingRuns(x, y, i, qsizetype(range.last) + 1, lines);
            continue;
        }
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
    if (s.size() != t.size())
        lines << QStringLiteral("tail: %1 | %2")
                     .arg(Counted(s.size(), "byte", "bytes"), Counted(t.size(), "byte", "bytes"));
    addDifferingRuns(x, y, qsizetype(UnitRecordSize), std::max(x.size(), y.size()), lines);
    if (const QString count = otherCountLine(a, b); !count.isEmpty())
        lines << count;
    return lines;
}

// Each field in which the unit differs from its reference, with both values and, withDifference,
// a number's difference: "Cost: 330 | 300 (+30, +10 %)".
QStringList fieldDifferences(const Unit &unit, const Unit &reference, bool withDifference)
{
    QStringList lines;
    for (const UnitColumn &column : UnitColumns()) {
        // The prerequisites as export and set write them, so that a line can be pasted.
        const auto text = column.kind == ColumnKind::Prerequisites ? ExportText : ShownText;
        const QString left = text(column, unit.file.record);
        const QString right = text(column, reference.file.record);
        if (left == right)
            continue;
        QString line = QStringLiteral("%1: %2 | %3").arg(column.caption, left, right);
        if (withDifference && column.kind == ColumnKind::Number) {
            const RecordField &field = NumberBoxes[column.box].field;
            line += QStringLiteral(" (%1)").arg(
                DifferenceText(GetRecordField(unit.file.record, field),
                               GetRecordField(reference.file.record, field)));
        }
        lines << line;
    }
    return lines;
}

// The units of two folders matched by file name: which folder is which, then each differing
// field, the count of the other bytes that differ, and the units that one folder alone has. A unit
// that cannot be read is reported and makes the status 1.
void diffFolders(const QString &folder, const QString &reference, CommandResult &result)
{
    const MatchedFolders m = MatchFolders(folder, reference);
    const QMap<QString, QString> &ours = m.ours, &theirs = m.theirs, &matched = m.matched;
    const QStringList &names = m.names;
    Problems problems;
    QStringList lines;
    for (const QString &name : names) {
        if (!matched.contains(name)) {
            lines << QStringLiteral("%1: only in %2")
                         .arg(EscapedText(name),
                              QuotedPath(ours.contains(name) ? folder : reference));
            continue;
        }
        try {
            const Unit unit = LoadUnit(ours[name]);
            const Unit other = LoadUnit(theirs[matched[name]]);
            QStringList unitLines = fieldDifferences(unit, other, true);
            if (const QString count = otherCountLine(unit, other); !count.isEmpty())
                unitLines << count;
            for (const QString &line : unitLines)
                lines << EscapedText(name) + QStringLiteral(": ") + line;
        } catch (const RecordError &failure) {
            problems.add(failure.message());
        }
    }
    // Which folder is which, once, before the lines whose values it tells apart.
    if (!lines.isEmpty())
        lines.prepend(QStringLiteral("Left of each \"|\": %1; right: %2.")
                          .arg(QuotedPath(folder), QuotedPath(reference)));
    for (const QString &line : lines)
        result.out += (line + QLatin1Char('\n')).toUtf8();
    problems.throwIfAny(QStringLiteral("%1 could not be compared.")
                            .arg(Counted(problems.count(), "unit", "units")));
    result.status = lines.isEmpty() ? Done : Failed;
}

} // namespace

CommandResult DiffCommand(const QString &first, const QString &second)
{
    return RunCommand([&](CommandResult &result) {
        if (QFileInfo(first).isDir() && QFileInfo(second).isDir()) {
            diffFolders(first, second, result);
            return;
        }
        const Unit a = LoadUnit(first);
        const Unit b = LoadUnit(second);
        QStringList lines = fieldDifferences(a, b, false);
        lines << otherDifferences(a, b);
        for (const QString &line : lines)
            result.out += (line + QLatin1Char('\n')).toUtf8();
        result.status = lines.isEmpty() ? Done : Failed;
    });
}
