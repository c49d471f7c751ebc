// Zarn Unit Table's window, driven as a person drives it: keys on the real view, the cell
// editor's refusal, the marks by their pixels, what a screen reader hears, Write and the
// question on closing.

#include "batch/Csv.h"
#include "support/DesignOffsets.h"
#include "support/PrivateSettings.h"
#include "support/TestFiles.h"
#include "table/FrozenTableView.h"
#include "table/TableMain.h"
#include "table/TableWindow.h"
#include "table/UnitFilterModel.h"
#include "table/UnitTableModel.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <unistd.h>

namespace {

QByteArray sample()
{
    return readFile(QStringLiteral(ZARN_SOURCE_DIR "/examples/sample.wsa"));
}

// These are the model's own column numbers, with the file name as column 0. They hold for units()
// and shownRows() alike, and do not change when a column is hidden or moved in the header.
constexpr int CostColumn = 1;
constexpr int AttackColumn = 2;
constexpr int CommandColumn = 12;
constexpr int PrerequisitesColumn = 15;
constexpr int IconColumn = 16;

// The Cost is stored high byte first: 300 is 0x012C, so the bytes 0x01 and 0x2C give 1 << 8 |
// 0x2C. It reads the disk and not the table, so a test can tell what was really written.
int costIn(const QString &path)
{
    const QByteArray bytes = readFile(path);
    return quint8(bytes[Offset::Cost]) << 8 | quint8(bytes[Offset::Cost + 1]);
}

} // namespace

// A test starts with two identical units, quad.wsa in row 0 and trike.wsa in row 1, both with Cost
// 300. The fields at the end stand in for the person: the prompts set in init() record what was
// asked and give the answers held there. init() resets neither answer nor writeOver, so a test
// that depends on one of them sets it first.
class TestTableWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void theCommandLineAnswersWithoutADisplay_data();
    void theCommandLineAnswersWithoutADisplay();
    void anEmptyWindowOpensAFolderWithCtrlO();
    void openNamesTheCopiesCutOffSavesLeftInOneBox();
    void theKeysMoveAsInASpreadsheet();
    void typingOnACellReplacesItsValueAndMarksIt();
    void aTextItsFieldRefusesKeepsTheEditorOpenAndRed();
    void writeTakesTheCellBeingEditedFirst_data();
    void writeTakesTheCellBeingEditedFirst();
    void aListCellDropsDownItsEntriesAndKeepsAnUnnamedValue();
    void thePrerequisitesAreAChecklist();
    void theIconCellShowsItsPictureAndPicksFromTheGrid();
    void theFileNamesStayInViewScrollingSideways();
    void aScreenReaderHearsColumnFileAndValue();
    void numbersStandRightAndCaptionsWrap();
    void columnsAreChosenMovedAndKeptByName();
    void sidewaysNoColumnStandsHalfUnderTheFileNames();
    void theCellsAreWhatExportWrites();
    void closingWithChangesAsks();
    void aFileChangedWhileTheQuestionIsOpenIsAskedAgain();
    void oneFileIsOneRowUnderAnyName();
    void theWatchedFolderReloadsAndKeepsEdits();
    void theQuestionNamesEveryFileChangedOnDisk_data();
    void theQuestionNamesEveryFileChangedOnDisk();
    void writeAsksBeforeWritingOverChangesOnDisk_data();
    void writeAsksBeforeWritingOverChangesOnDisk();
    void ctrlReturnSetsEverySelectedCellAndCtrlZUndoesIt();
    void pasteIsCheckedWholeAndIsOneStep();
    void aPastedValueKeepsTheRuleOfATypedOne_data();
    void aPastedValueKeepsTheRuleOfATypedOne();
    void adjustShowsEveryCellBeforeAndRefusesWhatAFieldCannotTake();
    void aFilterHidesRowsAndWriteStillWritesThem();
    void headerClicksSortAndTheThirdReturnsToTheFolderOrder();
    void theComparisonIsSeenHeardAndReset();
    void theReadmesBalancePassWorks();
    void anOpenDialogKeepsItsCellsWhenANewFileComes();

private:
    QLabel *status(const char *name) const { return window->findChild<QLabel *>(name); }
    QLineEdit *openEditor() const
    {
        // The filter box is a QLineEdit too, so having the focus is not enough: a cell's editor is
        // the one whose parent is the view's viewport. The result is nullptr when no such editor
        // has the focus.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return editor && editor->parentWidget() == window->view()->viewport() ? editor : nullptr;
    }
    // Types as a person does: each key to whatever has the focus then.
    static void type(const QString &text)
    {
        // The focus is looked up again for each character, because the first key opens the cell's
        // editor and the rest must go to it. A character outside Latin-1 cannot be sent this way.
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    // A whole column alone selected, as a click on its caption selects it. The view's own
    // selectColumn() reads the keyboard's modifiers, which QTest leaves held after a shortcut.
    void selectColumn(int column) const
    {
        // This covers the rows shown, so rows hidden by a filter are left out. It needs at least
        // one row, and the current cell stays where it was.
        window->view()->selectionModel()->select(
            QItemSelection(window->shownRows().index(0, column),
                           window->shownRows().index(window->shownRows().rowCount() - 1, column)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Columns);
    }
    // The cell current and alone selected, whatever modifier keys an earlier test left held.
    void goTo(int row, int column) const
    {
        window->view()->selectionModel()->setCurrentIndex(window->shownRows().index(row, column),
                                                          QItemSelectionModel::ClearAndSelect);
    }

    // Declared before the window, so that the window is destroyed first should both still be there
    // at the end.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TableWindow> window;
    // The messages that the window would show in a box. Tests that go through several refusals
    // clear it between them.
    QStringList failures;
    // One entry for each time Write asks about files changed on disk, with the names it gave.
    QList<QStringList> diskQuestions;
    // The answer to that question: true writes over the other program's bytes.
    bool writeOver = false;
    // How often the window asked about unwritten changes; a close that needs no question leaves it
    // as it was.
    int questions = 0;
    TableWindow::ChangesAnswer answer = TableWindow::ChangesAnswer::Cancel;
};

void TestTableWindow::init()
{
    // The column layout a window keeps goes to a settings folder of the tests', fresh each time.
    UsePrivateSettings();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    for (const char *name : {"trike.wsa", "quad.wsa"})
        writeFile(dir->filePath(name), sample());
    window = std::make_unique<TableWindow>();
    failures.clear();
    questions = 0;
    window->prompts.showFailure = [this](const QString &message) {
        failures << message;
    };
    diskQuestions.clear();
    window->prompts.askWriteOver = [this](const QStringList &names) {
        diskQuestions << names;
        return writeOver;
    };
    window->prompts.askAboutChanges = [this] {
        ++questions;
        return answer;
    };
    QVERIFY(window->showFolder(dir->path()));
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window->view()->setFocus();
}

void TestTableWindow::cleanup()
{
    // Should the window ask about changes as it goes, Discard lets it go and leaves the edits of
    // the test off the disk.
    answer = TableWindow::ChangesAnswer::Discard;
    window.reset();
}

void TestTableWindow::theCommandLineAnswersWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::newRow("help") << QStringList{"--help"} << 0;
    QTest::newRow("version") << QStringList{"--version"} << 0;
    // A mistake in the arguments ends with 2, which sets it apart from a request that was
    // answered, with 0.
    QTest::newRow("an unknown option") << QStringList{"--frobnicate"} << 2;
    QTest::newRow("a folder and a file") << QStringList{"/tmp", "trike.wsa"} << 2;
}

void TestTableWindow::theCommandLineAnswersWithoutADisplay()
{
    // What ships: TableMain, as main() calls it; these return before any window.
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    // These byte arrays own the characters that argv points into, so the list is completed before
    // the first pointer is taken; growing it later could leave the pointers dangling.
    std::vector<QByteArray> bytes{"ZarnUnitTable"};
    for (const QString &argument : arguments)
        bytes.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : bytes)
        argv.push_back(argument.data());
    // C and C++ promise a null pointer after the last argument. It is not counted: with "--help"
    // the count passed is 2 and argv has three entries.
    argv.push_back(nullptr);
    QCOMPARE(TableMain(int(bytes.size()), argv.data()), status);
}

void TestTableWindow::anEmptyWindowOpensAFolderWithCtrlO()
{
    // A second window beside the one from init(). It has prompts of its own, so the answer set
    // here does not reach the other.
    TableWindow empty;
    QString asked;
    empty.prompts.askFolder = [&] {
        asked = "asked";
        return dir->path();
    };
    empty.show();
    empty.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&empty));
    QCOMPARE(empty.units().rowCount(), 0);
    QCOMPARE(empty.findChild<QLabel *>("ShownStatus")->text(), QStringLiteral("0 units shown"));
    QCOMPARE(empty.windowTitle(), QStringLiteral("Zarn Unit Table[*]"));
    // The actions are held against the platform's standard keys, while the key pressed below is
    // plain Ctrl+O.
    QCOMPARE(empty.openFolderAction->shortcut(), QKeySequence(QKeySequence::Open));
    QCOMPARE(empty.writeAction->shortcut(), QKeySequence(QKeySequence::Save));
    QTest::keyClick(&empty, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(asked, QStringLiteral("asked"));
    // The one key press asked for a folder and showed it: the two units come from the folder that
    // init() filled.
    QCOMPARE(empty.units().rowCount(), 2);
    QCOMPARE(empty.findChild<QLabel *>("ShownStatus")->text(), QStringLiteral("2 units shown"));
}

void TestTableWindow::openNamesTheCopiesCutOffSavesLeftInOneBox()
{
    // Sixty units, each with the complete copy and the unfinished one that a kill left.
    QTemporaryDir army;
    QVERIFY(army.isValid());
    for (int n = 0; n < 60; ++n) {
        // The number is padded to two digits, u00 to u59, so that the order of the names is the
        // order of the numbers and u00 is named first.
        const QString name = QStringLiteral("u%1.wsa").arg(n, 2, 10, QLatin1Char('0'));
        writeFile(army.filePath(name), sample());
        // The leading dot makes both leftovers hidden files. The first holds a whole unit, the
        // second just three bytes.
        writeFile(army.filePath("." + name + ".zarn-save-ab12cd"), sample());
        writeFile(army.filePath("." + name + ".zarn-partial-ab12cd"), QByteArray("cut"));
    }
    TableWindow fresh; // its own boxes
    QString shown;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The box is modal and showFolder() does not return until it is closed. The timer is therefore
    // set beforehand: it fires in the box's own event loop, notes the text and icon, and accepts
    // it.
    QTimer::singleShot(0, &fresh, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        shown = box->text();
        icon = box->icon();
        box->accept();
    });
    QVERIFY(fresh.showFolder(army.path()));
    const QStringList lines = shown.split('\n');
    // Fifty copies are named, one a line, and the last line counts the rest: 60 - 50 = 10.
    QCOMPARE(lines.size(), 51);
    QCOMPARE(lines.first(),
             "\"" + army.filePath(".u00.wsa.zarn-save-ab12cd")
                 + "\" is a copy that a save cut off before it finished left beside \""
                 + army.filePath("u00.wsa")
                 + "\"; the unit file is whole, and the copy may be deleted.");
    QCOMPARE(lines.last(), QStringLiteral("...and 10 more."));
    QCOMPARE(icon, QMessageBox::Information);
    const QStringList left = QDir(army.path()).entryList(QDir::Files | QDir::Hidden);
    // Opening the folder has deleted the unfinished copies. The listing asks for hidden files, or
    // the dotted names would be missing and this check would pass without showing anything.
    QCOMPARE(left.filter(".zarn-partial-").size(), 0);
    QCOMPARE(left.filter(".zarn-save-").size(), 60); // the newer bytes of a unit are kept
}

void TestTableWindow::theKeysMoveAsInASpreadsheet()
{
    goTo(0, CostColumn);
    // The row and column of the current cell, read afresh at each call.
    const auto at = [this] {
        const QModelIndex current = window->view()->currentIndex();
        return qMakePair(current.row(), current.column());
    };
    QTest::keyClick(window->view(), Qt::Key_Tab);
    // Tab goes one column to the right in the same row and Down one row down in the same column,
    // so the cell is now in row 1, column 2.
    QCOMPARE(at(), qMakePair(0, CostColumn + 1));
    QTest::keyClick(window->view(), Qt::Key_Down);
    QCOMPARE(at(), qMakePair(1, CostColumn + 1));
    QTest::keyClick(window->view(), Qt::Key_End);
    // End goes to the last column of the row and not to the last row of the table; Home goes back
    // to the file name.
    QCOMPARE(at().second, IconColumn);
    QTest::keyClick(window->view(), Qt::Key_Home);
    QCOMPARE(at().second, 0);
    QTest::keyClick(window->view(), Qt::Key_PageUp);
    // From row 1 a page up reaches the top and stops there.
    QCOMPARE(at().first, 0);
}

void TestTableWindow::typingOnACellReplacesItsValueAndMarksIt()
{
    QCOMPARE(status("ShownStatus")->text(), QStringLiteral("2 units shown"));
    QCOMPARE(window->units().path(0), dir->filePath("quad.wsa"));
    // The cell's own colours, with the selection elsewhere.
    goTo(0, 0);
    const QRect cell = window->view()->visualRect(window->shownRows().index(1, CostColumn));
    // The pixel is three in from the right and three down, a corner that the digits, drawn at mid
    // height, leave free. It shows the cell's background.
    const QColor before
        = window->view()->viewport()->grab(cell).toImage().pixelColor(cell.width() - 3, 3);

    goTo(1, CostColumn); // trike.wsa
    // The first 3 opens the editor with the old 300 gone; the other two keys go to the editor.
    type("333");
    QVERIFY(openEditor());
    QCOMPARE(openEditor()->text(), QStringLiteral("333")); // the key replaced the value
    QTest::keyClick(openEditor(), Qt::Key_Return);
    // The view may destroy a closed editor later, from the event loop, so its end is waited for.
    QTRY_VERIFY(!openEditor());

    QCOMPARE(window->units().index(1, CostColumn).data().toString(), QStringLiteral("333"));
    QCOMPARE(status("ChangeStatus")->text(), QStringLiteral("1 changed cell in 1 file"));
    QVERIFY(window->isWindowModified());
    // The tint shows: the cell's background is no longer what it was.
    goTo(0, 0);
    // The same pixel of the same cell as before, again with the selection in the other row, so the
    // selection's colour cannot account for the difference.
    const QColor after
        = window->view()->viewport()->grab(cell).toImage().pixelColor(cell.width() - 3, 3);
    QVERIFY2(after != before, qPrintable(after.name() + " " + before.name()));
}

void TestTableWindow::aTextItsFieldRefusesKeepsTheEditorOpenAndRed()
{
    goTo(0, CostColumn);
    // F2 opens the editor on the value that is there, unlike typing, which replaces it. The text
    // is therefore selected before the new digits.
    QTest::keyClick(window->view(), Qt::Key_F2);
    QLineEdit *editor = openEditor();
    QVERIFY(editor);
    editor->selectAll();
    // 70000 consists of digits, so the keys are accepted, but it is above 65535; the refusal comes
    // when Return tries to take it.
    QTest::keyClicks(editor, "70000");
    QTest::keyClick(editor, Qt::Key_Return);
    // The same object as before, and not a new editor opened in its place: the text typed so far
    // is still there to be corrected.
    QCOMPARE(openEditor(), editor); // still open
    const QString sentence = "\"Cost\" must be a whole number from 0 to 65535, not \"70000\".";
    QCOMPARE(editor->toolTip(), sentence);
    // The sentence shown in the tooltip is also given to screen readers, as the red colour says
    // nothing to them.
    QCOMPARE(editor->accessibleDescription(), sentence);
    const QColor base
        = editor->grab().toImage().pixelColor(editor->width() - 2, editor->height() / 2);
    // A margin of 40 tells a red background from the small differences that a grey or white one
    // may have.
    QVERIFY2(base.red() > base.green() + 40, qPrintable(base.name()));
    // Letters are not taken at all.
    QTest::keyClicks(editor, "x");
    QCOMPARE(editor->text(), QStringLiteral("70000"));

    // Escape is the way out of a refused text: the editor closes and the cell keeps its 300.
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!openEditor());
    QCOMPARE(window->units().index(0, CostColumn).data().toString(), QStringLiteral("300"));
    QCOMPARE(window->units().changedCells(), 0);
}

void TestTableWindow::writeTakesTheCellBeingEditedFirst_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("failure"); // empty: written
    QTest::newRow("a right text") << "444"
                                  << "";
    // 99999 has five digits like the largest value, 65535, but lies above it, so the refusal comes
    // when the text is taken and not while it is typed.
    QTest::newRow("a wrong one")
        << "99999"
        << "\"Cost\" must be a whole number from 0 to 65535, not \"99999\".";
}

void TestTableWindow::writeTakesTheCellBeingEditedFirst()
{
    QFETCH(QString, typed);
    QFETCH(QString, failure);
    goTo(1, CostColumn);
    type(typed);
    QVERIFY(openEditor());
    // The key goes to the open editor and not to the window, as it does when a person saves in the
    // middle of typing. Write has to take the text from the editor before it looks for changes, or
    // 444 would be left out.
    QTest::keyClick(openEditor(), Qt::Key_S, Qt::ControlModifier); // Write, by its key
    if (failure.isEmpty()) {
        QCOMPARE(failures, QStringList());
        QCOMPARE(costIn(dir->filePath("trike.wsa")), typed.toInt());
        // The time is matched by its form, since its digits differ from run to run.
        QVERIFY(QRegularExpression("^Written at \\d\\d:\\d\\d:\\d\\d$")
                    .match(status("ChangeStatus")->text())
                    .hasMatch());
        QVERIFY(!window->isWindowModified());
        // A changed cell has a font of its own as a mark; once it is written the role gives
        // nothing.
        QVERIFY(!window->units().index(1, CostColumn).data(Qt::FontRole).isValid());
    } else {
        QCOMPARE(failures, QStringList{failure});
        // A wrong text stops the whole Write, so the file keeps its 300.
        QCOMPARE(costIn(dir->filePath("trike.wsa")), 300);
        QVERIFY(openEditor()); // still there to mend
    }
    // In both cases the other unit, which was not edited, must be as it was.
    QCOMPARE(costIn(dir->filePath("quad.wsa")), 300);
}

void TestTableWindow::aListCellDropsDownItsEntriesAndKeepsAnUnnamedValue()
{
    // trike.wsa's command is a word that no entry names.
    QByteArray unnamed = sample();
    // 200 is a value that the list has no name for; the cell shows it as "value 200".
    putWord(unnamed, Offset::DefaultAiCommand, 200);
    writeFile(dir->filePath("trike.wsa"), unnamed);
    // The folder is shown again so that the table reads the changed file now, without waiting for
    // the watcher.
    QVERIFY(window->showFolder(dir->path()));

    goTo(1, CommandColumn);
    QCOMPARE(window->units().index(1, CommandColumn).data().toString(),
             QStringLiteral("value 200"));
    QTest::keyClick(window->view(), Qt::Key_F2);
    auto *list = qobject_cast<QComboBox *>(QApplication::focusWidget());
    QVERIFY(list);
    QCOMPARE(list->maxVisibleItems(), 8);
    // The unnamed value stands in the list as an entry of its own while the cell is edited.
    // Without it the list would open on some named entry, and Return would store that.
    QCOMPARE(list->currentText(), QStringLiteral("value 200"));
    QCOMPARE(list->accessibleName(), QStringLiteral("Default AI command of trike.wsa"));
    list->showPopup(); // opened and closed, nothing chosen
    list->hidePopup();
    QTest::keyClick(list, Qt::Key_Return);
    // The list is looked for below the view, where cell editors live. It must be gone before the
    // cell is judged, as closing it is what hands over the value.
    QTRY_VERIFY(!window->view()->findChild<QComboBox *>());
    // Opening, closing and accepting the list without a choice counts as no change: 200 is still
    // 200.
    QCOMPARE(window->units().changedCells(), 0);

    // Another row: an entry chosen with the keyboard.
    goTo(0, CommandColumn);
    QCOMPARE(window->units().index(0, CommandColumn).data().toString(), QStringLiteral("Guard"));
    window->activateWindow(); // the popup took the activation with it
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window->view(), Qt::Key_F2);
    list = qobject_cast<QComboBox *>(QApplication::focusWidget());
    QVERIFY(list);
    // Down takes the entry after "Guard". Its name is read from the list, so the test does not
    // depend on the order of the entries beyond there being another one.
    QTest::keyClick(list, Qt::Key_Down);
    const QString chosen = list->currentText();
    QVERIFY(chosen != "Guard");
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_COMPARE(window->units().index(0, CommandColumn).data().toString(), chosen);
    QVERIFY(window->write());
    // The Write above stored quad's new command. Trike, whose unnamed value went through the
    // editor, is still the same byte for byte.
    QCOMPARE(readFile(dir->filePath("trike.wsa")), unnamed);
}

void TestTableWindow::thePrerequisitesAreAChecklist()
{
    goTo(1, PrerequisitesColumn);
    QTest::keyClick(window->view(), Qt::Key_F2);
    auto *checks = qobject_cast<QListWidget *>(QApplication::focusWidget());
    QVERIFY(checks);
    QCOMPARE(checks->count(), 19);
    QCOMPARE(checks->item(0)->text(), QStringLiteral("Concrete"));
    QCOMPARE(checks->item(18)->text(), QStringLiteral("Outpost"));
    // The checklist opens with what the unit already requires, in the list's own order from
    // "Concrete" at 0 to "Outpost" at 18.
    QCOMPARE(checks->item(3)->checkState(), Qt::Checked); // Light Factory
    QCOMPARE(checks->item(9)->checkState(), Qt::Checked); // Windtrap
    QCOMPARE(checks->accessibleName(), QStringLiteral("Prerequisites of trike.wsa"));
    // Space checks the current name, Down moves on, Return takes the list.
    QTest::keyClick(checks, Qt::Key_Space); // Concrete
    // Two steps down from item 0 lead to item 2, "Palace"; the item between is passed over
    // unchecked.
    QTest::keyClick(checks, Qt::Key_Down);
    QTest::keyClick(checks, Qt::Key_Down);
    QTest::keyClick(checks, Qt::Key_Space); // Palace
    QTest::keyClick(checks, Qt::Key_Return);
    // The names come in the order of the list and not in the order of checking: items 0 and 2,
    // then the two that were there, 3 and 9.
    QTRY_COMPARE(window->units().index(1, PrerequisitesColumn).data().toString(),
                 QStringLiteral("Concrete, Palace, Light Factory, Windtrap"));
}

void TestTableWindow::theIconCellShowsItsPictureAndPicksFromTheGrid()
{
    // The picture shows in the cell: more than two colours where the text would be plain.
    goTo(0, 0);
    const QModelIndex icon = window->shownRows().index(1, IconColumn);
    // The icon column is the last one. A cell outside the viewport has no pixels to grab, so it is
    // scrolled into view first.
    window->view()->scrollTo(icon);
    const QRect cell = window->view()->visualRect(icon);
    const QImage shown = window->view()->viewport()->grab(cell).toImage();
    QSet<QRgb> colours;
    // The first 40 pixels across are enough to find the picture; a narrower cell is read to its
    // edge.
    for (int x = 0; x < std::min(40, shown.width()); ++x)
        for (int y = 0; y < shown.height(); ++y)
            colours.insert(shown.pixel(x, y));
    // Text on a plain background could give a few shades, so the bar is set at more than four
    // colours.
    QVERIFY2(colours.size() > 4, qPrintable(QString::number(colours.size())));

    // The grid the editor's picker shows too, at picture 21; four keys to picture 43, which
    // stores code 106, in the table's unit and in no record of the editor's.
    const QByteArray editorsRecord = distinctBytes(UnitRecordSize, 0x12);
    // The editor's record gets bytes that the test knows, so that a grid writing to it by mistake
    // shows in the comparison below.
    setRecordBytes(editorsRecord);
    goTo(1, IconColumn);
    QTest::keyClick(window->view(), Qt::Key_F2);
    QWidget *grid = QApplication::focusWidget();
    // The grid's class is checked by its name, through the meta-object, as the test does not
    // include its type.
    QVERIFY(grid && QByteArray(grid->metaObject()->className()) == "IconGrid");
    QCOMPARE(grid->accessibleName(), QStringLiteral("Icon of trike.wsa"));
    // Down adds a row of eight and Left takes one away: from 21 the five keys lead to 29, 37, 36,
    // 35 and 43.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Left, Qt::Key_Left, Qt::Key_Down})
        QTest::keyClick(grid, key);
    QTest::keyClick(grid, Qt::Key_Return);
    QTRY_COMPARE(icon.data().toString(), QStringLiteral("picture 43 (code 106)"));
    // The choice went to the table's unit alone; the record that the editor's picker works on
    // still has the bytes set above.
    QCOMPARE(recordBytes(), editorsRecord);

    // Escape leaves the icon as it was.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window->view(), Qt::Key_F2);
    grid = QApplication::focusWidget();
    QVERIFY(grid && QByteArray(grid->metaObject()->className()) == "IconGrid");
    // The grid's selection moves by one and is then given up with Escape, so picture 43 must
    // remain.
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Escape);
    QTRY_VERIFY(!window->view()->findChild<QWidget *>("IconGrid"));
    QCOMPARE(icon.data().toString(), QStringLiteral("picture 43 (code 106)"));
}

void TestTableWindow::theFileNamesStayInViewScrollingSideways()
{
    // The window is made too narrow for the 17 columns, so that reaching the last one has to
    // scroll sideways.
    window->resize(500, 300);
    goTo(0, IconColumn); // the last column, far to the right
    QTRY_VERIFY(window->view()->horizontalScrollBar()->value() > 0);
    // window->view() is used as a plain QTableView elsewhere; frozenColumn() belongs to the
    // derived class, hence the cast.
    auto *view = static_cast<FrozenTableView *>(window->view());
    QTableView *names = view->frozenColumn();
    QVERIFY(names->isVisible());
    // The file names are a second view laid over the first, starting where the real column 0
    // would: after the row numbers and the frame.
    QCOMPARE(names->x(), view->verticalHeader()->width() + view->frameWidth());
    // Row 1 is inside the overlay's own viewport, so the name can be read while the main view is
    // scrolled far to the right.
    QVERIFY(names->viewport()->rect().contains(names->visualRect(window->shownRows().index(1, 0))));
    QCOMPARE(names->model()->index(1, 0).data().toString(), QStringLiteral("trike.wsa"));
    // The overlay has the columns of the whole table and hides those that are not file names;
    // otherwise it would show Cost twice.
    QVERIFY(names->isColumnHidden(1));
    // The cell the keyboard is on is not under the names.
    QVERIFY(view->visualRect(view->currentIndex()).left() >= names->width());

    // Home to the names, then Right: the first field comes out from under them, as Left to it
    // would bring it.
    view->setFocus();
    // Going to column 0 need not scroll the main view back, since the names are in sight anyway.
    // The next step to the right can therefore land on a column that is still under them.
    QTest::keyClick(view, Qt::Key_Home);
    QCOMPARE(view->currentIndex().column(), 0);
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(view->currentIndex().column(), CostColumn);
    // A plain view would count a cell under the overlay as visible and not scroll. The left edge
    // has to be at or beyond the width of the names.
    QVERIFY2(view->visualRect(view->currentIndex()).left() >= names->width(),
             qPrintable(QString::number(view->visualRect(view->currentIndex()).left())));
    QTest::keyClick(view, Qt::Key_End);
    // The same from the other side: a step left from the last column must not end under the names
    // either.
    QTest::keyClick(view, Qt::Key_Left);
    QVERIFY(view->visualRect(view->currentIndex()).left() >= names->width());
}

void TestTableWindow::aScreenReaderHearsColumnFileAndValue()
{
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(window->view());
    QVERIFY(view && view->tableInterface());
    QAccessibleInterface *cell = view->tableInterface()->cellAt(1, CostColumn);
    QVERIFY(cell);
    // The spoken name joins column, file and value, so a cell makes sense without its
    // surroundings.
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("Cost of trike.wsa: 300"));
    QVERIFY(window->units().setData(window->units().index(1, CostColumn), "330"));
    // The cell is asked for again after the edit. Its name has the new value, and its description
    // says what the file still holds.
    cell = view->tableInterface()->cellAt(1, CostColumn);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("Cost of trike.wsa: 330"));
    QCOMPARE(cell->text(QAccessible::Description), QStringLiteral("Changed; the file holds 300."));
}

void TestTableWindow::numbersStandRightAndCaptionsWrap()
{
    // Where the dark pixels of a cell's text are: a number's stand nearer its right edge.
    goTo(0, 0);
    // Gives the blank pixels to the left and to the right of a cell's text. The two outermost
    // columns on each side are skipped, so that a grid line is not taken for text. In a cell
    // without dark pixels both numbers equal the width, and neither of the comparisons below would
    // pass.
    const auto gaps = [this](int column) {
        const QRect cell = window->view()->visualRect(window->shownRows().index(1, column));
        const QImage picture = window->view()->viewport()->grab(cell).toImage();
        int left = picture.width(), right = -1;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 2; x < picture.width() - 2; ++x) {
                if (qGray(picture.pixel(x, y)) < 100) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return qMakePair(left, picture.width() - 1 - right);
    };
    const auto cost = gaps(CostColumn);
    // Digits set to the right leave the smaller gap on the right.
    QVERIFY2(cost.second < cost.first,
             qPrintable(QStringLiteral("Cost's digits %1 px from the left, %2 from the right")
                            .arg(cost.first)
                            .arg(cost.second)));
    const int movement = 14;
    // Movement Type is far to the right and may be outside the viewport, where there would be
    // nothing to grab.
    window->view()->scrollTo(window->shownRows().index(1, movement));
    const auto wheels = gaps(movement); // an entry's name stands left
    QVERIFY2(wheels.first < wheels.second, "Movement Type's entry is not at the left");

    // A long caption on two lines, whole in its tooltip and to a screen reader.
    const int health = 3;
    // The line break is in the text of the caption itself; the tooltip has the same words with a
    // space.
    QCOMPARE(window->shownRows().headerData(health, Qt::Horizontal).toString(),
             QStringLiteral("Health\npoints"));
    QCOMPARE(window->shownRows().headerData(health, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QStringLiteral("Health points"));
    // The captions a screen reader reads, from the table's own header cells (asked of the table,
    // which keeps them; a cell's columnHeaderCells() makes ones that nobody frees).
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(window->view());
    QStringList heard;
    // The table's children include cells and header cells of both kinds, so the captions are
    // picked out by their role.
    for (int i = 0; i < view->childCount(); ++i) {
        if (QAccessibleInterface *child = view->child(i);
            child && child->role() == QAccessible::ColumnHeader)
            heard << child->text(QAccessible::Name);
    }
    QVERIFY2(heard.contains("Health points"), qPrintable(heard.join('|')));
    // A line break in a spoken caption would come from the wrapped text of the header; joined by
    // bars, the captions must have none.
    QVERIFY2(!heard.join('|').contains('\n'), qPrintable(heard.join('|')));

    // The prerequisites whole in the tooltip, a name a line.
    QCOMPARE(window->shownRows().index(0, PrerequisitesColumn).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Light Factory\nWindtrap"));
}

void TestTableWindow::columnsAreChosenMovedAndKeptByName()
{
    QTableView *view = window->view();
    QHeaderView *header = view->horizontalHeader();
    auto *menu = window->findChild<QMenu *>("ColumnsMenu");
    QVERIFY(menu);
    // The table has 17 columns, and the file names, which cannot be hidden, are left out.
    QCOMPARE(menu->actions().size(), 16); // every field, not the file names
    // The menu starts with column 1, so entry 2 is column 3.
    QCOMPARE(menu->actions().at(2)->text(), QStringLiteral("Health points"));
    // The number in the action's name is the model's column, not the place in the menu:
    // ShowColumn2 is entry 1.
    window->findChild<QAction *>("ShowColumn2")->trigger(); // Attack
    QVERIFY(view->isColumnHidden(AttackColumn));
    // Movement Type dragged beside Cost, and the file names dragged away come back first.
    const int movement = 14;
    // moveSection() takes places on the screen and not column numbers, so the column's present
    // place is asked for first. Place 2 is just right of Cost.
    header->moveSection(header->visualIndex(movement), 2);
    QCOMPARE(header->visualIndex(movement), 2);
    header->moveSection(0, 5);
    // The names must stay at place 0, because the frozen overlay covers the left edge and shows
    // column 0 there.
    QCOMPARE(header->visualIndex(0), 0);

    // The next window has the same layout, by the columns' names.
    window.reset();
    // The old window is gone before this one is made, so the layout can have come from the
    // settings and from nowhere else.
    window = std::make_unique<TableWindow>();
    window->prompts.showFailure = [this](const QString &message) {
        failures << message;
    };
    QVERIFY(window->showFolder(dir->path()));
    header = window->view()->horizontalHeader();
    QVERIFY(window->view()->isColumnHidden(AttackColumn));
    // The menu has to agree with the header: a column hidden by the settings appears unchecked, or
    // the first trigger would do the opposite of what it says.
    QVERIFY(!window->findChild<QAction *>("ShowColumn2")->isChecked());
    QCOMPARE(header->visualIndex(movement), 2);
    QCOMPARE(header->visualIndex(CostColumn), 1);
    // The name and not the number is stored, so the setting still finds its column when the
    // numbers change.
    QCOMPARE(QSettings("Zarn", "ZarnUnitTable").value("columns/hidden").toStringList(),
             QStringList{"Attack"});
    window->findChild<QAction *>("ShowColumn2")->trigger();
    QVERIFY(!window->view()->isColumnHidden(AttackColumn));
}

void TestTableWindow::sidewaysNoColumnStandsHalfUnderTheFileNames()
{
    // A narrow window again, so that the scroll bar has somewhere to go.
    window->resize(500, 300);
    QTableView *view = window->view();
    // The names cover the viewport from 0 to this x, so it is where the first column that scrolls
    // has to start.
    const int names = view->columnWidth(0);
    QScrollBar *bar = view->horizontalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // However far a step goes, the first column shown beside the names starts at their edge.
    for (const int step : {1, 7, 40, 1000, -3, -1000}) {
        // The steps are smaller than a column, larger than one, and far beyond both ends; the
        // scroll bar cuts the last kind to its range.
        bar->setValue(bar->value() + step);
        // The column found at that x must be a field: -1 would mean that there is none and 0 that
        // the names' own column is there.
        const int at = view->columnAt(names); // the column just right of the names
        QVERIFY(at > 0);
        QCOMPARE(view->columnViewportPosition(at), names);
    }
    // The last column can be seen whole.
    bar->setValue(bar->maximum());
    const int last = IconColumn;
    // Aligning to whole columns must not keep the bar from its end. The right edge of the last
    // column is inside the viewport, so nothing of it stays out of reach.
    QVERIFY(view->columnViewportPosition(last) + view->columnWidth(last)
            <= view->viewport()->width());
}

void TestTableWindow::closingWithChangesAsks()
{
    QVERIFY(window->units().setData(window->units().index(0, CostColumn), "1"));
    answer = TableWindow::ChangesAnswer::Cancel;
    // Cancel keeps the window open, and close() reports it by returning false; the file still has
    // its 300.
    QVERIFY(!window->close());
    QCOMPARE(questions, 1);
    QCOMPARE(costIn(dir->filePath("quad.wsa")), 300);

    answer = TableWindow::ChangesAnswer::Write;
    // Write as the answer saves first and then lets the window close. The edit from before the
    // cancelled attempt was kept, or there would be no 1 to write.
    QVERIFY(window->close());
    QCOMPARE(questions, 2);
    QCOMPARE(costIn(dir->filePath("quad.wsa")), 1);
}

void TestTableWindow::theQuestionNamesEveryFileChangedOnDisk_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("question");
    QTest::newRow("one") << QStringList{
        "\"a.wsa\""} << "1 file has changed on disk since it was read: \"a.wsa\". Write over it?";
    QTest::newRow("two") << QStringList{"\"a.wsa\"", "\"b.wsa\""}
                         << "2 files have changed on disk since they were read: \"a.wsa\", "
                            "\"b.wsa\". Write over them?";
}

void TestTableWindow::theQuestionNamesEveryFileChangedOnDisk()
{
    QFETCH(QStringList, names);
    QFETCH(QString, question);
    // The function gets names that already have their quotation marks and puts them in as they
    // are. It chooses between "file has" and "files have", and between "it" and "them", by their
    // number.
    QCOMPARE(DiskChangeQuestion(names), question);
}

void TestTableWindow::writeAsksBeforeWritingOverChangesOnDisk_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Write") << true;
}

void TestTableWindow::writeAsksBeforeWritingOverChangesOnDisk()
{
    // This local bool hides the member of the same name, which answers the question on closing and
    // is of another type. The question about the disk is answered from writeOver.
    QFETCH(bool, answer);
    writeOver = answer;
    // The edits differ from each other and from the other program's 999, so each Cost read back
    // later tells whose bytes are in the file.
    QVERIFY(window->units().setData(window->units().index(0, CostColumn), "11"));
    QVERIFY(window->units().setData(window->units().index(1, CostColumn), "22"));
    // Another program rewrites both files after they were read.
    QByteArray theirs = sample();
    putWord(theirs, Offset::Cost, 999);
    writeFile(dir->filePath("quad.wsa"), theirs);
    writeFile(dir->filePath("trike.wsa"), theirs);

    // write() returns false when the question is declined, so the return value follows the answer.
    QCOMPARE(window->write(), answer);
    // There is one question for both files, not one for each of them.
    QCOMPARE(diskQuestions, QList<QStringList>{QStringList({"quad.wsa", "trike.wsa"})});
    QCOMPARE(costIn(dir->filePath("quad.wsa")), answer ? 11 : 999);
    QCOMPARE(costIn(dir->filePath("trike.wsa")), answer ? 22 : 999);
    // A declined Write keeps both edits in the table, so nothing typed is lost and Write can be
    // tried again.
    QCOMPARE(window->units().changedCells(), answer ? 0 : 2);
}

void TestTableWindow::aFileChangedWhileTheQuestionIsOpenIsAskedAgain()
{
    QVERIFY(window->units().setData(window->units().index(0, CostColumn), "11")); // quad.wsa
    QByteArray theirs = sample();
    putWord(theirs, Offset::Cost, 999);
    writeFile(dir->filePath("quad.wsa"), theirs);
    // The other program writes again while the user reads the question; the second question
    // is declined.
    QByteArray again = sample();
    putWord(again, Offset::Cost, 888);
    // The first call plays the other program, putting 888 into the file while the question is
    // open, and then agrees. The second call declines. The size is tested after the names are
    // added, so it is 1 during the first call.
    window->prompts.askWriteOver = [&](const QStringList &names) {
        diskQuestions << names;
        if (diskQuestions.size() == 1)
            writeFile(dir->filePath("quad.wsa"), again);
        return diskQuestions.size() == 1;
    };

    // The consent was given for a file with 999 in it. As the file holds 888 by then, that consent
    // no longer counts, a second question comes, and its refusal ends the Write.
    QVERIFY(!window->write());
    QCOMPARE(diskQuestions, QList<QStringList>({{"quad.wsa"}, {"quad.wsa"}}));
    // The bytes that nobody agreed to lose are still there, and the edit to 11 is still waiting in
    // the table.
    QCOMPARE(costIn(dir->filePath("quad.wsa")), 888);
    QCOMPARE(window->units().changedCells(), 1);
}

void TestTableWindow::oneFileIsOneRowUnderAnyName()
{
    const QString trike = dir->filePath("trike.wsa");
    // A hard link is a second name for the same file, so the two cannot be told apart by following
    // a path; they share the file itself.
    QCOMPARE(::link(QFile::encodeName(trike).constData(),
                    QFile::encodeName(dir->filePath("hard.wsa")).constData()),
             0);
    // Here it is one path spelled in two ways; the row keeps the first spelling that was given.
    QVERIFY(window->showFiles({trike, dir->path() + "/./trike.wsa"}));
    QCOMPARE(window->units().rowCount(), 1);
    QCOMPARE(window->findChild<QLabel *>("LastAction")->text(),
             "\"" + dir->path() + "/./trike.wsa\" is \"" + trike
                 + "\" under another name. One row shows it.");
    // A folder with a hard link of one of its units: one row for the two names.
    QVERIFY(window->showFolder(dir->path()));
    // The folder has three names for two files. The row goes to hard.wsa, which sorts before
    // trike.wsa, so the rows are hard.wsa and quad.wsa.
    QCOMPARE(window->units().rowCount(), 2);
    QCOMPARE(window->findChild<QLabel *>("LastAction")->text(),
             "\"" + dir->filePath("trike.wsa") + "\" is \"" + dir->filePath("hard.wsa")
                 + "\" under another name. One row shows it.");
    QVERIFY(window->units().setData(window->units().index(0, CostColumn), "77")); // hard.wsa
    QVERIFY(window->write());
    // The new Cost is read through the other name. A Write that put a new file under hard.wsa
    // alone would leave 300 here.
    QCOMPARE(costIn(trike), 77);
}

void TestTableWindow::theWatchedFolderReloadsAndKeepsEdits()
{
    // This edit is not written, and it must survive the reload that the two files below set off.
    QVERIFY(window->units().setData(window->units().index(1, CostColumn), "22")); // trike.wsa
    QByteArray theirs = sample();
    putWord(theirs, Offset::Cost, 999);
    writeFile(dir->filePath("quad.wsa"), theirs);
    writeFile(dir->filePath("tank.wsa"), sample());
    // Seen when the watcher reports it: the unedited unit read again, the edited one kept.
    QTRY_COMPARE(window->units().index(0, CostColumn).data().toString(), QStringLiteral("999"));
    // The new file may be reported separately from the changed one, so its row is waited for on
    // its own.
    QTRY_COMPARE(window->units().rowCount(), 3);
    QCOMPARE(window->units().path(2), dir->filePath("trike.wsa")); // tank.wsa took its place
    // The edit has moved with its unit from row 1 to row 2. Had it stayed with the row, tank.wsa
    // would show 22.
    QCOMPARE(window->units().index(2, CostColumn).data().toString(), QStringLiteral("22"));
    QCOMPARE(status("ShownStatus")->text(), QStringLiteral("3 units shown"));
    // Saved again by a rename over it, which ends the watch on the old file, then in place: the
    // watch follows the name, and each change is seen.
    putWord(theirs, Offset::Cost, 888);
    // The new bytes are first written under a name that does not end in .wsa, so that no further
    // unit appears in the table.
    writeFile(dir->filePath("other"), theirs);
    // QFile::rename() does not replace an existing file, so the old one is removed first. For a
    // moment the folder has no quad.wsa, and the watch has to get over that.
    QVERIFY(QFile::remove(dir->filePath("quad.wsa")));
    QVERIFY(QFile::rename(dir->filePath("other"), dir->filePath("quad.wsa")));
    QTRY_COMPARE(window->units().index(0, CostColumn).data().toString(), QStringLiteral("888"));
    putWord(theirs, Offset::Cost, 777);
    // This write goes into the file that the rename put there. It is noticed only if the new file
    // is watched, and not the removed one.
    writeFile(dir->filePath("quad.wsa"), theirs);
    QTRY_COMPARE(window->units().index(0, CostColumn).data().toString(), QStringLiteral("777"));
}

void TestTableWindow::theCellsAreWhatExportWrites()
{
    // One rule, two programs: every cell of the sample army, as an edit starts from it, is the
    // cell zarn-unit export writes for the same file and column.
    const QString army = QStringLiteral(ZARN_SOURCE_DIR "/examples/army");
    QVERIFY(window->showFolder(army));
    QProcess tool;
    QStringList arguments{"export"};
    // The files are passed in the order of the rows, so that row r of the table is record r + 1 of
    // the sheet, after the captions.
    for (int row = 0; row < window->units().rowCount(); ++row)
        arguments << window->units().path(row);
    tool.start(ZARN_UNIT, arguments);
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    const QList<CsvRecord> sheet = ReadCsv(tool.readAllStandardOutput());
    // One record of captions and eight units.
    QCOMPARE(sheet.size(), 1 + 8);
    // Column 0 is left out of the loops, because the table shows a name there and the sheet has
    // the path; it is compared with path() below.
    for (int c = 1; c < window->units().columnCount(); ++c) {
        QCOMPARE(sheet[0].cells[c],
                 window->units().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    }
    for (int row = 0; row < 8; ++row) {
        QCOMPARE(sheet[row + 1].cells[0], window->units().path(row));
        // The edit role gives the text an editor starts with, which may differ from what the cell
        // shows; it is the one that has to match the sheet.
        for (int c = 1; c < window->units().columnCount(); ++c)
            QCOMPARE(window->units().index(row, c).data(Qt::EditRole).toString(),
                     sheet[row + 1].cells[c]);
    }

    // Copied whole, the table is what export --separator tab writes, byte for byte.
    tool.start(ZARN_UNIT, QStringList{"export", "--separator", "tab"} + arguments.mid(1));
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    window->view()->setFocus();
    // The selection takes in the whole table, file names included, so the clipboard can be
    // compared with the complete output, captions and all.
    QTest::keySequence(window->view(), QKeySequence::SelectAll);
    QTest::keySequence(window->view(), QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), tool.readAllStandardOutput());
}

void TestTableWindow::ctrlReturnSetsEverySelectedCellAndCtrlZUndoesIt()
{
    QTableView *view = window->view();
    goTo(0, CostColumn);
    // Select adds to the selection without moving the current cell, so typing still opens the
    // editor on row 0.
    view->selectionModel()->select(QItemSelection(window->shownRows().index(0, CostColumn),
                                                  window->shownRows().index(1, CostColumn)),
                                   QItemSelectionModel::Select);
    type("70000");
    QVERIFY(openEditor());
    // Ctrl+Return offers the text to both selected cells, where plain Return would take it for the
    // one being edited.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    // The refusal lists each cell with its row and file, although the reason is the same. Nothing
    // is set unless every selected cell can take the value.
    QCOMPARE(failures,
             QStringList("Nothing was set: 2 cells refuse.\n"
                         "Row 1, quad.wsa, Cost: \"Cost\" must be a whole number from 0 to "
                         "65535, not \"70000\".\n"
                         "Row 2, trike.wsa, Cost: \"Cost\" must be a whole number from 0 to "
                         "65535, not \"70000\"."));
    QVERIFY(openEditor()); // still there, to be put right
    // Two characters off 70000 leave 700, which is in range. The editor still had the refused
    // text, so it need not be typed again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!openEditor());
    QCOMPARE(window->units().index(0, CostColumn).data().toString(), QStringLiteral("700"));
    QCOMPARE(window->units().index(1, CostColumn).data().toString(), QStringLiteral("700"));
    // Two cells were set by one step, and a refused attempt leaves no step behind.
    QCOMPARE(window->units().history().count(), 1);
    QCOMPARE(status("ChangeStatus")->text(), QStringLiteral("2 changed cells in 2 files"));
    QVERIFY(window->isWindowModified());

    QTest::keySequence(view, QKeySequence::Undo);
    QCOMPARE(window->units().index(0, CostColumn).data().toString(), QStringLiteral("300"));
    QCOMPARE(window->units().index(1, CostColumn).data().toString(), QStringLiteral("300"));
    // The mark of the window follows the difference from the files and not the number of steps
    // taken: with both cells back at 300 there is none.
    QVERIFY(!window->isWindowModified()); // undone to what was read: nothing to write
    QTest::keySequence(view, QKeySequence::Redo);
    QCOMPARE(window->units().index(1, CostColumn).data().toString(), QStringLiteral("700"));

    // Written, then undone: a change against what was written, and the close question again.
    QTest::keySequence(view, QKeySequence::Save);
    QVERIFY(!window->isWindowModified());
    // Write leaves the history in place and marks the present step as the written one.
    QVERIFY(window->units().history().isClean());
    QTest::keySequence(view, QKeySequence::Undo);
    // After the undo the table has 300 and the files have 700, so going back is itself a change to
    // be written.
    QVERIFY(window->isWindowModified());
    answer = TableWindow::ChangesAnswer::Cancel;
    QVERIFY(!window->close());
    QCOMPARE(questions, 1);
    QTest::keySequence(view, QKeySequence::Redo);
    // Redo leads back to the step that was written, so table and files agree again.
    QVERIFY(window->close()); // nothing to write: no question
    QCOMPARE(questions, 1);
}

void TestTableWindow::pasteIsCheckedWholeAndIsOneStep()
{
    QTableView *view = window->view();
    // Cost of the two units in the order of the folder, so that one comparison covers both rows.
    const auto costs = [&] {
        return QStringList{window->units().index(0, CostColumn).data().toString(),
                           window->units().index(1, CostColumn).data().toString()};
    };
    goTo(0, CostColumn);
    // A column from a spreadsheet, with its line ends.
    QGuiApplication::clipboard()->setText("500\r\n600\r\n");
    QTest::keySequence(view, QKeySequence::Paste);
    // The line end after 600 closes the second row and does not start an empty third one, which
    // would not fit.
    QCOMPARE(costs(), QStringList({"500", "600"}));
    QCOMPARE(window->units().history().count(), 1);
    QTest::keySequence(view, QKeySequence::Undo);
    QCOMPARE(costs(), QStringList({"300", "300"}));

    // One bad cell, and none is pasted.
    QGuiApplication::clipboard()->setText("500\nabc\n");
    // 500 would do for row 1, but it is held back because the cell below it refuses "abc".
    QTest::keySequence(view, QKeySequence::Paste);
    QCOMPARE(failures,
             QStringList("Nothing was pasted: 1 cell refuses its value.\n"
                         "Row 2, trike.wsa, Cost: \"Cost\" must be a whole number from 0 to "
                         "65535, not \"abc\"."));
    QCOMPARE(costs(), QStringList({"300", "300"}));

    // A block larger than the table.
    failures.clear();
    // Three rows from row 1 do not fit a table of two. The block is refused as a whole and not cut
    // to size.
    QGuiApplication::clipboard()->setText("1\n2\n3\n");
    QTest::keySequence(view, QKeySequence::Paste);
    QCOMPARE(failures,
             QStringList("Nothing was pasted: the block of 3 rows and 1 column does not fit at "
                         "row 1, where the table has 2 rows and 16 columns to the right."));
    QCOMPARE(costs(), QStringList({"300", "300"}));

    // A copied column's caption is passed over; a block of two columns lands at the cell.
    QGuiApplication::clipboard()->setText("Cost\tAttack\r\n700\t1\r\n800\t2\r\n");
    // The first line repeats the captions of the columns it lands on, so it is not taken as data.
    // That leaves two rows of two cells, which fit exactly.
    QTest::keySequence(view, QKeySequence::Paste);
    QCOMPARE(costs(), QStringList({"700", "800"}));
    QCOMPARE(window->units().index(1, AttackColumn).data().toString(), QStringLiteral("2"));

    // One value into every selected cell.
    selectColumn(AttackColumn);
    // A single value is not a block with a place of its own: it fills whatever is selected, here
    // both Attack cells.
    QGuiApplication::clipboard()->setText("42\n");
    QTest::keySequence(view, QKeySequence::Paste);
    QCOMPARE(window->units().index(0, AttackColumn).data().toString(), QStringLiteral("42"));
    QCOMPARE(window->units().index(1, AttackColumn).data().toString(), QStringLiteral("42"));

    // File names that are not the rows' own: the block is out of place.
    failures.clear();
    // From column 0 the block starts with file names. They cannot be changed, so they serve as a
    // check that the rows match.
    goTo(0, 0);
    // The names are in the opposite order to the rows quad.wsa and trike.wsa, so both are refused,
    // and the costs 1 and 2 beside them are not pasted either.
    QGuiApplication::clipboard()->setText("trike.wsa\t1\nquad.wsa\t2\n");
    QTest::keySequence(view, QKeySequence::Paste);
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures[0].startsWith("Nothing was pasted: 2 cells refuse their values.\n"
                                    "Row 1, quad.wsa, File: the pasted \"trike.wsa\" is not this "
                                    "row's file"),
             qPrintable(failures[0]));
    QCOMPARE(costs(), QStringList({"700", "800"}));
}

void TestTableWindow::aPastedValueKeepsTheRuleOfATypedOne_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("failure");
    const QString cost = "Nothing was pasted: 1 cell refuses its value.\nRow 1, quad.wsa, Cost: "
                         "\"Cost\" must be a whole number from 0 to 65535, not ";
    // The first four texts all spell 300, the value that is in the cell already: 0x12C is 256 +
    // 44. A paste that accepted one would leave the same number, so the refusal has to be seen in
    // the return value, the message and the empty history.
    QTest::newRow("hexadecimal") << "$12C" << cost + "\"$12C\".";
    QTest::newRow("0x") << "0x12C" << cost + "\"0x12C\".";
    QTest::newRow("a sign") << "+300" << cost + "\"+300\".";
    QTest::newRow("a leading space") << " 300" << cost + "\" 300\".";
    // The two rows have different lengths. Taking them would leave open which cell the missing one
    // belongs to, so this is refused before a value is looked at.
    QTest::newRow("a ragged block")
        << "1\t2\n3\n"
        << "Nothing was pasted: the text's rows have 2 and 1 cells, and a block must be even.";
}

void TestTableWindow::aPastedValueKeepsTheRuleOfATypedOne()
{
    QFETCH(QString, text);
    QFETCH(QString, failure);
    goTo(0, CostColumn);
    // pasteText() is called directly, so the text arrives as it is, leading space included,
    // without passing through the clipboard.
    QVERIFY(!window->pasteText(text));
    QCOMPARE(failures, QStringList{failure});
    QCOMPARE(window->units().index(0, CostColumn).data().toString(), QStringLiteral("300"));
    QCOMPARE(window->units().history().count(), 0);
    // Set… takes the same rule.
    failures.clear();
    // The ragged block is left out here, since Set takes one value and not rows of them.
    if (!text.contains('\n')) {
        QVERIFY(!window->setSelected(text));
        QCOMPARE(failures.size(), 1);
    }
}

void TestTableWindow::adjustShowsEveryCellBeforeAndRefusesWhatAFieldCannotTake()
{
    // 95 is chosen for its tenth: 110 % of it is 104.5, which shows how a half is rounded. This
    // edit is the first step of the history.
    QVERIFY(window->units().setData(window->units().index(0, CostColumn), "95"));
    selectColumn(CostColumn);
    window->adjustAction->trigger();
    auto *dialog = window->findChild<QDialog *>("BulkEdit");
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    auto *operation = dialog->findChild<QComboBox *>("Operation");
    auto *value = dialog->findChild<QComboBox *>("Value");
    auto *preview = dialog->findChild<QTableView *>("Preview");
    QPushButton *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    // The value box gets the focus without a click, so a person can type the number at once.
    QTRY_COMPARE(QApplication::focusWidget(), value);
    // Adjusting opens on a factor, the change it is most often for.
    QCOMPARE(operation->currentText(), QStringLiteral("Multiply by"));
    // The preview follows the typing; nothing is confirmed before the rows are read.
    QTest::keyClicks(value->lineEdit(), "110%");
    QCOMPARE(preview->model()->rowCount(), 2);
    QCOMPARE(dialog->findChild<QLabel *>("Summary")->text(),
             QStringLiteral("2 cells would change."));
    // The difference is taken from the rounded result: 105 - 95 = 10, and 10 / 95 is 10.5 %.
    const QStringList first{"quad.wsa", "Cost", "95", "105", "+10, +10.5 %"}; // 104.5 rounded up
    const QStringList captions{"Unit", "Field", "Old", "New", "Difference"};
    QCOMPARE(preview->model()->columnCount(), 5);
    for (int c = 0; c < 5; ++c) {
        QCOMPARE(preview->model()->index(0, c).data().toString(), first[c]);
        QCOMPARE(preview->model()->headerData(c, Qt::Horizontal).toString(), captions[c]);
    }
    // 300 × 1.1 is exactly 330, so this row has no rounding.
    QCOMPARE(preview->model()->index(1, 3).data().toString(), QStringLiteral("330"));
    QCOMPARE(preview->model()->index(1, 4).data().toString(), QStringLiteral("+30, +10 %"));
    // Every row in view, the last one whole.
    const QRect last = preview->visualRect(preview->model()->index(1, 0));
    // A row cut off at the lower edge would still count as visible, so the whole rectangle has to
    // be inside the viewport.
    QVERIFY2(preview->viewport()->rect().contains(last),
             qPrintable(QStringLiteral("the last row at %1-%2 of %3")
                            .arg(last.top())
                            .arg(last.bottom())
                            .arg(preview->viewport()->height())));
    QVERIFY(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_VERIFY(!window->findChild<QDialog *>("BulkEdit")); // closed, and gone
    QCOMPARE(window->units().index(0, CostColumn).data().toString(), QStringLiteral("105"));
    QCOMPARE(window->units().index(1, CostColumn).data().toString(), QStringLiteral("330"));
    // The edit to 95 and the adjustment of both cells make two steps.
    QCOMPARE(window->units().history().count(), 2);
    // The history and the status line name the field and the operation, and follow the keys.
    QCOMPARE(window->units().history().text(1), QStringLiteral("Cost × 110 % in 2 units"));
    QCOMPARE(status("LastAction")->text(), QStringLiteral("Cost × 110 % in 2 units."));
    window->activateWindow(); // as a window manager would, once the dialog is gone
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // The key is sent to the window and not to the view, as undo has to work wherever the focus is
    // after the dialog closes.
    QTest::keySequence(window.get(), QKeySequence::Undo);
    QCOMPARE(window->units().index(1, CostColumn).data().toString(), QStringLiteral("300"));
    QCOMPARE(status("LastAction")->text(), QStringLiteral("Undone: Cost × 110 % in 2 units."));
    QTest::keySequence(window.get(), QKeySequence::Redo);
    QCOMPARE(window->units().index(1, CostColumn).data().toString(), QStringLiteral("330"));
    QCOMPARE(status("LastAction")->text(), QStringLiteral("Redone: Cost × 110 % in 2 units."));

    // A result out of range is listed with its unit, and nothing can change.
    window->adjustAction->trigger();
    dialog = window->findChild<QDialog *>("BulkEdit");
    QTRY_VERIFY(dialog && dialog->isVisible());
    operation = dialog->findChild<QComboBox *>("Operation");
    // The operation is found by its text, so the test does not depend on its place in the list.
    operation->setCurrentIndex(operation->findText("Add"));
    // 330 + 65300 = 65630 is too large, while 105 + 65300 = 65405 would fit. So one of the two
    // cells refuses, and it holds back the other.
    QTest::keyClicks(dialog->findChild<QComboBox *>("Value")->lineEdit(), "65300");
    // One count: what refuses, out of what is selected, and that nothing changes.
    QCOMPARE(dialog->findChild<QLabel *>("Summary")->text(),
             QStringLiteral("1 of 2 cells refuses, so none would change:"));
    QCOMPARE(dialog->findChild<QLabel *>("Problems")->text(),
             QStringLiteral("trike.wsa: \"Cost\" cannot become 65630 (330 + 65300); it takes a "
                            "whole number from 0 to 65535."));
    ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    // Escape is the way out here, as the button stays disabled while a cell refuses.
    QVERIFY(!ok->isEnabled());
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!window->findChild<QDialog *>("BulkEdit"));
    // Quad's Cost could have taken its new value, and still has the old one.
    QCOMPARE(window->units().index(0, CostColumn).data().toString(), QStringLiteral("105"));
}

void TestTableWindow::aFilterHidesRowsAndWriteStillWritesThem()
{
    // The edit is made before the filter hides its row; that Write still reaches it is what this
    // test is about.
    QVERIFY(window->units().setData(window->units().index(1, CostColumn), "333")); // trike
    auto *filterBox = window->findChild<QLineEdit *>("FileFilter");
    QTest::keySequence(window.get(), QKeySequence::Find);
    QCOMPARE(QApplication::focusWidget(), filterBox);
    // Capitals find quad.wsa, so the filter does not mind the case of the letters.
    type("QUAD");
    QCOMPARE(window->shownRows().rowCount(), 1);
    QCOMPARE(status("ShownStatus")->text(),
             QStringLiteral("1 of 2 units shown; 1 hidden by the filter"));
    // Edits reach the shown cells alone.
    selectColumn(CostColumn);
    // The column is selected through the rows shown, which is quad.wsa alone; the hidden trike.wsa
    // keeps its 333.
    QVERIFY(window->setSelected("444"));
    QCOMPARE(window->units().index(1, CostColumn).data().toString(), QStringLiteral("333"));

    QTest::keySequence(window->view(), QKeySequence::Save);
    // Write goes by what has changed and not by what is shown, so both files are written.
    QCOMPARE(costIn(dir->filePath("trike.wsa")), 333);
    QCOMPARE(costIn(dir->filePath("quad.wsa")), 444);
    // The status line says that a file out of sight was written, as the person could not see it
    // happen.
    QVERIFY2(status("ChangeStatus")->text().endsWith(": 2 files, 1 of them hidden by the filter"),
             qPrintable(status("ChangeStatus")->text()));

    filterBox->clear();
    // Write has settled the earlier changes, so this edit makes trike.wsa the one changed unit
    // when the next filter is turned on.
    QVERIFY(window->units().setData(window->units().index(1, CostColumn), "1"));
    window->changedOnlyAction->trigger();
    QCOMPARE(window->shownRows().rowCount(), 1);
    QCOMPARE(window->shownRows().index(0, 0).data().toString(), QStringLiteral("trike.wsa"));
}

void TestTableWindow::headerClicksSortAndTheThirdReturnsToTheFolderOrder()
{
    QByteArray tank = sample();
    putWord(tank, Offset::Cost, 100);
    writeFile(dir->filePath("tank.wsa"), tank);
    // An unreadable unit: last in either order.
    writeFile(dir->filePath("broken.wsa"), "short");
    QVERIFY(window->showFolder(dir->path()));
    // The new Cost is not written. In the orders below trike.wsa stands as 200, so the sort goes
    // by the table's value and not by the 300 in the file.
    QVERIFY(window->units().setData(window->units().index(3, CostColumn), "200")); // trike
    // The file names from top to bottom as the view shows them, after sorting and filtering.
    const auto order = [&] {
        QStringList names;
        for (int row = 0; row < window->shownRows().rowCount(); ++row)
            names << window->shownRows().index(row, 0).data().toString();
        return names;
    };
    QHeaderView *header = window->view()->horizontalHeader();
    // The middle of the Cost caption is clicked, well away from its edges, where a press would
    // start to resize the column.
    const auto click = [&] {
        const int x
            = header->sectionViewportPosition(CostColumn) + header->sectionSize(CostColumn) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    QCOMPARE(order(), QStringList({"broken.wsa", "quad.wsa", "tank.wsa", "trike.wsa"}));
    click(); // 100, 200, 300
    QCOMPARE(order(), QStringList({"tank.wsa", "trike.wsa", "quad.wsa", "broken.wsa"}));
    QVERIFY(header->isSortIndicatorShown());
    click();
    // Turning the order round gives 300, 200, 100, but the unreadable unit is not turned with the
    // rest: it has no Cost to sort by.
    QCOMPARE(order(), QStringList({"quad.wsa", "trike.wsa", "tank.wsa", "broken.wsa"}));
    // The rows are numbered as shown, and a message's row is the row so numbered.
    QCOMPARE(window->shownRows().headerData(0, Qt::Vertical).toInt(), 1);
    QCOMPARE(window->shownRows().headerData(1, Qt::Vertical).toInt(), 2); // trike.wsa
    // The first row shown is now quad.wsa, so the two pasted values meet quad.wsa and trike.wsa,
    // neighbours in this order but not in the folder's.
    goTo(0, CostColumn);
    QGuiApplication::clipboard()->setText("1\n$12C\n");
    QTest::keySequence(window->view(), QKeySequence::Paste);
    // "Row 2" is the place on the screen. In the folder's order trike.wsa is the fourth, a number
    // that a person could not find beside it.
    QCOMPARE(failures,
             QStringList("Nothing was pasted: 1 cell refuses its value.\n"
                         "Row 2, trike.wsa, Cost: \"Cost\" must be a whole number from 0 to "
                         "65535, not \"$12C\"."));
    click();
    QCOMPARE(order(), QStringList({"broken.wsa", "quad.wsa", "tank.wsa", "trike.wsa"}));
    // Without an indicator the rows are again as the folder gives them, and not sorted by some
    // column.
    QVERIFY(!header->isSortIndicatorShown());
}

void TestTableWindow::theComparisonIsSeenHeardAndReset()
{
    QTemporaryDir game;
    QByteArray quad = sample();
    // The reference has 250 where the table has 300. Trike is the same in both, which gives one
    // difference to find and one row to hold against it.
    putWord(quad, Offset::Cost, 250);
    writeFile(game.filePath("quad.wsa"), quad);
    writeFile(game.filePath("trike.wsa"), sample());
    // A folder that is not there is refused with a message, and the comparison is not begun.
    QVERIFY(!window->compareWith(dir->filePath("nothing-here")));
    QCOMPARE(failures,
             QStringList("Cannot compare with \"" + dir->filePath("nothing-here")
                         + "\": there is no such folder."));
    window->prompts.askReferenceFolder = [&] {
        return game.path();
    };
    window->compareAction->trigger();
    QCOMPARE(status("ReferenceStatus")->text(),
             QStringLiteral("Compared with %1: 2 of 2 units with a reference").arg(game.path()));

    // To the eye: the amber of a difference, on quad's Cost alone.
    goTo(1, 0);
    // Three pixels from the left edge is clear of the digits, which stand to the right, so this is
    // the background.
    const auto pixel = [&](int row) {
        const QRect cell = window->view()->visualRect(window->shownRows().index(row, CostColumn));
        return window->view()->viewport()->grab(cell).toImage().pixelColor(3, cell.height() / 2);
    };
    const QColor tinted = pixel(0), plain = pixel(1);
    // Amber has much more red than blue, while a grey or white has nearly the same of both; the
    // bounds of 60 and 20 keep the two cases apart.
    QVERIFY2(tinted.red() - tinted.blue() > 60, qPrintable(tinted.name()));
    QVERIFY2(std::abs(plain.red() - plain.blue()) < 20, qPrintable(plain.name()));
    // To a screen reader: the reference and the difference.
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(window->view());
    // The difference is counted from the reference: 300 - 250 = 50, which is 20 % of 250.
    QCOMPARE(view->tableInterface()->cellAt(0, CostColumn)->text(QAccessible::Description),
             QStringLiteral("reference 250; +50, +20 %"));

    window->differencesOnlyAction->trigger();
    QCOMPARE(window->shownRows().rowCount(), 1);
    QCOMPARE(status("ShownStatus")->text(),
             QStringLiteral("1 of 2 units shown; 1 hidden by the filter"));
    goTo(0, CostColumn);
    // The reset works on the selected cell, so goTo() has to come first. Row 0 is quad.wsa with
    // the filter as without it.
    window->resetToReferenceAction->trigger();
    QCOMPARE(window->units().index(0, CostColumn).data().toString(), QStringLiteral("250"));
    QCOMPARE(status("LastAction")->text(), QStringLiteral("Reset 1 cell to the reference."));
    // The filter looks again after the edit: the row it was showing no longer differs, and the
    // view is empty.
    QCOMPARE(window->shownRows().rowCount(), 0); // equal now: hidden
    // Triggered a second time the filter is off, and quad.wsa is back to be selected.
    window->differencesOnlyAction->trigger();
    goTo(0, CostColumn);
    window->resetToFileAction->trigger();
    // The file still holds 300, as nothing was written, so this reset differs from the one to the
    // reference.
    QCOMPARE(window->units().index(0, CostColumn).data().toString(), QStringLiteral("300"));
    // Each of the two resets is a step of its own.
    QCOMPARE(window->units().history().count(), 2);
}

void TestTableWindow::theReadmesBalancePassWorks()
{
    // Open a copy of the army, compare it with the army, raise every wheeled unit's Cost by
    // 10 %, put the trike's back, paste a column of Build Times, write.
    const QString army = QStringLiteral(ZARN_SOURCE_DIR "/examples/army");
    // QMap keeps its keys sorted, which the checks at the end rely on to pair each file with its
    // row.
    QMap<QString, QByteArray> shipped;
    QVERIFY(QDir(dir->path()).mkdir("mod"));
    for (const QString &name : QDir(army).entryList({"*.wsa"}, QDir::Files)) {
        shipped.insert(name, readFile(army + "/" + name));
        // The work is done on a copy. The army in the source folder serves as the reference and
        // has to stay as it is.
        writeFile(dir->filePath("mod/" + name), shipped[name]);
    }
    QVERIFY(window->showFolder(dir->filePath("mod")));
    QVERIFY(window->compareWith(army));
    QTableView *view = window->view();
    QHeaderView *header = view->horizontalHeader();
    // The whole army's Cost previewed: every row in view, the last one whole.
    selectColumn(CostColumn);
    window->adjustAction->trigger();
    auto *whole = window->findChild<QDialog *>("BulkEdit");
    QTRY_VERIFY(whole && whole->isVisible());
    QTest::keyClicks(whole->findChild<QComboBox *>("Value")->lineEdit(), "110%");
    auto *preview = whole->findChild<QTableView *>("Preview");
    QCOMPARE(preview->model()->rowCount(), 8);
    // Row 7 is the last of eight; its last column is taken, so that the row's right end is in view
    // as well.
    QVERIFY(
        preview->viewport()->rect().contains(preview->visualRect(preview->model()->index(7, 4))));
    // This preview was just to be looked at, so it is left with Escape and no Cost has changed
    // yet.
    QTest::keyClick(whole, Qt::Key_Escape);
    QTRY_VERIFY(!window->findChild<QDialog *>("BulkEdit"));
    const int movement = 14, buildTime = 8;
    goTo(0, movement); // scrolled into view, then sorted from the menu
    // The menu's sort goes by the column of the current cell, which is why goTo() comes first.
    window->sortAction->trigger();
    // Foot, Tracked three times, Harvester, then the three wheeled units.
    QCOMPARE(window->shownRows().index(5, movement).data().toString(), QStringLiteral("Wheeled"));
    QCOMPARE(window->shownRows().index(7, movement).data().toString(), QStringLiteral("Wheeled"));
    // Rows 5 to 7 as shown are the three wheeled units. In the folder's order they are not next to
    // one another, so the sort is what makes them one block.
    view->selectionModel()->select(QItemSelection(window->shownRows().index(5, CostColumn),
                                                  window->shownRows().index(7, CostColumn)),
                                   QItemSelectionModel::ClearAndSelect);
    window->adjustAction->trigger();
    auto *dialog = window->findChild<QDialog *>("BulkEdit");
    QTRY_VERIFY(dialog && dialog->isVisible());
    auto *operation = dialog->findChild<QComboBox *>("Operation");
    // The operation is set explicitly, so the step does not depend on what the dialog opens with.
    operation->setCurrentIndex(operation->findText("Multiply by"));
    QTest::keyClicks(dialog->findChild<QComboBox *>("Value")->lineEdit(), "110%");
    // Return confirms the dialog from the keyboard, as the enabled button would.
    QTest::keyClick(dialog, Qt::Key_Return);
    QTRY_VERIFY(!window->findChild<QDialog *>("BulkEdit"));
    // Back to the table, as a window manager gives it the focus again.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // The tooltip gives both comparisons, with the file and with the reference. They agree here
    // because the copy began with the same bytes.
    QCOMPARE(window->shownRows().index(7, CostColumn).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Changed; the file holds 300; reference 300; +30, +10 %"));

    // The trike's undone: back to its reference.
    goTo(7, CostColumn);
    QCOMPARE(window->shownRows().index(7, 0).data().toString(), QStringLiteral("trike.wsa"));
    // 330 goes back to 300, which leaves quad.wsa and raider-trike.wsa as the two raised units.
    window->resetToReferenceAction->trigger();
    QCOMPARE(window->shownRows().index(7, CostColumn).data().toString(), QStringLiteral("300"));

    // Back to the folder's order, and a column of Build Times from a spreadsheet.
    goTo(0, movement);
    // The first trigger sorted upwards. This one turns the order round, and the next ends the
    // sort, as a third click on a caption does.
    window->sortAction->trigger();
    window->sortAction->trigger();
    QVERIFY(!header->isSortIndicatorShown());
    goTo(0, buildTime);
    // A caption and eight values. The caption is passed over, so 11 goes to the first row and 18
    // to the eighth.
    QGuiApplication::clipboard()->setText("Build Time\r\n11\r\n12\r\n13\r\n14\r\n15\r\n16\r\n"
                                          "17\r\n18\r\n");
    QTest::keySequence(view, QKeySequence::Paste);
    QCOMPARE(failures, QStringList());
    QTest::keySequence(view, QKeySequence::Save);
    QCOMPARE(failures, QStringList());

    const QStringList names = shipped.keys(); // harvester ... trike, as the folder shows them
    // The folder's order and the sorted keys are the same, so file i was in row i when the column
    // was pasted.
    for (int i = 0; i < names.size(); ++i) {
        const QByteArray bytes = readFile(dir->filePath("mod/" + names[i]));
        const int cost = costIn(dir->filePath("mod/" + names[i]));
        const int wasCost = quint8(shipped[names[i]][Offset::Cost]) << 8
                            | quint8(shipped[names[i]][Offset::Cost + 1]);
        // These two were adjusted and not reset. Trike.wsa was adjusted too, but has its old Cost
        // again.
        const bool raised = names[i] == "quad.wsa" || names[i] == "raider-trike.wsa";
        // This is 110 % in whole numbers with a half rounded up: 300 gives 3305 / 10 = 330, and 95
        // would give 1050 / 10 = 105.
        QCOMPARE(cost, raised ? (wasCost * 11 + 5) / 10 : wasCost);
        QCOMPARE(quint8(bytes[Offset::BuildTime]) << 8 | quint8(bytes[Offset::BuildTime + 1]),
                 11 + i);
        QCOMPARE(readFile(army + "/" + names[i]), shipped[names[i]]); // the reference untouched
    }
    // The first eleven characters are compared, as the time that follows differs in each run.
    QCOMPARE(status("ChangeStatus")->text().left(11), QStringLiteral("Written at "));
}

void TestTableWindow::anOpenDialogKeepsItsCellsWhenANewFileComes()
{
    // The cell is chosen while trike.wsa is row 1; the dialog has to remember the unit and not
    // this number.
    goTo(1, CostColumn); // trike.wsa
    window->setAction->trigger();
    auto *dialog = window->findChild<QDialog *>("BulkEdit");
    QTRY_VERIFY(dialog && dialog->isVisible());
    QTest::keyClicks(dialog->findChild<QComboBox *>("Value")->lineEdit(), "500");
    // A file that sorts first comes while the dialog is open: every row moves down.
    writeFile(dir->filePath("apc.wsa"), sample());
    // The refresh is called directly, so the test does not have to wait for the watcher to report
    // the file.
    window->units().refresh();
    QCOMPARE(window->units().path(0), dir->filePath("apc.wsa"));
    QTest::keyClick(dialog, Qt::Key_Return);
    QTRY_VERIFY(!window->findChild<QDialog *>("BulkEdit"));
    // The rows are now apc.wsa, quad.wsa and trike.wsa, so the 500 has to be in row 2.
    QCOMPARE(window->units().index(2, CostColumn).data().toString(), QStringLiteral("500"));
    // One changed cell means that quad.wsa, which moved into row 1, did not get the value as well.
    QCOMPARE(window->units().changedCells(), 1);
}

QTEST_MAIN(TestTableWindow)
#include "tst_tablewindow.moc"
