// A balance pass on the table's model: every change one undo step that gives back the exact
// records, the clean state at the last Write, bulk changes worked out and refused whole, the
// reference compared with and never written, resets, the copy's text, and sorting and filtering
// that hide nothing from a write.

#include "record/RecordError.h"
#include "support/ChildProcess.h"
#include "support/DesignOffsets.h"
#include "support/TestFiles.h"
#include "table/CellText.h"
#include "table/UnitFilterModel.h"
#include "table/UnitTableModel.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

// The columns, by hand from the editor's window, after the file's name.
enum Column { File = 0, CostColumn = 1, AttackColumn = 2, SpeedColumn = 6, MovementColumn = 14 };

// A unit made from the sample file with three fields set at the design's offsets. The other fields
// are the same in each unit made here, so two units differ only where a test makes them differ.
QByteArray unitWith(int cost, int movement = 3, int attack = 25)
{
    QByteArray bytes = readFile(QStringLiteral(ZARN_SOURCE_DIR "/examples/sample.wsa"));
    putWord(bytes, Offset::Cost, cost);
    putWord(bytes, Offset::MovementType, movement);
    putWord(bytes, Offset::Attack, attack);
    return bytes;
}

// Reads a big-endian word, the reverse of putWord: bytes 0x01 0x4D give 256 + 77 = 333. The casts
// to quint8 matter where char is signed: without them the low byte of 250, 0xFA, would be read as
// -6.
int wordIn(const QByteArray &bytes, std::size_t offset)
{
    return quint8(bytes[qsizetype(offset)]) << 8 | quint8(bytes[qsizetype(offset) + 1]);
}

// The time of the last change in nanoseconds, or -1 when the file cannot be looked up. Whole
// seconds would miss a rewrite within the same second, which is about as long as a test takes.
qint64 modifiedNs(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

using Records = std::vector<std::optional<UnitRecordBytes>>;

} // namespace

class TestBalancePass : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void everyStepUndoesAndRedoesToTheExactRecords_data();
    void everyStepUndoesAndRedoesToTheExactRecords();
    void aBulkChangeIsRefusedWholeWithEachUnitNamed();
    void theCleanStateIsTheLastWrite();
    void theReferenceIsComparedWithAndNeverWritten();
    void resetToFileReadsAChangedFileAgainAndKeepsTheOtherEdits();
    void aCopyIsWhatExportWrites();
    void sortingComparesNumbersAsNumbersAndEntriesInListOrder();
    void aFilterHidesRowsButNotFromAWrite();
    void aReferenceAnOrdinaryUserCannotReadIsSaid();

private:
    // A copy of every row's record, so that a state kept before a step can be compared byte for
    // byte with the state after an undo. Comparing only the cells' text would miss bytes that no
    // column shows.
    Records records() const
    {
        Records all;
        for (int row = 0; row < model->rowCount(); ++row)
            all.push_back(model->record(row));
        return all;
    }
    QModelIndex cell(int row, int column) const { return model->index(row, column); }
    // The same change for one column in every row, as a bulk change asks for it. The value stays
    // text, since its meaning depends on how: "110%", "96" or a list of names.
    QList<UnitTableModel::CellChange> column(int column, FieldChange::How how, const QString &value)
    {
        QList<UnitTableModel::CellChange> changes;
        for (int row = 0; row < model->rowCount(); ++row)
            changes.append({row, column, how, value});
        return changes;
    }

    // Declared before the model, so it is destroyed after it: the folder outlasts the model that
    // has it open.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<UnitTableModel> model;
    QString mod, game;
};

void TestBalancePass::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    mod = dir->filePath("mod");
    game = dir->filePath("game");
    QVERIFY(QDir().mkpath(mod) && QDir().mkpath(game));
    // a: 95, which 110 % makes 104.5; b: 300 against the game's 250; c: none in the game.
    writeFile(mod + "/a.wsa", unitWith(95, 0));
    // b has the same movement and attack in both folders, so its Cost is the one field in which it
    // differs from the reference.
    writeFile(mod + "/b.wsa", unitWith(300, 3));
    writeFile(mod + "/c.wsa", unitWith(1200, 1));
    writeFile(game + "/a.wsa", unitWith(95, 0));
    writeFile(game + "/b.wsa", unitWith(250, 3));
    model = std::make_unique<UnitTableModel>();
    model->openFolder(mod);
    // The tests address units by row number, so a wrong count stops a test here rather than in a
    // misleading comparison later.
    QCOMPARE(model->rowCount(), 3);
}

// The numbers select the cases of the switch in the test below; a new row needs a case there, or
// the check that the step changed something fails.
void TestBalancePass::everyStepUndoesAndRedoesToTheExactRecords_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("a cell") << 0;
    QTest::newRow("a column multiplied") << 1;
    QTest::newRow("a block of two columns") << 2;
    QTest::newRow("prerequisites added") << 3;
    QTest::newRow("reset to the reference") << 4;
    QTest::newRow("reset to the file") << 5;
}

void TestBalancePass::everyStepUndoesAndRedoesToTheExactRecords()
{
    QFETCH(int, step);
    // Needed by the reset to the reference; the other steps run with the comparison on as well.
    model->compareWith(game);
    // Edits already made, for the resets to undo.
    QVERIFY(model->setData(cell(0, CostColumn), "111"));
    QVERIFY(model->setData(cell(1, AttackColumn), "99"));
    QVERIFY(model->setData(cell(2, CostColumn), "1300"));
    // Taken after the three edits, so an undo that goes back too far, to the files' own values,
    // fails as well as one that does not go back far enough.
    const Records before = records();
    const int steps = model->history().count();

    const QList<QModelIndex> costs{cell(0, CostColumn), cell(1, CostColumn), cell(2, CostColumn)};
    switch (step) {
    case 0:
        QVERIFY(model->setData(cell(1, SpeedColumn), "7"));
        break;
    case 1:
        // The three costs are now 111, 300 and 1300, which become 122.1, 330 and 1430 before
        // rounding. None passes 65535, so the plan has no refusal and can be applied.
        QVERIFY(model->apply(model->plan(column(CostColumn, FieldChange::Multiply, "110%")), "x"));
        break;
    case 2: {
        // Six cells over two columns and three rows, planned in one call so that they make a
        // single undo step.
        QList<UnitTableModel::CellChange> block;
        for (int row = 0; row < 3; ++row) {
            block.append({row, CostColumn, FieldChange::Set, QString::number(500 + row)});
            block.append({row, AttackColumn, FieldChange::Set, QString::number(40 + row)});
        }
        QVERIFY(model->apply(model->plan(block), "paste"));
        break;
    }
    case 3:
        // The sample already has Light Factory and Windtrap, so both of these names are new to
        // each unit and the records are sure to change.
        QVERIFY(model->apply(model->plan(column(15, FieldChange::AddNames, "Palace;Wall")),
                             "prerequisites"));
        break;
    case 4:
    case 5: {
        QList<QModelIndex> cells = costs;
        cells << cell(1, AttackColumn);
        // Starts at -1, which is no possible count, so that the check below fails if planReset
        // leaves it untouched.
        qsizetype unmatched = -1;
        const auto to
            = step == 4 ? UnitTableModel::ResetTo::Reference : UnitTableModel::ResetTo::File;
        QVERIFY(model->apply(model->planReset(cells, to, &unmatched), "reset"));
        // c has no file in the reference folder, so its one cell is counted and left alone while
        // the others are reset. Each unit has its own file, so a reset to the file leaves none
        // unmatched.
        QCOMPARE(unmatched, step == 4 ? 1 : 0);
        break;
    }
    }
    const Records after = records();
    // Without this, a step that did nothing would pass the undo and redo checks below.
    QVERIFY(after != before);
    QCOMPARE(model->history().count(), steps + 1); // one step, however many cells

    model->history().undo();
    QVERIFY(records() == before);
    model->history().redo();
    QVERIFY(records() == after);
    // This undo takes back the step itself; the loop then takes back the three edits made at the
    // start.
    model->history().undo();
    for (int i = 0; i < 3; ++i)
        model->history().undo();
    QCOMPARE(model->changedCells(), 0); // back to what the files hold
}

void TestBalancePass::aBulkChangeIsRefusedWholeWithEachUnitNamed()
{
    // At the field's maximum, so any increase is too much for c while a and b still have room.
    writeFile(mod + "/c.wsa", unitWith(65535));
    model->refresh();
    const Records before = records();
    // 65535 × 1.1 is 72088.5, and the refusal names the rounded 72089. plan() only works the
    // values out; the records stay as they are until apply().
    UnitTableModel::Plan plan = model->plan(column(CostColumn, FieldChange::Multiply, "110%"));
    QCOMPARE(plan.refusals.size(), 1);
    QCOMPARE(plan.refusals[0].row, 2);
    QCOMPARE(plan.refusals[0].sentence,
             QStringLiteral("\"Cost\" cannot become 72089 (65535 × 110%); it takes a whole number "
                            "from 0 to 65535."));
    // The others are worked out, 104.5 rounded to 105, but none is made.
    QCOMPARE(plan.cells.size(), 2);
    QCOMPARE(plan.cells[0].before, QStringLiteral("95"));
    QCOMPARE(plan.cells[0].after, QStringLiteral("105"));
    QCOMPARE(plan.cells[1].after, QStringLiteral("330"));
    // One refusal is enough for apply() to turn down the whole plan, including the two cells that
    // could be changed, and no undo step is left behind.
    QVERIFY(!model->apply(plan, "x"));
    QVERIFY(records() == before);
    QCOMPARE(model->history().count(), 0);

    // Below zero and the byte field's 255.
    plan = model->plan(column(CostColumn, FieldChange::Subtract, "96"));
    QCOMPARE(plan.refusals.size(), 1);
    QCOMPARE(plan.refusals[0].sentence,
             QStringLiteral("\"Cost\" cannot become -1 (95 - 96); it takes a whole number from 0 "
                            "to 65535."));
    // Adding 255 to a byte field goes past its limit for any value but 0, so this relies on the
    // sample holding more than 0 in that column.
    plan = model->plan({{0, 9, FieldChange::Add, "255"}});
    QCOMPARE(plan.refusals.size(), 1);
    QVERIFY2(plan.refusals[0].sentence.endsWith("it takes a whole number from 0 to 255."),
             qPrintable(plan.refusals[0].sentence));

    // The file names and nothing else are passed over.
    plan = model->plan({{0, File, FieldChange::Set, "x"}, {0, CostColumn, FieldChange::Set, "7"}});
    QCOMPARE(plan.skipped, 1);
    QCOMPARE(plan.cells.size(), 1);
}

void TestBalancePass::theCleanStateIsTheLastWrite()
{
    // Opening a folder is not an edit, so the history starts clean.
    QVERIFY(model->history().isClean());
    QVERIFY(model->setData(cell(1, CostColumn), "333"));
    QVERIFY(!model->history().isClean());
    model->write();
    QVERIFY(model->history().isClean());
    QCOMPARE(model->changedCells(), 0);
    // Read back from disk, so the model's own idea of what it wrote is not taken on trust.
    QCOMPARE(wordIn(readFile(mod + "/b.wsa"), Offset::Cost), 333);

    // Undone after the write: a change again, against what the file now holds.
    model->history().undo();
    QVERIFY(!model->history().isClean());
    QCOMPARE(cell(1, CostColumn).data().toString(), QStringLiteral("300"));
    QCOMPARE(model->changedCells(), 1);
    // The tooltip measures against the 333 just written, not the 300 that was there when the
    // folder was opened.
    QCOMPARE(cell(1, CostColumn).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Changed; the file holds 333."));
    QCOMPARE(model->changedOnDisk(), QStringList()); // the write is no change by another program
    // Clean is a place in the history, not a flag that an edit clears for good: undo moved away
    // from the written state and redo comes back to it.
    model->history().redo();
    QVERIFY(model->history().isClean());
    QCOMPARE(model->changedCells(), 0);
}

void TestBalancePass::theReferenceIsComparedWithAndNeverWritten()
{
    // The time and the bytes are both taken before comparing starts. The time would show a rewrite
    // with identical contents, which the bytes alone would not.
    const qint64 stamp = modifiedNs(game + "/b.wsa");
    const QByteArray gameBytes = readFile(game + "/b.wsa");
    model->compareWith(game);
    QCOMPARE(model->unitsWithReference(), 2);
    QVERIFY(model->equalsReference(0));
    QVERIFY(!model->equalsReference(1));
    QVERIFY(!model->equalsReference(2)); // none to be equal to

    const QModelIndex cost = cell(1, CostColumn);
    // 300 - 250 = 50, and 50 / 250 = 20 %: the percentage is of the reference, not of the unit's
    // own value.
    QCOMPARE(cost.data(Qt::ToolTipRole).toString(), QStringLiteral("reference 250; +50, +20 %"));
    QCOMPARE(cost.data(Qt::AccessibleDescriptionRole).toString(),
             QStringLiteral("reference 250; +50, +20 %"));
    QCOMPARE(cost.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 170, 0, 96));
    // Both files have an Attack of 25, so the cell is not marked; the colour is for cells that
    // differ.
    QVERIFY(!cell(1, AttackColumn).data(Qt::BackgroundRole).isValid());
    QCOMPARE(cell(2, File).data(Qt::ToolTipRole).toString(),
             QStringLiteral("No reference: the reference folder has no \"c.wsa\"."));

    // 220 - 250 = -30, which is -12 % of 250. The tooltip gives the file's value and the reference
    // separately, since here they are different numbers.
    QVERIFY(model->setData(cost, "220"));
    QCOMPARE(cost.data(Qt::ToolTipRole).toString(),
             QStringLiteral("Changed; the file holds 300; reference 250; -30, -12 %"));
    // An entry of a list is shown by its name and without a difference, as the numbers behind the
    // names measure nothing.
    QVERIFY(model->setData(cell(1, MovementColumn), "Winged"));
    QCOMPARE(cell(1, MovementColumn).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Changed; the file holds Wheeled; reference Wheeled"));

    qsizetype unmatched = 0;
    QVERIFY(model->apply(model->planReset({cost, cell(2, CostColumn)},
                                          UnitTableModel::ResetTo::Reference,
                                          &unmatched),
                         "reset"));
    // An unmatched cell is not a refusal: the plan still applies, b goes back to 250 and c keeps
    // its 1200.
    QCOMPARE(unmatched, 1);
    QCOMPARE(cost.data().toString(), QStringLiteral("250"));
    QCOMPARE(cell(2, CostColumn).data().toString(), QStringLiteral("1200"));

    model->write();
    QCOMPARE(wordIn(readFile(mod + "/b.wsa"), Offset::Cost), 250);
    // Only Cost was reset, so the edit to Winged is still there and is written as 4.
    QCOMPARE(wordIn(readFile(mod + "/b.wsa"), Offset::MovementType), 4);
    QCOMPARE(readFile(game + "/b.wsa"), gameBytes);
    QCOMPARE(modifiedNs(game + "/b.wsa"), stamp);
    // Hidden entries are listed too, so that a staged copy left in the reference folder would
    // show.
    QCOMPARE(QDir(game).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"a.wsa", "b.wsa"}));

    model->stopComparing();
    // The edits are written and there is no reference any more, so the tooltip has nothing left to
    // say.
    QVERIFY(!cost.data(Qt::ToolTipRole).isValid());
    QVERIFY(!model->hasReference(1));
}

void TestBalancePass::resetToFileReadsAChangedFileAgainAndKeepsTheOtherEdits()
{
    // Two edits in the same unit, of which only Cost is reset below; Attack shows whether the
    // reset keeps to the cells it was given.
    QVERIFY(model->setData(cell(1, CostColumn), "444"));
    QVERIFY(model->setData(cell(1, AttackColumn), "55"));
    // Another program gives b a new Speed.
    QByteArray changed = unitWith(300, 3);
    putWord(changed, Offset::Speed, 77);
    writeFile(mod + "/b.wsa", changed);

    // Comes before planReset, so that the reset works from the file as it now is rather than from
    // the bytes read when the folder was opened.
    model->rereadChangedOnDisk({cell(1, CostColumn)});
    QVERIFY(model->apply(model->planReset({cell(1, CostColumn)}, UnitTableModel::ResetTo::File),
                         "reset"));
    QCOMPARE(cell(1, CostColumn).data().toString(), QStringLiteral("300"));
    QCOMPARE(cell(1, AttackColumn).data().toString(), QStringLiteral("55"));
    // Speed was neither edited nor reset; its new value comes from rereading the file.
    QCOMPARE(cell(1, SpeedColumn).data().toString(), QStringLiteral("77"));
    QVERIFY(model->diskNote(1).startsWith("Reloaded: changed on disk at "));
    QCOMPARE(model->changedOnDisk(), QStringList());

    // Undone: the edit is back, on the file as it is now.
    model->history().undo();
    QCOMPARE(cell(1, CostColumn).data().toString(), QStringLiteral("444"));
    QCOMPARE(cell(1, SpeedColumn).data().toString(), QStringLiteral("77"));
    // The file ends with both sides' work: the edits 444 and 55 from the table and the Speed of 77
    // from the other program.
    model->write();
    const QByteArray written = readFile(mod + "/b.wsa");
    QCOMPARE(wordIn(written, Offset::Cost), 444);
    QCOMPARE(wordIn(written, Offset::Attack), 55);
    QCOMPARE(wordIn(written, Offset::Speed), 77);
}

void TestBalancePass::aCopyIsWhatExportWrites()
{
    // Typed in the opposite order to the one expected below: names come out in the field's own
    // order, not as entered.
    QVERIFY(model->setData(cell(0, 15), "Windtrap;Palace"));
    // The rows come out in the order asked for, c before a, and not in the model's order. The file
    // column gives the full path, and each line, the last included, ends with a carriage return
    // and line feed.
    QCOMPARE(TabText(*model, {2, 0}, {File, CostColumn, MovementColumn, 15}, true),
             QByteArray("file\tCost\tMovement Type\tPrerequisites\r\n") + QFile::encodeName(mod)
                 + "/c.wsa\t1200\tTracked\tLight Factory;Windtrap\r\n" + QFile::encodeName(mod)
                 + "/a.wsa\t95\tFoot\tPalace;Windtrap\r\n");
    QCOMPARE(TabText(*model, {1}, {CostColumn}, false), QByteArray("300\r\n"));
}

void TestBalancePass::sortingComparesNumbersAsNumbersAndEntriesInListOrder()
{
    // As text these costs would sort as 10000, 1200, 300, 95, the exact reverse of their order as
    // numbers, so a text comparison cannot pass by luck.
    writeFile(mod + "/d.wsa", unitWith(10000, 5));
    model->refresh();
    UnitFilterModel rows(*model);
    // Reads the names through the filter model, so the list shows the order a view would have.
    const auto names = [&] {
        QStringList shown;
        for (int row = 0; row < rows.rowCount(); ++row)
            shown << rows.index(row, File).data(UnitTableModel::SortRole).toString();
        return shown;
    };
    rows.sort(CostColumn, Qt::AscendingOrder); // 95, 300, 1200, 10000: not as text
    QCOMPARE(names(), QStringList({"a.wsa", "b.wsa", "c.wsa", "d.wsa"}));
    rows.sort(CostColumn, Qt::DescendingOrder);
    QCOMPARE(names(), QStringList({"d.wsa", "c.wsa", "b.wsa", "a.wsa"}));
    // Foot, Tracked, Wheeled, Slither: the list's order, not the alphabet's.
    rows.sort(MovementColumn, Qt::AscendingOrder);
    // By the alphabet Slither would come second and put d.wsa after a.wsa.
    QCOMPARE(names(), QStringList({"a.wsa", "c.wsa", "b.wsa", "d.wsa"}));
    // An edit moves its row.
    QVERIFY(model->setData(cell(0, MovementColumn), "Winged"));
    // Winged is 4, between Wheeled, 3, and Slither, 5. There is no new call to sort(): the edit
    // alone has to move the row.
    QCOMPARE(names(), QStringList({"c.wsa", "b.wsa", "a.wsa", "d.wsa"}));
    // Column -1 turns sorting off and brings back the order of the model beneath.
    rows.sort(-1);
    QCOMPARE(names(), QStringList({"a.wsa", "b.wsa", "c.wsa", "d.wsa"}));
}

void TestBalancePass::aFilterHidesRowsButNotFromAWrite()
{
    model->compareWith(game);
    UnitFilterModel rows(*model);
    // Part of a name is enough and case does not count, so this finds a.wsa alone.
    rows.setNameFilter("A.W");
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(rows.hiddenRows(), 2);
    rows.setNameFilter(QString());
    rows.setDifferencesOnly(true); // a equals its reference; c has none
    QCOMPARE(rows.rowCount(), 2);
    rows.setDifferencesOnly(false);

    rows.setChangedOnly(true);
    QCOMPARE(rows.rowCount(), 0);
    // The edit has to bring its row into view by itself, as the filter is not set again.
    QVERIFY(model->setData(cell(2, CostColumn), "1250"));
    QCOMPARE(rows.rowCount(), 1);
    rows.setChangedOnly(false);
    QVERIFY(model->setData(cell(1, CostColumn), "260"));
    rows.setNameFilter("a.wsa"); // both changed rows hidden
    QCOMPARE(rows.rowCount(), 1);
    // The write goes to the table's model and not to the filter, so b and c are saved although
    // neither row is shown.
    model->write();
    QCOMPARE(wordIn(readFile(mod + "/b.wsa"), Offset::Cost), 260);
    QCOMPARE(wordIn(readFile(mod + "/c.wsa"), Offset::Cost), 1250);
}

void TestBalancePass::aReferenceAnOrdinaryUserCannotReadIsSaid()
{
    // As uid 65534: a reference folder that user may not list, and one whose file it may not
    // read.
    QVERIFY(QFile::setPermissions(dir->path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                      | QFileDevice::ExeOther));
    // The other user needs to list and enter these folders, so that the failures seen are only the
    // two set up below.
    for (const QString &folder : {mod, game})
        QVERIFY(QFile::setPermissions(folder,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther));
    const QString closed = dir->filePath("closed");
    QVERIFY(QDir().mkpath(closed));
    QVERIFY(QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QVERIFY(QFile::setPermissions(game + "/b.wsa", QFileDevice::WriteOwner));
    const QString report = runInChild(true, 022, [&] {
        UnitTableModel units;
        units.openFolder(mod);
        QStringList said;
        try {
            units.compareWith(closed);
            // Reached only if the closed folder is accepted; the word would then be in the report
            // and fail the comparison.
            said << "compared";
        } catch (const RecordError &error) {
            said << error.message();
        }
        // Unlike a folder that cannot be listed, one unreadable file does not stop the comparison:
        // a still has its reference, which makes the count 1, and b's failure is reported both in
        // the list and in its row's tooltip.
        units.compareWith(game);
        said << QString::number(units.unitsWithReference()) << units.referenceProblems()
             << units.index(1, File).data(Qt::ToolTipRole).toString();
        return said.join('\n');
    });
    if (!runningAsRoot())
        QSKIP("Without root there is no other user to be, and the owner reads its own folders.");
    QCOMPARE(report,
             QStringLiteral("Cannot compare with \"%1\": it is not a folder that can be read.\n"
                            "1\n"
                            "Cannot open \"%2/b.wsa\": Permission denied.\n"
                            "No reference: Cannot open \"%2/b.wsa\": Permission denied.")
                 .arg(closed, game));
}

// The test class is declared in this source file and not in a header, so the code that moc
// generates for it has to be included here, after the class.
QTEST_MAIN(TestBalancePass)
#include "tst_balancepass.moc"
