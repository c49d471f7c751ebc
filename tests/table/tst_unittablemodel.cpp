// The table's model on QtGui alone: which files a folder shows and in which order, what each
// cell says (to the eye and to a screen reader), the editor's rules on every edit, unreadable
// files, and the write of every changed unit or none.

#include "record/RecordError.h"
#include "support/DesignOffsets.h"
#include "support/TestFiles.h"
#include "table/UnitTableModel.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

// Read from the source tree on each call, so a test may change its copy freely. The values
// expected below (Cost 300, Attack 25, one upgrade needed) are those of this file; changing it
// breaks them.
QByteArray sample()
{
    return readFile(QStringLiteral(ZARN_SOURCE_DIR "/examples/sample.wsa"));
}

// The columns, by hand from the editor's window, after the file's name.
enum Column {
    // The numbers must match the order of the captions in cellsSayWhatShowPrints, which checks all
    // 17 columns, 0 to 16.
    File = 0,
    Cost = 1,
    Attack = 2,
    UpgradesNeeded = 9,
    PrerequisitesColumn = 15,
    Icon = 16,
};

} // namespace

// Each test writes unit files into a temporary folder, opens them in the model, edits through
// setData as a view would, and then checks both what the cells say and which bytes write() leaves
// on disk. Tests share nothing but the two members below, which init replaces.
class TestUnitTableModel : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls a slot of this name before each test function and again before each data row, so
    // a row never sees the files or edits of the one before.
    void init();

    void namesSortAsAFileManagerSortsThem_data();
    void namesSortAsAFileManagerSortsThem();
    void aFolderShowsItsUnitsAsAFileManagerSortsThem();
    void cellsSayWhatShowPrints();
    void anEditTakesOnlyWhatItsFieldTakes_data();
    void anEditTakesOnlyWhatItsFieldTakes();
    void aChangedCellIsMarkedAndSaysWhatTheFileHolds();
    void aPrerequisiteEditKeepsTheOtherBits();
    void anUnreadableFileIsGreyedSaysWhyAndIsNeverWritten();
    void aWriteIsAllOrNothing();
    void changesOnDiskAreSeenAndEditsKept();
    void aReferenceInAnotherCaseIsMatchedOnlyWhenItIsTheOne();
    void anUndoAfterAnotherProgramsChangeKeepsThatChange();

private:
    // Makes a fresh index on each call. An index kept across a refresh could point at another
    // file, since rows are inserted and move.
    QModelIndex cell(int row, int column) const { return model->index(row, column); }

    // Declared before the model, so it is destroyed after it: the folder is still there while the
    // model goes away.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<UnitTableModel> model;
};

void TestUnitTableModel::init()
{
    // Assigning a new folder destroys the previous QTemporaryDir, which deletes its files from
    // disk.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    model = std::make_unique<UnitTableModel>();
}

void TestUnitTableModel::namesSortAsAFileManagerSortsThem_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Compared character by character, "trike10" would come first, as '1' is less than '2'; as
    // numbers, 2 is less than 10.
    QTest::newRow("numbers by value") << "trike2.wsa"
                                      << "trike10.wsa";
    QTest::newRow("case aside") << "Quad.wsa"
                                << "trike.wsa";
    QTest::newRow("a shorter name first") << "trike.wsa"
                                          << "trike2.wsa";
    // 007 counts as 7, which is less than 10, although its run of digits is the longer one.
    QTest::newRow("leading zeros aside") << "unit007.wsa"
                                         << "unit10.wsa";
    // The first runs tie at 2, so the comparison must go on to the second, where 9 is less than
    // 10.
    QTest::newRow("two runs") << "map2-unit9.wsa"
                              << "map2-unit10.wsa";
}

void TestUnitTableModel::namesSortAsAFileManagerSortsThem()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    // Both directions are checked because a sort needs them to agree. Just the sign matters, not
    // the size of the result.
    QVERIFY(NaturalOrder(first, second) < 0);
    QVERIFY(NaturalOrder(second, first) > 0);
    QCOMPARE(NaturalOrder(first, first), 0);
}

void TestUnitTableModel::aFolderShowsItsUnitsAsAFileManagerSortsThem()
{
    // All of these hold a valid unit, so whatever is left out is left out for its name: another
    // extension, no dot before "wsa", or a leading dot that hides it.
    for (const char *name :
         {"trike10.wsa", "trike2.wsa", "TRIKE.WSA", "quad.Wsa", "notes.txt", "wsa", ".hidden.wsa"})
        writeFile(dir->filePath(name), sample());
    // A unit one folder down must not be listed, as the search does not descend.
    QVERIFY(QDir(dir->path()).mkpath("sub"));
    writeFile(dir->filePath("sub/inner.wsa"), sample());

    QStringList names;
    for (const QString &path : UnitFilesIn(dir->path()))
        names << QFileInfo(path).fileName();
    // The extension matches in any case. By character codes TRIKE.WSA would come before quad.Wsa,
    // as capitals sort ahead of small letters; here case is set aside.
    QCOMPARE(names, QStringList({"quad.Wsa", "TRIKE.WSA", "trike2.wsa", "trike10.wsa"}));
}

void TestUnitTableModel::cellsSayWhatShowPrints()
{
    writeFile(dir->filePath("trike.wsa"), sample());
    model->open({dir->filePath("trike.wsa")});
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->columnCount(), 17);

    // Compared letter by letter, spelling included. The refusal messages quote the same captions,
    // so a change here must be made there too.
    const QStringList captions{"File",
                               "Cost",
                               "Attack",
                               "Health points",
                               "Range of shooting",
                               "Review Radius",
                               "Speed",
                               "Speed of shooting",
                               "Build Time",
                               "Upgardes Needed",
                               "Threat level for AI",
                               "Turn speed",
                               "Default AI command",
                               "Projectile Type",
                               "Movement Type",
                               "Prerequisites",
                               "Icon"};
    const QStringList shown{"trike.wsa",
                            "300",
                            "25",
                            "120",
                            "4",
                            "3",
                            "45",
                            "60",
                            "80",
                            "1",
                            "100",
                            "5",
                            "Guard",
                            "Bullet",
                            "Wheeled",
                            "Light Factory, Windtrap",
                            "picture 21 (code 84)"};
    for (int c = 0; c < 17; ++c) {
        QCOMPARE(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), captions[c]);
        QCOMPARE(cell(0, c).data().toString(), shown[c]);
    }
    // What an edit starts from is what export writes.
    QCOMPARE(cell(0, PrerequisitesColumn).data(Qt::EditRole).toString(),
             QStringLiteral("Light Factory;Windtrap"));
    // The shown text is "picture 21 (code 84)", but the editor starts from the bare picture
    // number, the form that setData takes back.
    QCOMPARE(cell(0, Icon).data(Qt::EditRole).toString(), QStringLiteral("21"));
    // A screen reader may read a cell without its headers, so this text carries the caption and
    // the file's name as well as the value.
    QCOMPARE(cell(0, Cost).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("Cost of trike.wsa: 300"));
    QVERIFY(!(cell(0, File).flags() & Qt::ItemIsEditable));
    QVERIFY(cell(0, Cost).flags() & Qt::ItemIsEditable);
}

// A refused row gives as stored the sample's own value, 300 or 1, because the file must come out
// unchanged.
void TestUnitTableModel::anEditTakesOnlyWhatItsFieldTakes_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal"); // empty: taken
    // QTest checks the type of each value against its column, so this must be the type of the
    // Offset constants. For the same reason the enum values are cast to int.
    QTest::addColumn<std::size_t>("offset");
    QTest::addColumn<int>("stored"); // the word or byte at offset afterwards

    QTest::newRow("a cost") << int(Cost) << "1234"
                            << "" << Offset::Cost << 1234;
    // Cut to 16 bits, 70000 would quietly become 4464 (70000 - 65536). It must be refused instead,
    // leaving 300.
    QTest::newRow("a cost past a word")
        << int(Cost) << "70000"
        << "\"Cost\" must be a whole number from 0 to 65535, not \"70000\"." << Offset::Cost << 300;
    // This field is a single byte, so its limit is 255; 256 cut to a byte would be stored as 0.
    QTest::newRow("upgrades past a byte")
        << int(UpgradesNeeded) << "256"
        << "\"Upgardes Needed\" must be a whole number from 0 to 255, not \"256\"."
        << Offset::UpgradesNeeded << 1;
    // Picture 43 is stored as code 106, not as the 65 that the pictures' order would suggest.
    QTest::newRow("picture 43") << int(Icon) << "43"
                                << "" << Offset::IconCode << 106;
}

void TestUnitTableModel::anEditTakesOnlyWhatItsFieldTakes()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    QFETCH(std::size_t, offset);
    QFETCH(int, stored);

    const QString path = dir->filePath("trike.wsa");
    writeFile(path, sample());
    model->open({path});
    // The return value, the refusal text and the count of changed files must tell the same story:
    // a taken edit leaves no refusal, a refused one leaves no change.
    QCOMPARE(model->setData(cell(0, column), text), refusal.isEmpty());
    QCOMPARE(model->lastRefusal(), refusal);
    QCOMPARE(model->changedFiles(), refusal.isEmpty() ? 1 : 0);

    // Runs after a refusal too, to prove that the refused text does not reach the file.
    model->write();
    const QByteArray bytes = readFile(path);
    // Words are stored high byte first: 1234 is 04 D2, read back as 4 * 256 + 210. Without the
    // quint8 casts, D2 would be negative where char is signed.
    const int value = offset == Offset::UpgradesNeeded ? quint8(bytes[qsizetype(offset)])
                                                       : quint8(bytes[qsizetype(offset)]) << 8
                                                             | quint8(bytes[qsizetype(offset) + 1]);
    QCOMPARE(value, stored);
    QCOMPARE(model->changedCells(), 0);
}

void TestUnitTableModel::aChangedCellIsMarkedAndSaysWhatTheFileHolds()
{
    writeFile(dir->filePath("trike.wsa"), sample());
    writeFile(dir->filePath("quad.wsa"), sample());
    // Opened in this order, quad.wsa is row 0 and trike.wsa row 1. Row 0 stays unedited to show
    // that marks do not spill over to another file.
    model->open({dir->filePath("quad.wsa"), dir->filePath("trike.wsa")});
    QVERIFY(model->setData(cell(1, Cost), "330"));

    // The mark is given as bold type, as a background and in words, so it does not rest on colour
    // alone.
    QVERIFY(cell(1, Cost).data(Qt::FontRole).value<QFont>().bold());
    QVERIFY(cell(1, Cost).data(Qt::BackgroundRole).isValid());
    QCOMPARE(cell(1, Cost).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Changed; the file holds 300."));
    QCOMPARE(cell(1, Cost).data(Qt::AccessibleDescriptionRole).toString(),
             QStringLiteral("Changed; the file holds 300."));
    QVERIFY(cell(1, File).data(Qt::FontRole).value<QFont>().bold());
    QCOMPARE(cell(1, File).data(Qt::AccessibleDescriptionRole).toString(),
             QStringLiteral("Changed: 1 cell not written."));
    // Nothing else is marked.
    QVERIFY(!cell(0, Cost).data(Qt::FontRole).isValid());
    // An unmarked cell returns an invalid QVariant rather than a plain font, which leaves the view
    // its own default.
    QVERIFY(!cell(1, UpgradesNeeded).data(Qt::FontRole).isValid());
    QCOMPARE(model->changedCells(), 1);

    // Typed back, a value is no change; written, the marks go.
    QVERIFY(model->setData(cell(1, Cost), "0300"));
    // "0300" is read as the number 300 and compared with the file's value, not with its text, so
    // the cell is no longer changed.
    QCOMPARE(model->changedCells(), 0);
    QVERIFY(!cell(1, File).data(Qt::FontRole).isValid());
    QVERIFY(model->setData(cell(1, Cost), "331"));
    model->write();
    QCOMPARE(model->changedCells(), 0);
    QVERIFY(!cell(1, Cost).data(Qt::FontRole).isValid());
    QCOMPARE(cell(1, Cost).data().toString(), QStringLiteral("331"));
}

void TestUnitTableModel::aPrerequisiteEditKeepsTheOtherBits()
{
    QByteArray bytes = sample();
    // Sets the upper five bits of the high byte, which the cell has no names for: the text
    // expected below lists two prerequisites and nothing more.
    bytes[Offset::PrerequisitesHigh] = char(quint8(bytes[Offset::PrerequisitesHigh]) | 0xF8);
    const QString path = dir->filePath("trike.wsa");
    writeFile(path, bytes);
    model->open({path});
    // The edit replaces the whole set, so the sample's Light Factory goes. The names are typed in
    // one order and shown in another: the cell does not repeat what was typed.
    QVERIFY(model->setData(cell(0, PrerequisitesColumn), "Windtrap;Palace"));
    QCOMPARE(cell(0, PrerequisitesColumn).data().toString(), QStringLiteral("Palace, Windtrap"));
    model->write();
    // Masked to the five bits set above, as the lower three may rightly change with the edit.
    QCOMPARE(quint8(readFile(path)[Offset::PrerequisitesHigh]) & 0xF8, 0xF8);
}

void TestUnitTableModel::anUnreadableFileIsGreyedSaysWhyAndIsNeverWritten()
{
    writeFile(dir->filePath("short.wsa"), QByteArray(40, 'x'));
    QVERIFY(QDir(dir->path()).mkdir("folder.wsa"));
    // Opening a pipe for reading normally blocks until something writes to it, so a model that
    // simply opened each path would hang here. The kind of file has to be found out first.
    QCOMPARE(::mkfifo(QFile::encodeName(dir->filePath("pipe.wsa")).constData(), 0644), 0);
    writeFile(dir->filePath("trike.wsa"), sample());
    model->open(UnitFilesIn(dir->path()));
    // Unreadable entries are listed, not dropped. Sorted, they are folder.wsa, pipe.wsa, short.wsa
    // and then trike.wsa, which is why the reasons below stand in that order and row 3 is the
    // readable one.
    QCOMPARE(model->rowCount(), 4);

    const QStringList reasons{"Is a folder, not a unit file",
                              "Not a regular file (a pipe, device or socket)",
                              "but a unit file holds at least 92 bytes"};
    for (int row = 0; row < 3; ++row) {
        QVERIFY(!model->readable(row));
        const QString text = cell(row, Cost).data().toString();
        QVERIFY2(text.contains(model->path(row))
                     && text.contains(reasons[row], Qt::CaseInsensitive),
                 qPrintable(text));
        QCOMPARE(cell(row, Cost).data(Qt::AccessibleTextRole).toString(),
                 "Cost of " + QFileInfo(model->path(row)).fileName() + ": " + text);
        // The row can still be selected, though not edited.
        QVERIFY(cell(row, Cost).flags() & Qt::ItemIsSelectable);
        QVERIFY(!(cell(row, Cost).flags() & Qt::ItemIsEditable));
        // A view looks at the flags before it edits, but other callers of setData may not, so the
        // model must refuse by itself.
        QVERIFY(!model->setData(cell(row, Cost), "5"));
        QCOMPARE(cell(row, Cost).data(Qt::ForegroundRole).value<QColor>(),
                 QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
    }
    // Unreadable neighbours must not stop a readable file from being edited and written.
    QVERIFY(model->setData(cell(3, Cost), "5"));
    model->write();
    QCOMPARE(readFile(dir->filePath("short.wsa")), QByteArray(40, 'x'));
    QVERIFY(QFileInfo(dir->filePath("folder.wsa")).isDir());
    // The length is given because the bytes begin with a zero, at which a plain C string would end
    // and compare as empty.
    QCOMPARE(readFile(dir->filePath("trike.wsa")).mid(Offset::Cost, 2), QByteArray("\x00\x05", 2));
}

void TestUnitTableModel::aWriteIsAllOrNothing()
{
    writeFile(dir->filePath("a.wsa"), sample());
    writeFile(dir->filePath("b.wsa"), sample());
    model->open({dir->filePath("a.wsa"), dir->filePath("b.wsa")});
    QVERIFY(model->setData(cell(0, Cost), "1"));
    QVERIFY(model->setData(cell(1, Cost), "2"));
    // The second can be written neither by a rename nor in place.
    QVERIFY(QFile::remove(dir->filePath("b.wsa")) && QDir(dir->path()).mkdir("b.wsa"));

    // Stays empty if write() does not throw, and then the check of its beginning fails.
    QString message;
    try {
        model->write();
    } catch (const RecordError &error) {
        message = error.message();
    }
    QVERIFY2(message.startsWith("Cannot write \"" + dir->filePath("b.wsa") + "\": "),
             qPrintable(message));
    QVERIFY2(message.endsWith(" No file was changed."), qPrintable(message));
    // a.wsa could have been written by itself. It must hold its old bytes all the same, because
    // b.wsa failed.
    QCOMPARE(readFile(dir->filePath("a.wsa")), sample());
    QCOMPARE(model->changedCells(), 2); // every edit stays in the table

    // With the obstacle gone, the same edits are written without being typed again.
    QVERIFY(QDir(dir->path()).rmdir("b.wsa"));
    writeFile(dir->filePath("b.wsa"), sample());
    model->write();
    QCOMPARE(model->changedCells(), 0);
    QCOMPARE(readFile(dir->filePath("a.wsa")).mid(Offset::Cost, 2), QByteArray("\x00\x01", 2));
    QCOMPARE(readFile(dir->filePath("b.wsa")).mid(Offset::Cost, 2), QByteArray("\x00\x02", 2));
}

void TestUnitTableModel::changesOnDiskAreSeenAndEditsKept()
{
    for (const char *name : {"a.wsa", "b.wsa", "c.wsa"})
        writeFile(dir->filePath(name), sample());
    model->openFolder(dir->path());
    QCOMPARE(model->rowCount(), 3);
    QVERIFY(model->setData(cell(1, Cost), "22")); // b.wsa has an edit
    QVERIFY(model->setData(cell(2, Cost), "33")); // so has c.wsa

    // Another program: a.wsa and b.wsa rewritten, c.wsa removed, d.wsa and a2.wsa new.
    QByteArray theirs = sample();
    // 999 differs from both the sample's 300 and the edits 22 and 33, so each cell below shows
    // which source won.
    putWord(theirs, Offset::Cost, 999);
    writeFile(dir->filePath("a.wsa"), theirs);
    writeFile(dir->filePath("b.wsa"), theirs);
    QVERIFY(QFile::remove(dir->filePath("c.wsa")));
    writeFile(dir->filePath("d.wsa"), sample());
    writeFile(dir->filePath("a2.wsa"), sample());
    model->refresh();

    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << QFileInfo(model->path(row)).fileName();
    // The new a2.wsa sorts between a.wsa and b.wsa, moving b.wsa from row 1 to row 2 and c.wsa
    // from 2 to 3. The removed c.wsa keeps its row. The row numbers below follow this list.
    QCOMPARE(names, QStringList({"a.wsa", "a2.wsa", "b.wsa", "c.wsa", "d.wsa"}));
    // Without edits: read again, and said so.
    QCOMPARE(cell(0, Cost).data().toString(), QStringLiteral("999"));
    // The note ends with a time that differs from run to run, so just its beginning is compared.
    QVERIFY(model->diskNote(0).startsWith("Reloaded: changed on disk at "));
    QVERIFY(cell(0, File).data().toString().startsWith("a.wsa (Reloaded: changed on disk at "));
    // With edits: kept, and said so.
    QCOMPARE(cell(2, Cost).data().toString(), QStringLiteral("22"));
    QCOMPARE(model->diskNote(2), QStringLiteral("Changed on disk"));
    QCOMPARE(cell(2, File).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("b.wsa: Changed on disk"));
    // Removed: greyed, not editable, never written.
    QVERIFY(model->diskNote(3).startsWith("Removed on disk at "));
    QVERIFY(!(cell(3, Cost).flags() & Qt::ItemIsEditable));
    QCOMPARE(cell(3, Cost).data(Qt::ForegroundRole).value<QColor>(),
             QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
    QVERIFY(model->diskNote(4).startsWith("New on disk at "));
    // b.wsa alone counts: the edit to the removed c.wsa is no longer one that can be written.
    QCOMPARE(model->changedFiles(), 1);
    QCOMPARE(model->changedOnDisk(), QStringList{"b.wsa"});

    // The callback agrees to whatever list it is given, so the write goes ahead and 22 (00 16)
    // replaces the other program's 999. The removed c.wsa must not be created again by its old
    // edit.
    QVERIFY(model->write([](const QStringList &) { return true; }));
    QVERIFY(!QFileInfo::exists(dir->filePath("c.wsa")));
    QCOMPARE(readFile(dir->filePath("b.wsa")).mid(Offset::Cost, 2), QByteArray("\x00\x16", 2));
    QCOMPARE(model->diskNote(2), QString());
}

void TestUnitTableModel::aReferenceInAnotherCaseIsMatchedOnlyWhenItIsTheOne()
{
    // The names below need a file system that tells case apart; otherwise Quad.wsa and quad.WSA
    // would be a single file, and a match.
    QVERIFY(QDir(dir->path()).mkpath("mod") && QDir(dir->path()).mkpath("game"));
    for (const char *name : {"mod/quad.wsa",
                             "mod/tank.wsa",
                             "mod/trike.wsa",
                             "game/Quad.wsa",
                             "game/quad.WSA",
                             "game/tank.wsa",
                             "game/TRIKE.WSA"})
        writeFile(dir->filePath(name), sample());
    model->openFolder(dir->filePath("mod"));
    model->compareWith(dir->filePath("game"));
    // The same name; else the one name alike but for case; two such names match neither.
    QCOMPARE(model->hasReference(0), false); // quad.wsa
    QCOMPARE(model->hasReference(1), true);  // tank.wsa
    QCOMPARE(model->hasReference(2), true);  // trike.wsa, TRIKE.WSA
    QCOMPARE(model->unitsWithReference(), 2);
}

void TestUnitTableModel::anUndoAfterAnotherProgramsChangeKeepsThatChange()
{
    const QString trike = dir->filePath("trike.wsa");
    writeFile(trike, sample());
    model->openFolder(dir->path());
    QVERIFY(model->setData(cell(0, Cost), "500"));
    // The write must not clear the history, as the undo below takes back an edit that is already
    // on disk.
    model->write();
    // Another program changes the Attack of the written file; the unit, unedited, is read again.
    QByteArray theirs = readFile(trike);
    // Starts from the file as written, so it holds Cost 500 and Attack 77 together.
    putWord(theirs, Offset::Attack, 77);
    writeFile(trike, theirs);
    model->refresh();
    QCOMPARE(cell(0, Column::Attack).data().toString(), QStringLiteral("77"));

    // The undo puts back the field its step changed, and nothing else.
    model->history().undo();
    QCOMPARE(cell(0, Cost).data().toString(), QStringLiteral("300"));
    QCOMPARE(cell(0, Column::Attack).data().toString(), QStringLiteral("77"));
    // The file still holds 500, so the 300 brought back by the undo is itself a change waiting to
    // be written.
    QCOMPARE(model->changedCells(), 1);
    model->write();
    QByteArray expected = theirs;
    putWord(expected, Offset::Cost, 300);
    // The whole file is compared, not just the two fields, so a stray change to any other byte
    // shows up too.
    QCOMPARE(readFile(trike), expected);
}

// Creates the GUI application object before the tests run; the palette that the greyed cells are
// compared with comes from it.
QTEST_MAIN(TestUnitTableModel)
#include "tst_unittablemodel.moc"
