// The CSV reader and writer on their own: RFC 4180's forms, the refusals, and what the fuzzer
// found.

#include "batch/Csv.h"
#include "record/RecordError.h"
#include "support/TestFiles.h"

#include <QTest>

using Cells = QList<QStringList>;
// addColumn and QFETCH pass their values by metatype, so the nested list needs one.
Q_DECLARE_METATYPE(Cells)

class TestCsv : public QObject
{
    Q_OBJECT

private slots:
    void readsCellsAsSpreadsheetsWriteThem_data();
    void readsCellsAsSpreadsheetsWriteThem();
    void refusesBrokenTextAtItsLineAndColumn_data();
    void refusesBrokenTextAtItsLineAndColumn();
    void readsWithAnotherSeparator_data();
    void readsWithAnotherSeparator();
    void writesWhatReadsBack_data();
    void writesWhatReadsBack();
    void readsWhatASpreadsheetPastes_data();
    void readsWhatASpreadsheetPastes();
};

// The column "lines" holds the line on which each record starts, counted from 1, which is not the
// record's index once there are blank lines or quoted line breaks.
void TestCsv::readsCellsAsSpreadsheetsWriteThem_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<QList<int>>("lines");

    QTest::newRow("CRLF") << QByteArray("a,b\r\n1,2\r\n") << Cells{{"a", "b"}, {"1", "2"}}
                          << QList<int>{1, 2};
    QTest::newRow("LF, no last line break")
        << QByteArray("a,b\n1,2") << Cells{{"a", "b"}, {"1", "2"}} << QList<int>{1, 2};
    // The literal is split after the mark because a hex escape takes all the hex digits that
    // follow, and the "a" would be read as part of \xBF.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                   "a\n")
                                     << Cells{{"a"}} << QList<int>{1};
    QTest::newRow("quoted comma, quote and line break")
        << QByteArray("\"x,\"\"y\"\"\nz\",2\nnext\n") << Cells{{"x,\"y\"\nz", "2"}, {"next"}}
        << QList<int>{1, 3};
    // Three separators make four cells; empty ones at the start and the end count.
    QTest::newRow("empty cells") << QByteArray(",a,,\n") << Cells{{"", "a", "", ""}}
                                 << QList<int>{1};
    QTest::newRow("blank lines passed over")
        << QByteArray("a\n\r\n\nb\n") << Cells{{"a"}, {"b"}} << QList<int>{1, 4};
    QTest::newRow("UTF-8") << QByteArray("Ünter,単位\n") << Cells{{"Ünter", "単位"}}
                           << QList<int>{1};
}

void TestCsv::readsCellsAsSpreadsheetsWriteThem()
{
    QFETCH(QByteArray, text);
    QFETCH(Cells, cells);
    QFETCH(QList<int>, lines);
    const QList<CsvRecord> records = ReadCsv(text);
    Cells read;
    QList<int> at;
    for (const CsvRecord &record : records) {
        read << record.cells;
        at << record.line;
    }
    // Cells and line numbers are compared apart, so a failure shows which of the two went wrong.
    QCOMPARE(read, cells);
    QCOMPARE(at, lines);
}

void TestCsv::refusesBrokenTextAtItsLineAndColumn_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");

    // An invalid byte is placed at its line and its column in characters.
    QTest::newRow("not UTF-8") << QByteArray("a\xFF\n")
                               << "line 1, column 2: the text is not UTF-8 (byte 0xff).";
    // The two bytes C3 9C are one character and the comma is the second, so the bad byte is at
    // column 3, not 4. Reading stops at the first bad byte; the later one is not mentioned.
    QTest::newRow("not UTF-8 on line 3, after a two-byte character")
        << QByteArray("a,b\r\n1,2\r\n\xC3\x9C,\xE9t\xE9\r\n")
        << "line 3, column 3: the text is not UTF-8 (byte 0xe9).";
    // Columns start again after a line break inside quotes, and the closing quote takes a column:
    // b, quote, comma, then the bad byte at 4.
    QTest::newRow("not UTF-8 inside a quoted line break")
        << QByteArray("\"a\nb\",\x80\n") << "line 2, column 4: the text is not UTF-8 (byte 0x80).";
    // C0 AF would decode to 0x2F, the slash, which has a one-byte form. Here and in the rows
    // below, the message names the byte that begins the bad sequence.
    QTest::newRow("overlong slash")
        << QByteArray("ab\xC0\xAF") << "line 1, column 3: the text is not UTF-8 (byte 0xc0).";
    QTest::newRow("overlong three-byte form")
        << QByteArray("a\xE0\x80\x80") << "line 1, column 2: the text is not UTF-8 (byte 0xe0).";
    QTest::newRow("overlong four-byte form")
        << QByteArray("\xF0\x80\x80\x80") << "line 1, column 1: the text is not UTF-8 (byte 0xf0).";
    // ED A0 80 would decode to U+D800, a surrogate half, which UTF-8 does not allow.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80")
                               << "line 1, column 1: the text is not UTF-8 (byte 0xed).";
    // The sequence lacks its third byte, and the place given is where it starts, not the end of
    // the text.
    QTest::newRow("cut short at the end")
        << QByteArray("x\n\xE2\x82") << "line 2, column 1: the text is not UTF-8 (byte 0xe2).";
    // These bytes would decode to U+110000, the first value past the Unicode range.
    QTest::newRow("past U+10FFFF")
        << QByteArray("\xF4\x90\x80\x80") << "line 1, column 1: the text is not UTF-8 (byte 0xf4).";
    // The line is the one where the quote opens, not the one where the text runs out. Messages
    // about quotes give no column.
    QTest::newRow("quote not closed")
        << QByteArray("a\n\"b\nc\n") << "line 2: a quoted cell is not closed.";
    QTest::newRow("text after a closing quote")
        << QByteArray("a\n\"b\"c\n")
        << "line 2: a closing quote is followed by more than a separator.";
    QTest::newRow("quote inside a cell")
        << QByteArray("a\nb\"c\n")
        << "line 2: a quote stands inside a cell that does not start "
           "with one.";
}

void TestCsv::refusesBrokenTextAtItsLineAndColumn()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    QCOMPARE(messageOf([&] { ReadCsv(text); }), message);
}

void TestCsv::readsWithAnotherSeparator_data()
{
    QTest::addColumn<char>("separator");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Cells>("cells");

    // With a semicolon as separator the comma in "1,5" is plain text, and the quotes keep the
    // semicolon inside "a;b.wsa".
    QTest::newRow("semicolon") << ';' << QByteArray("file;Cost\r\n\"a;b.wsa\";1,5\r\n")
                               << Cells{{"file", "Cost"}, {"a;b.wsa", "1,5"}};
    // The tab before the line break opens a third, empty cell, so the second record is longer than
    // the first; records need not match in length.
    QTest::newRow("tab") << '\t' << QByteArray("file\tCost\na,b.wsa\t\"1\t2\"\t\n")
                         << Cells{{"file", "Cost"}, {"a,b.wsa", "1\t2", ""}};
    // The reader keeps to the separator it is given and does not guess from the text, so "a;1,5"
    // is cut at the comma.
    QTest::newRow("a comma, with commas in a semicolon sheet")
        << ',' << QByteArray("file;Cost\na;1,5\n") << Cells{{"file;Cost"}, {"a;1", "5"}};
}

void TestCsv::readsWithAnotherSeparator()
{
    QFETCH(char, separator);
    QFETCH(QByteArray, text);
    QFETCH(Cells, cells);
    Cells read;
    for (const CsvRecord &record : ReadCsv(text, separator))
        read << record.cells;
    QCOMPARE(read, cells);
    // What the writer writes with that separator reads back as the same cells.
    QByteArray written;
    // The written text may differ from the row's text, in its quotes for instance, so the test
    // compares the cells after reading and not the bytes.
    for (const QStringList &record : cells)
        written += CsvLine(record, separator);
    Cells again;
    for (const CsvRecord &record : ReadCsv(written, separator))
        again << record.cells;
    QCOMPARE(again, cells);
}

void TestCsv::writesWhatReadsBack_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("plain") << QStringList{"a", "b c"} << QByteArray("a,b c\r\n");
    // A comma, a quote or a line break in a cell calls for quotes around it, and inner quotes are
    // doubled. The break inside the cell stays a bare LF while the record ends in CRLF.
    QTest::newRow("needs quotes") << QStringList{"x,y", "say \"hi\"", "two\nlines"}
                                  << QByteArray("\"x,y\",\"say \"\"hi\"\"\",\"two\nlines\"\r\n");
    // Without the quotes this would be a blank line, which the reader passes over, and the record
    // would be lost.
    QTest::newRow("one empty cell") << QStringList{""} << QByteArray("\"\"\r\n");
    // Found by fuzz_csv: a cell that starts with a byte-order mark, first in the file, read back
    // as a mark to pass over.
    QTest::newRow("byte-order mark first")
        << QStringList{QString(QChar(0xFEFF))} << QByteArray("\"\xEF\xBB\xBF\"\r\n");
    // Found by fuzz_csv too: a cell of two marks read back as one, the second taken for the
    // first's.
    QTest::newRow("two byte-order marks")
        << QStringList{QString(2, QChar(0xFEFF)), "a" + QString(2, QChar(0xFEFF))}
        << QByteArray("\"\xEF\xBB\xBF\xEF\xBB\xBF\",a\xEF\xBB\xBF\xEF\xBB\xBF\r\n");
}

void TestCsv::writesWhatReadsBack()
{
    QFETCH(QStringList, cells);
    QFETCH(QByteArray, line);
    QCOMPARE(CsvLine(cells), line);
    const QList<CsvRecord> again = ReadCsv(line);
    // The size is checked first because a failing QCOMPARE returns, so again[0] is not reached on
    // an empty list.
    QCOMPARE(again.size(), 1);
    QCOMPARE(again[0].cells, cells);
}

// Pasted text follows other rules than a CSV file: tabs separate, a blank line is a row with one
// empty cell, and a quote in the middle of a cell is taken as it is.
void TestCsv::readsWhatASpreadsheetPastes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Cells>("cells");
    QTest::newRow("one value") << "300" << Cells{{"300"}};
    // The final line break ends the row and does not start an empty one.
    QTest::newRow("one value and its line break") << "300\n" << Cells{{"300"}};
    QTest::newRow("a column, CRLF") << "300\r\n330\r\n" << Cells{{"300"}, {"330"}};
    QTest::newRow("a row of tabs")
        << "300\tTracked\tWall;Palace" << Cells{{"300", "Tracked", "Wall;Palace"}};
    // Pasted values go by position, so dropping the blank line would move "Palace" up one row.
    QTest::newRow("an empty cell in a column keeps its place")
        << "Windtrap\r\n\r\nPalace\r\n"
        << Cells{{"Windtrap"}, {""}, {"Palace"}};
    QTest::newRow("empty cells at a row's ends") << "\t5\t\n" << Cells{{"", "5", ""}};
    // Quotes at the start of a cell work as in CSV: the tab and the line break inside them belong
    // to the cell, and a doubled quote becomes one.
    QTest::newRow("a quoted cell with a tab, a line break and a quote")
        << "\"a\tb\nc \"\"d\"\"\"\t7\r\n"
        << Cells{{"a\tb\nc \"d\"", "7"}};
    // ReadCsv refuses a quote in this position; here it is kept as text.
    QTest::newRow("a quote inside a cell is a character")
        << "5\" gun\t1" << Cells{{"5\" gun", "1"}};
    // A carriage return alone also ends a row.
    QTest::newRow("old line breaks") << "1\r2\r" << Cells{{"1"}, {"2"}};
    // Empty text gives no row at all, unlike a blank line between others.
    QTest::newRow("nothing") << "" << Cells{};
}

void TestCsv::readsWhatASpreadsheetPastes()
{
    QFETCH(QString, text);
    QFETCH(Cells, cells);
    QCOMPARE(ReadPastedCells(text), cells);
}

QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
