#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// Comma-separated values as RFC 4180 has them: UTF-8 text, records ended by CRLF or LF, cells
// quoted with double quotes where they hold the separator, a quote or a line break, and a quote
// inside a quoted cell doubled. The separator is a comma unless the caller names another (a
// semicolon or a tab, as spreadsheets save in many locales).

struct CsvRecord
{
    int line; // the physical line the record starts on, from 1
    QStringList cells;
};

// Reads the records of a text one at a time, so that only the text and the record at hand are
// held. A UTF-8 byte-order mark at the start is passed over, and so are lines with nothing on
// them. The constructor throws RecordError saying "line N, column M: ..." at the first byte
// that is not UTF-8; next() throws RecordError saying "line N: reason." for a quoted cell that
// is not closed, or anything but the separator or the line's end after a closing quote or a
// quote inside an unquoted cell.
class CsvReader
{
public:
    explicit CsvReader(QByteArray bytes, char separator = ',');
    // The next record, or false at the end of the text.
    bool next(CsvRecord &record);

private:
    QByteArray text;
    qsizetype at = 0;
    int line = 1;
    char separator;

    bool endsLine(qsizetype i) const;
    void passLineBreak();
    QString quotedCell();
    QString plainCell();
};

// Every record of the text, as CsvReader reads them.
QList<CsvRecord> ReadCsv(const QByteArray &bytes, char separator = ',');

// One record as a line of CSV, ended by CRLF, quoting only the cells that need it.
QByteArray CsvLine(const QStringList &cells, char separator = ',');

// Cells as a spreadsheet puts them on the clipboard: tab-separated, records ended by CRLF, LF
// or CR, a cell quoted with double quotes where it holds a tab, a quote or a line break. One
// line break at the end ends the last record; an empty line inside is a record of one empty
// cell, so that a pasted column keeps its empty cells in place. A quote is read leniently, as
// spreadsheets do: one inside an unquoted cell is a character, and what follows a closing quote
// up to the tab belongs to the cell. An empty text is no record.
QList<QStringList> ReadPastedCells(const QString &text);
