#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// Comma-separated values as RFC 4180 has them: UTF-8 text, records ended by CRLF or LF, cells
// quoted with double quotes where they hold a comma, a quote or a line break, and a quote inside
// a quoted cell doubled.

struct CsvRecord
{
    int line; // the physical line the record starts on, from 1
    QStringList cells;
};

// The records of the text; a UTF-8 byte-order mark at the start is passed over, and so are
// lines with nothing on them. Throws RecordError saying "line N: reason." for text that is not
// UTF-8, a quoted cell that is not closed, or anything but a comma or the line's end after a
// closing quote or a quote inside an unquoted cell.
QList<CsvRecord> ReadCsv(const QByteArray &bytes);

// One record as a line of CSV, ended by CRLF, quoting only the cells that need it.
QByteArray CsvLine(const QStringList &cells);
