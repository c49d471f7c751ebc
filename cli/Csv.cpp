#include "cli/Csv.h"

#include "record/RecordError.h"

#include <QStringDecoder>

namespace {

[[noreturn]] void fail(int line, const char *reason)
{
    throw RecordError(QStringLiteral("line %1: %2.").arg(line).arg(QLatin1String(reason)));
}

bool endsLine(const QString &text, qsizetype i)
{
    return text[i] == QLatin1Char('\n')
           || (text[i] == QLatin1Char('\r') && i + 1 < text.size()
               && text[i + 1] == QLatin1Char('\n'));
}

// Moves i past the line break at i and counts it.
void passLineBreak(const QString &text, qsizetype &i, int &line)
{
    i += text[i] == QLatin1Char('\r') ? 2 : 1;
    ++line;
}

// The cell that starts with the quote at i; i moves past it, and line past its line breaks.
QString quotedCell(const QString &text, qsizetype &i, int &line)
{
    const qsizetype n = text.size();
    const int opened = line;
    QString cell;
    for (++i;; ++i) {
        if (i >= n)
            fail(opened, "a quoted cell is not closed");
        if (text[i] == QLatin1Char('"')) {
            if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                cell += QLatin1Char('"');
                ++i;
                continue;
            }
            ++i;
            break;
        }
        if (text[i] == QLatin1Char('\n'))
            ++line;
        cell += text[i];
    }
    if (i < n && text[i] != QLatin1Char(',') && !endsLine(text, i))
        fail(line, "a closing quote is followed by more than a comma");
    return cell;
}

// The unquoted cell at i, up to a comma or the line's end; i moves past it.
QString plainCell(const QString &text, qsizetype &i, int line)
{
    QString cell;
    while (i < text.size() && text[i] != QLatin1Char(',') && !endsLine(text, i)) {
        if (text[i] == QLatin1Char('"'))
            fail(line, "a quote stands inside a cell that does not start with one");
        cell += text[i++];
    }
    return cell;
}

} // namespace

QList<CsvRecord> ReadCsv(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QByteArrayView input(bytes);
    if (input.startsWith("\xEF\xBB\xBF"))
        input = input.sliced(3);
    const QString text = decoder(input);
    if (decoder.hasError())
        fail(1, "the file is not UTF-8 text");

    QList<CsvRecord> records;
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (endsLine(text, i)) { // a line with nothing on it
            passLineBreak(text, i, line);
            continue;
        }
        CsvRecord record{line, {}};
        for (;;) {
            const QString cell = text[i] == QLatin1Char('"') ? quotedCell(text, i, line)
                                                             : plainCell(text, i, line);
            record.cells << cell;
            if (i < n && text[i] == QLatin1Char(',')) {
                ++i;
                if (i == n || endsLine(text, i))
                    record.cells << QString(); // a comma last on the line leaves an empty cell
                else
                    continue;
            }
            break;
        }
        if (i < n)
            passLineBreak(text, i, line);
        records << record;
    }
    return records;
}

QByteArray CsvLine(const QStringList &cells)
{
    QByteArray line;
    for (qsizetype c = 0; c < cells.size(); ++c) {
        if (c > 0)
            line += ',';
        const QString &cell = cells[c];
        // A record of one empty cell is quoted, or it would read back as an empty line; so is a
        // cell that starts with a byte-order mark, which first in a file would be passed over.
        const bool quote = cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"'))
                           || cell.contains(QLatin1Char('\n')) || cell.contains(QLatin1Char('\r'))
                           || (cells.size() == 1 && cell.isEmpty())
                           || cell.startsWith(QChar(0xFEFF));
        if (quote) {
            QString doubled = cell;
            doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
            line += '"' + doubled.toUtf8() + '"';
        } else {
            line += cell.toUtf8();
        }
    }
    return line + "\r\n";
}
