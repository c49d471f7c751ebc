#include "batch/Csv.h"

#include "record/RecordError.h"

#include <QStringDecoder>

namespace {

// The text of a cell. QString::fromUtf8 drops a byte-order mark at the start, which in a cell
// is a character of its own, however many stand there.
QString cellText(const char *bytes, qsizetype size)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless
                               | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(bytes, size));
}

[[noreturn]] void fail(int line, const char *reason)
{
    throw RecordError(QStringLiteral("line %1: %2.").arg(line).arg(QLatin1String(reason)));
}

bool continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at i, or 0 for a byte that starts none: no
// overlong forms, no surrogates, nothing past U+10FFFF.
int sequenceAt(const QByteArray &text, qsizetype i)
{
    const auto byte = [&](qsizetype k) {
        return k < text.size() ? uchar(text[k]) : uchar(0);
    };
    const uchar c = byte(i);
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return continuation(byte(i + 1)) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const uchar low = c == 0xE0 ? 0xA0 : 0x80;
        const uchar high = c == 0xED ? 0x9F : 0xBF;
        return byte(i + 1) >= low && byte(i + 1) <= high && continuation(byte(i + 2)) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const uchar low = c == 0xF0 ? 0x90 : 0x80;
        const uchar high = c == 0xF4 ? 0x8F : 0xBF;
        return byte(i + 1) >= low && byte(i + 1) <= high && continuation(byte(i + 2))
                       && continuation(byte(i + 3))
                   ? 4
                   : 0;
    }
    return 0;
}

// Refuses text that is not UTF-8 at the line and column (in characters, from 1) of the first
// byte that goes wrong.
void requireUtf8(const QByteArray &text)
{
    int line = 1;
    int column = 1;
    for (qsizetype i = 0; i < text.size();) {
        const int length = sequenceAt(text, i);
        if (length == 0) {
            throw RecordError(
                QStringLiteral("line %1, column %2: the text is not UTF-8 (byte 0x%3).")
                    .arg(line)
                    .arg(column)
                    .arg(uchar(text[i]), 2, 16, QLatin1Char('0')));
        }
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
        i += length;
    }
}

} // namespace

CsvReader::CsvReader(QByteArray bytes, char separator)
    : text(std::move(bytes))
    , separator(separator)
{
    if (text.startsWith("\xEF\xBB\xBF"))
        at = 3;
    requireUtf8(QByteArray::fromRawData(text.constData() + at, text.size() - at));
}

bool CsvReader::endsLine(qsizetype i) const
{
    return text[i] == '\n' || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
}

void CsvReader::passLineBreak()
{
    at += text[at] == '\r' ? 2 : 1;
    ++line;
}

// The cell that starts with the quote at the reading place, which moves past it.
QString CsvReader::quotedCell()
{
    const qsizetype n = text.size();
    const int opened = line;
    QByteArray cell;
    for (++at;; ++at) {
        if (at >= n)
            fail(opened, "a quoted cell is not closed");
        if (text[at] == '"') {
            if (at + 1 < n && text[at + 1] == '"') {
                cell += '"';
                ++at;
                continue;
            }
            ++at;
            break;
        }
        if (text[at] == '\n')
            ++line;
        cell += text[at];
    }
    if (at < n && text[at] != separator && !endsLine(at))
        fail(line, "a closing quote is followed by more than a separator");
    return cellText(cell.constData(), cell.size());
}

// The unquoted cell up to a separator or the line's end; the reading place moves past it.
QString CsvReader::plainCell()
{
    const qsizetype start = at;
    while (at < text.size() && text[at] != separator && !endsLine(at)) {
        if (text[at] == '"')
            fail(line, "a quote stands inside a cell that does not start with one");
        ++at;
    }
    return cellText(text.constData() + start, at - start);
}

bool CsvReader::next(CsvRecord &record)
{
    const qsizetype n = text.size();
    while (at < n && endsLine(at)) // lines with nothing on them
        passLineBreak();
    if (at >= n)
        return false;
    record = CsvRecord{line, {}};
    for (;;) {
        record.cells << (text[at] == '"' ? quotedCell() : plainCell());
        if (at < n && text[at] == separator) {
            ++at;
            if (at == n || endsLine(at))
                record.cells << QString(); // a separator last on the line leaves an empty cell
            else
                continue;
        }
        break;
    }
    if (at < n)
        passLineBreak();
    return true;
}

QList<CsvRecord> ReadCsv(const QByteArray &bytes, char separator)
{
    CsvReader reader(bytes, separator);
    QList<CsvRecord> records;
    CsvRecord record;
    while (reader.next(record))
        records << record;
    return records;
}

QByteArray CsvLine(const QStringList &cells, char separator)
{
    QByteArray line;
    for (qsizetype c = 0; c < cells.size(); ++c) {
        if (c > 0)
            line += separator;
        const QString &cell = cells[c];
        // A record of one empty cell is quoted, or it would read back as an empty line; so is a
        // cell that starts with a byte-order mark, which first in a file would be passed over.
        const bool quote = cell.contains(QLatin1Char(separator)) || cell.contains(QLatin1Char('"'))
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

QList<QStringList> ReadPastedCells(const QString &text)
{
    QList<QStringList> records;
    const qsizetype n = text.size();
    const auto endsLine = [&](qsizetype i) {
        return text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\r');
    };
    qsizetype at = 0;
    while (at < n) {
        QStringList cells;
        for (;;) {
            QString cell;
            if (at < n && text[at] == QLatin1Char('"')) {
                for (++at; at < n; ++at) {
                    if (text[at] == QLatin1Char('"')) {
                        if (at + 1 < n && text[at + 1] == QLatin1Char('"')) {
                            cell += QLatin1Char('"');
                            ++at;
                            continue;
                        }
                        ++at;
                        break;
                    }
                    cell += text[at];
                }
            }
            while (at < n && text[at] != QLatin1Char('\t') && !endsLine(at))
                cell += text[at++];
            cells << cell;
            if (at < n && text[at] == QLatin1Char('\t')) {
                ++at;
                continue;
            }
            break;
        }
        records << cells;
        if (at < n)
            at += text[at] == QLatin1Char('\r') && at + 1 < n && text[at + 1] == QLatin1Char('\n')
                      ? 2
                      : 1;
    }
    return records;
}
