#include "batch/Unit.h"
#include "batch/UnitColumns.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"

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
    return lines;
}

} // namespace

CommandResult DiffCommand(const QString &first, const QString &second)
{
    return RunCommand([&](CommandResult &result) {
        const Unit a = LoadUnit(first);
        const Unit b = LoadUnit(second);
        QStringList lines;
        for (const UnitColumn &column : UnitColumns()) {
            // The prerequisites as export and set write them, so that a line can be pasted.
            const auto text = column.kind == ColumnKind::Prerequisites ? ExportText : ShownText;
            const QString left = text(column, a.file.record);
            const QString right = text(column, b.file.record);
            if (left != right)
                lines << QStringLiteral("%1: %2 | %3").arg(column.caption, left, right);
        }
        lines << otherDifferences(a, b);
        for (const QString &line : lines)
            result.out += (line + QLatin1Char('\n')).toUtf8();
        result.status = lines.isEmpty() ? Done : Failed;
    });
}
