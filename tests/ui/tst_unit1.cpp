/*
 * Drives a live TForm1 with simulated keys, clicks, menu commands and drops, then checks the
 * outcome in three places: the widgets, the process-wide UnitFileName and record, and the bytes on
 * disk. init() gives each test row a new folder, sample file and window, and resets the
 * process-wide state; cleanup() takes the window down again. A SeamedEditor stands in for the
 * window's dialogs, so a test sets nextOpenPath or queues answers before the action and reads
 * failures, warnings and questions after it. Slots ending in _data supply the rows for the slot of
 * the same name. Tests that need a loaded record begin with openSample(), and expected files are
 * built from sampleFile() with single words replaced.
 */
#include "record/UnitFile.h"
#include "record/UnitRecord.h"
#include "support/DesignOffsets.h"
#include "support/SeamedEditor.h"
#include "support/TestFiles.h"
#include "ui/Unit1.h"
#include "widgets/ClickableImage.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

// Distinct bytes, with every shown field inside its control's range, and a tail.
QByteArray sampleFile()
{
    // Byte i holds 0x30 + i, so a value read from the wrong offset shows up: byte 22 is 0x46 and
    // byte 23 is 0x47. The record takes 92 of the 100 bytes, which leaves an 8-byte tail that a
    // write has to preserve.
    QByteArray bytes = distinctBytes(100);
    // These words need values the controls can show. Left alone, bytes 74 and 75 would make the AI
    // command 0x7A7B, far beyond the last entry's 13, and the list would show nothing selected.
    putWord(bytes, Offset::DefaultAiCommand, 3);
    putWord(bytes, Offset::ProjectileType, 23);
    putWord(bytes, Offset::MovementType, 2);
    putWord(bytes, Offset::IconCode, 84);
    return bytes;
}

// The design name of a focused widget: a radio choice stands for its group.
QString stopName(QWidget *w)
{
    if (qobject_cast<QRadioButton *>(w))
        return w->parentWidget()->objectName();
    return w ? w->objectName() : QStringLiteral("<none>");
}

} // namespace

// Qt Test finds the private slots by name and runs them in the order declared here. A slot needs
// its declaration in this list to be run, and its _data partner has to match the name exactly.
class TestUnit1 : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and again before every data row, so rows cannot pass on edits or
    // files to each other.
    void init();
    void cleanup();

    void startsEmptyWithFocusInCost();
    void controlsSitWhereTheDesignPutsThem_data();
    void controlsSitWhereTheDesignPutsThem();
    void captionsAndEntries();
    void tabVisitsTheControlsInOrder();
    void menuIsReachableFromTheKeyboard();
    void numberBoxesTakeDigitsOnly_data();
    void numberBoxesTakeDigitsOnly();
    void openEditWriteChangesOnlyTheEditedBytes();
    void valuesNoEntryNamesAreShownAndKept();
    void failedOpenChangesNothing();
    void aFailedWriteKeepsTheEditAndSaysWhy_data();
    void aFailedWriteKeepsTheEditAndSaysWhy();
    void cancelledOpenChangesNothing();
    void unsavedChangesAreAskedAbout_data();
    void unsavedChangesAreAskedAbout();
    void nothingIsAskedWithoutChanges();
    void filesOfEveryLengthAreShownOrRefused();
    void specialFilesAreRefused_data();
    void specialFilesAreRefused();
    void listsDropDownEightEntriesAtATime_data();
    void listsDropDownEightEntriesAtATime();
    void shrinkingCutsNoControlOff();
    void noCompletionListOutlivesTheDialog();
    void boxesAreMarkedWhileTheirTextIsWrong_data();
    void boxesAreMarkedWhileTheirTextIsWrong();
    void tooltipsTellTheFieldsFacts();
    void statusBarAddsItsHeightAndCoversNothing();
    void droppedFilesOpenOrSayWhyNot_data();
    void droppedFilesOpenOrSayWhyNot();

private:
    // Gives null when no box has that name; callers pass names the design is known to have and use
    // the result unchecked.
    QLineEdit *box(const char *name) { return form->findChild<QLineEdit *>(name); }
    // Opens samplePath through the menu command, the same path a user's choice takes.
    void openSample();

    std::unique_ptr<QTemporaryDir> dir; // new for every test, so no fault outlives its test
    // Holds the 100 bytes of sampleFile() at the start of each test; tests read it back to see
    // what was or was not written.
    QString samplePath;
    // Owned by the fixture: created in init(), deleted in cleanup().
    TForm1 *form = nullptr;
    // Built on *form, so it has to be destroyed before the form is.
    std::unique_ptr<SeamedEditor> seams;
};

// The order matters: the state is reset before the window is built from it, and the seams are in
// place before the window is shown, so no real dialog can stop the run.
void TestUnit1::init()
{
    resetUnitState();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    samplePath = dir->filePath("sample unit.wsa");
    writeFile(samplePath, sampleFile());

    form = new TForm1;
    seams = std::make_unique<SeamedEditor>(*form);
    form->show();
    QApplication::setActiveWindow(form);
    // Focus checks and key tests depend on the window being active, which the windowing system
    // grants with a delay.
    QVERIFY(QTest::qWaitForWindowActive(form));
}

// Takes the fixture apart in the reverse of the order init() built it.
void TestUnit1::cleanup()
{
    // A test may end with an unsaved edit. This answer captures nothing, so it remains valid once
    // the seams are gone and lets the window go without waiting for a person.
    form->prompts.askAboutChanges = [] {
        return TForm1::ChangesAnswer::Discard;
    };
    seams.reset();
    delete form;
    form = nullptr;
}

// A failed comparison in here returns from this helper alone; the calling test runs on, already
// marked as failed. The failure list must be empty beforehand, or an older message fails the
// check.
void TestUnit1::openSample()
{
    seams->nextOpenPath = samplePath;
    form->Open1->trigger();
    QCOMPARE(seams->failures, QStringList());
}

// Checks the window before any file is opened: every field is blank, not zero, and nothing counts
// as changed.
void TestUnit1::startsEmptyWithFocusInCost()
{
    QCOMPARE(form->windowTitle(), QStringLiteral("Zarn Unit Editor"));
    // The anchored pattern keeps out line edits that belong to other widgets, such as the file
    // name box inside the open dialog.
    for (QLineEdit *edit : form->findChildren<QLineEdit *>(QRegularExpression("^LabeledEdit")))
        QCOMPARE(edit->text(), QString());
    // Index -1 means no entry at all. Index 0 would be "None", which is a real value stored as
    // 0xFFFF.
    QCOMPARE(form->ComboBox1->currentIndex(), -1);
    QCOMPARE(form->ComboBox2->currentIndex(), -1);
    for (QRadioButton *choice : form->RadioGroup1->findChildren<QRadioButton *>())
        QVERIFY(!choice->isChecked());
    for (int i = 0; i < form->CheckListBox1->count(); ++i)
        QCOMPARE(form->CheckListBox1->item(i)->checkState(), Qt::Unchecked);
    // The preview has no picture yet but is enabled, so an icon can be picked before a file is
    // open.
    QVERIFY(form->Image2->isEnabled());
    QVERIFY(form->Image2->pixmap().isNull());
    QCOMPARE(QApplication::focusWidget(), box("LabeledEdit1"));
    QVERIFY(!form->hasUnsavedChanges());
}

// One row per control, so a misplaced control is reported by name and the others are still
// checked.
void TestUnit1::controlsSitWhereTheDesignPutsThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");

    const struct
    {
        const char *name;
        QRect rect;
    } table[] = {
        {"LabeledEdit1", {24, 24, 185, 21}},
        {"LabeledEdit2", {24, 64, 185, 21}},
        {"LabeledEdit3", {24, 104, 185, 21}},
        {"LabeledEdit4", {24, 144, 185, 21}},
        {"LabeledEdit5", {224, 24, 185, 21}},
        {"LabeledEdit6", {224, 64, 185, 21}},
        {"LabeledEdit7", {224, 104, 185, 21}},
        {"LabeledEdit8", {24, 184, 185, 21}},
        {"LabeledEdit9", {24, 224, 185, 21}},
        {"LabeledEdit10", {24, 264, 185, 21}},
        {"LabeledEdit11", {416, 24, 185, 21}},
        {"Panel1", {416, 152, 32, 24}},
        {"Image2", {0, 0, 32, 24}},
        {"RadioGroup1", {24, 296, 185, 121}},
        {"CheckListBox1", {224, 152, 177, 257}},
        {"ComboBox1", {416, 64, 185, 21}},
        {"ComboBox2", {416, 104, 185, 21}},
    };
    // The control's name doubles as the row's name, so it has to be unique in the table.
    for (const auto &row : table)
        QTest::newRow(row.name) << row.name << row.rect;
}

// Geometry is relative to the parent widget, which is why Image2 is expected at 0, 0 while the 32
// by 24 Panel1 is at 416, 152.
void TestUnit1::controlsSitWhereTheDesignPutsThem()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);

    auto *w = form->findChild<QWidget *>(name);
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(w->geometry(), rect);
    // Resizing the window moves nothing.
    form->resize(900, 700);
    QCOMPARE(w->geometry(), rect);
    // The rest applies to the line edits alone: each has a label named after it, such as
    // "LabeledEdit1Label", which must be its buddy and line up with its left edge.
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        auto *label = form->findChild<QLabel *>(name + "Label");
        QVERIFY(label);
        QCOMPARE(label->buddy(), edit);
        QCOMPARE(label->x(), edit->x());
        // bottom() is the label's last row of pixels, so + 1 gives the first row below it and + 3
        // is the gap. For the box at y 24 the label's bottom must be 20: 20 + 1 + 3 = 24.
        QCOMPARE(label->geometry().bottom() + 1 + 3, edit->y());
    }
}

// Checks the visible texts, and that the accessible names agree with them, so a screen reader
// announces what the window shows.
void TestUnit1::captionsAndEntries()
{
    const QStringList captions = {"Cost",
                                  "Attack",
                                  "Health points",
                                  "Range of shooting",
                                  "Review Radius",
                                  "Speed",
                                  "Speed of shooting",
                                  "Build Time",
                                  "Upgardes Needed",
                                  "Threat level for AI",
                                  "Turn speed"};
    // The captions are listed in box order, and the names count from 1: captions[8] belongs to
    // LabeledEdit9.
    for (int i = 0; i < captions.size(); ++i) {
        const QString name = QStringLiteral("LabeledEdit%1").arg(i + 1);
        QCOMPARE(form->findChild<QLabel *>(name + "Label")->text(), captions[i]);
        QCOMPARE(box(qPrintable(name))->accessibleName(), captions[i]);
    }
    QCOMPARE(form->Label1->text(), QStringLiteral("Prerequisites"));
    QCOMPARE(form->Label2->text(), QStringLiteral("Default AI command"));
    QCOMPARE(form->Label3->text(), QStringLiteral("Projectile Type"));
    QCOMPARE(form->CheckListBox1->accessibleName(), QStringLiteral("Prerequisites"));
    QCOMPARE(form->ComboBox1->accessibleName(), QStringLiteral("Default AI command"));
    QCOMPARE(form->RadioGroup1->title(), QStringLiteral("Movement Type"));

    // The first entry is "None", so the counts are one more than the stored values from 0 up: 15
    // entries are "None" plus 0 to 13, and "Destruct" at index 14 is stored as 13.
    QCOMPARE(form->ComboBox1->count(), 15);
    QCOMPARE(form->ComboBox1->itemText(14), QStringLiteral("Destruct"));
    QCOMPARE(form->ComboBox2->count(), 28);
    QCOMPARE(form->ComboBox2->itemText(2), QStringLiteral("'Thopter"));
    QCOMPARE(form->ComboBox2->itemText(27), QStringLiteral("Frigate"));
    QCOMPARE(form->CheckListBox1->count(), 19);
    QCOMPARE(form->CheckListBox1->item(18)->text(), QStringLiteral("Outpost"));

    QCOMPARE(form->Unit1->title(), QStringLiteral("Unit"));
    QCOMPARE(form->Open1->text(), QStringLiteral("Open"));
    QCOMPARE(form->Write1->text(), QStringLiteral("Write"));
    // The two commands have no shortcut keys; from the keyboard they are reached through the menu
    // bar.
    QVERIFY(form->Open1->shortcut().isEmpty());
    QVERIFY(form->Write1->shortcut().isEmpty());
    QCOMPARE(form->openDialog()->windowTitle(), QStringLiteral("Open Unit file..."));
    QCOMPARE(form->openDialog()->nameFilters(), QStringList{"ZarnUnitFile(*.wsa)"});
    // The accessor and the member must give the same object, or settings made through one would
    // not show in the other.
    QCOMPARE(form->openDialog(), form->OpenDialog1);
}

// Presses Tab once per expected stop and compares the whole route at once, so a failure shows
// where the order first differs. The route follows the design and not the box numbers: the group
// and the check list come between LabeledEdit7 and LabeledEdit8.
void TestUnit1::tabVisitsTheControlsInOrder()
{
    openSample(); // with a movement chosen, as a user would meet the group
    box("LabeledEdit1")->setFocus();
    const QStringList expected = {
        "LabeledEdit2",
        "LabeledEdit3",
        "LabeledEdit4",
        "LabeledEdit5",
        "LabeledEdit6",
        "LabeledEdit7",
        "RadioGroup1",
        "CheckListBox1",
        "LabeledEdit8",
        "LabeledEdit9",
        "LabeledEdit10",
        "LabeledEdit11",
        "ComboBox1",
        "ComboBox2",
        "LabeledEdit1",
    };
    // The start is not recorded. It is the last of the 15 expected stops, which proves that the
    // order closes into a ring.
    QStringList visited;
    for (int i = 0; i < expected.size(); ++i) {
        // Each Tab moves the focus, so the next key goes to whichever widget holds it now.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << stopName(QApplication::focusWidget());
    }
    QCOMPARE(visited, expected);
}

void TestUnit1::menuIsReachableFromTheKeyboard()
{
    // Alt alone enters the menu bar; Return opens "Unit" and runs its first command, "Open".
    seams->nextOpenPath = samplePath;
    // Kept in a variable because the press may move the focus, and the release has to reach the
    // same widget for Alt to count as pressed alone.
    QWidget *focus = QApplication::focusWidget();
    QTest::keyPress(focus, Qt::Key_Alt);
    QTest::keyRelease(focus, Qt::Key_Alt);
    QTest::keyClick(form->MainMenu1, Qt::Key_Return);
    // The menu may open on a later turn of the event loop, so the test waits for a popup before
    // asking which one it is.
    QTRY_VERIFY(QApplication::activePopupWidget());
    QCOMPARE(QApplication::activePopupWidget(), form->Unit1);
    QTest::keyClick(form->Unit1, Qt::Key_Return);
    QTRY_COMPARE(UnitFileName, samplePath);
    QCOMPARE(seams->failures, QStringList());
}

// Each row gives the text before, the keys, the clipboard and the text after. Typed characters are
// judged one at a time, while a paste is taken or refused as a whole.
void TestUnit1::numberBoxesTakeDigitsOnly_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys"); // typed text; \b is Backspace, \x7f Delete, \x01 Home
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("result");

    QTest::newRow("letters dropped") << ""
                                     << "1a2"
                                     << ""
                                     << "12";
    QTest::newRow("signs and spaces dropped") << ""
                                              << "-3 +4$x"
                                              << ""
                                              << "34";
    QTest::newRow("backspace") << "123"
                               << "\b"
                               << ""
                               << "12";
    QTest::newRow("home and delete") << "123"
                                     << "\x01\x7f"
                                     << ""
                                     << "23";
    // The literal is split because a hex escape takes in every hex digit that follows: "\x029"
    // would be the single character 0x29, not select-all and then a 9.
    QTest::newRow("select all and type") << "123"
                                         << "\x02"
                                            "9"
                                         << ""
                                         << "9";
    QTest::newRow("paste digits") << "12"
                                  << "\x16"
                                  << "34"
                                  << "1234";
    // One bad character refuses the whole paste: the 3 in "3a" is not salvaged, so 12 does not
    // become 123.
    QTest::newRow("paste refused") << "12"
                                   << "\x16"
                                   << "3a"
                                   << "12";
    QTest::newRow("paste negative refused") << "12"
                                            << "\x16"
                                            << "-1"
                                            << "12";
    // Select all and cut leave the box empty; undo must then restore all three digits, so the
    // filter must not break the box's undo history.
    QTest::newRow("cut and undo") << "123"
                                  << "\x02\x18\x1a"
                                  << ""
                                  << "123";
}

// Replays the row's key string on one box, translating control codes into real key events so that
// they take the same path as a user's typing.
void TestUnit1::numberBoxesTakeDigitsOnly()
{
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, clipboard);
    QFETCH(QString, result);

    QLineEdit *edit = box("LabeledEdit3");
    edit->setText(start);
    edit->setFocus();
    // Puts the caret at the end with nothing selected, so Backspace on "123" removes the 3 and a
    // paste of 34 lands after 12.
    edit->end(false);
    // Set in every row, even to an empty text, so a row does not inherit the clipboard of the one
    // before.
    QApplication::clipboard()->setText(clipboard);
    for (QChar c : keys) {
        // The codes follow the Ctrl letters for paste, cut and undo (0x16 is V, 0x18 is X, 0x1a is
        // Z), but select-all uses 0x02 because 0x01 already stands for Home.
        switch (c.unicode()) {
        case '\b':
            QTest::keyClick(edit, Qt::Key_Backspace);
            break;
        case 0x7f:
            QTest::keyClick(edit, Qt::Key_Delete);
            break;
        case 0x01:
            QTest::keyClick(edit, Qt::Key_Home);
            break;
        case 0x02:
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            break;
        case 0x16:
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            break;
        case 0x18:
            QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
            break;
        case 0x1a:
            QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
            break;
        default:
            QTest::keyClicks(edit, QString(c));
        }
    }
    QCOMPARE(edit->text(), result);
}

// The main round trip: load, edit four fields by hand, write, then compare the entire file, so a
// stray change anywhere in it fails the test.
void TestUnit1::openEditWriteChangesOnlyTheEditedBytes()
{
    openSample();
    // Words are stored high byte first: 0x46 * 256 + 0x47 = 17991. Build Time's neighbour below is
    // one byte, 0x30 + 33 = 81.
    QCOMPARE(box("LabeledEdit1")->text(), QString::number((0x30 + 22) * 256 + 0x30 + 23));
    QCOMPARE(box("LabeledEdit9")->text(), QString::number(0x30 + 33));
    // The stored 3 is the list's index 4, because "None" sits in front of the value 0.
    QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("Guard"));
    QCOMPARE(form->ComboBox2->currentText(), QStringLiteral("Bullet"));
    QVERIFY(form->RadioGroup1->findChild<QRadioButton *>("RadioGroup1Choice2")->isChecked());
    QVERIFY(form->Image2->isEnabled());
    QVERIFY(!form->hasUnsavedChanges());

    // Edit as a user would: type, pick from a list, click a choice, toggle a check mark.
    QLineEdit *cost = box("LabeledEdit1");
    // 65535 is the largest value a word holds, so both bytes of Cost change to 0xFF.
    cost->setFocus();
    QTest::keyClick(cost, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(cost, "65535");
    form->ComboBox1->setFocus();
    QTest::keyClick(form->ComboBox1, Qt::Key_Down); // "Guard" -> "Area Guard"
    auto *winged = form->RadioGroup1->findChild<QRadioButton *>("RadioGroup1Choice4");
    // The click goes near the left edge, where the round indicator is; a button's widget can be
    // wider than the part that reacts to clicks.
    QTest::mouseClick(winged, Qt::LeftButton, {}, QPoint(8, winged->height() / 2));
    form->CheckListBox1->setFocus();
    // Space toggles the current row, so row 18 has to be made current first.
    form->CheckListBox1->setCurrentRow(18);
    QTest::keyClick(form->CheckListBox1, Qt::Key_Space); // "Outpost"
    QVERIFY(form->hasUnsavedChanges());

    form->Write1->trigger();
    QCOMPARE(seams->failures, QStringList());
    // A successful write makes the written values the new basis for comparison, so the edits no
    // longer count as changes.
    QVERIFY(!form->hasUnsavedChanges());

    QByteArray expected = sampleFile();
    putWord(expected, Offset::Cost, 65535);
    putWord(expected, Offset::DefaultAiCommand, 4);
    // Both edits store the number after the one loaded or chosen: the AI command goes from 3 to 4,
    // and "RadioGroup1Choice4" is stored as 4.
    putWord(expected, Offset::MovementType, 4);
    // 0x30 + 29 = 0x4D has flags 16 and 18 set already: Outpost clears bit 2.
    expected[int(Offset::PrerequisitesHigh)] = char((0x30 + 29) ^ 0x04);
    // Byte 29 goes from 0x4D to 0x49. Its bits 3 and 6 lie above the last of the 19 entries and
    // must survive, as must the 8 bytes of tail.
    QCOMPARE(readFile(samplePath), expected);
}

// Loads values that have no entry in their controls. They must be shown as unknown and written
// back unchanged, not replaced by a blank or by the nearest entry.
void TestUnit1::valuesNoEntryNamesAreShownAndKept()
{
    QByteArray bytes = sampleFile();
    // Each value lies past the end of its list: the AI commands stop at 13, the projectiles at 26
    // and the movements at 5.
    putWord(bytes, Offset::DefaultAiCommand, 14);
    putWord(bytes, Offset::ProjectileType, 27);
    putWord(bytes, Offset::MovementType, 9);
    putWord(bytes, Offset::IconCode, 107);
    writeFile(samplePath, bytes);
    openSample();

    QCOMPARE(form->ComboBox1->currentIndex(), -1);
    // The placeholder is visible because no entry is selected, so the user still sees the stored
    // number.
    QCOMPARE(form->ComboBox1->placeholderText(), QStringLiteral("value 14"));
    QCOMPARE(form->ComboBox2->placeholderText(), QStringLiteral("value 27"));
    // Without this count the loop below would pass on an empty group.
    QCOMPARE(form->RadioGroup1->findChildren<QRadioButton *>().size(), 6);
    for (QRadioButton *choice : form->RadioGroup1->findChildren<QRadioButton *>())
        QVERIFY(!choice->isChecked());
    QVERIFY2(form->RadioGroup1->toolTip().endsWith("; loaded 9 (0x0009)"),
             qPrintable(form->RadioGroup1->toolTip()));
    // With this icon code the preview is disabled, unlike with the sample's 84.
    QVERIFY(!form->Image2->isEnabled());

    form->Write1->trigger();
    QCOMPARE(seams->failures, QStringList());
    // Nothing was edited, so the write must return each unknown value exactly as it was read.
    QCOMPARE(readFile(samplePath), bytes);
}

// A refused open must leave the record, the boxes and the open file's name as they were, and must
// not redirect the next write to the missing path.
void TestUnit1::failedOpenChangesNothing()
{
    openSample();
    const QString missing = dir->filePath("missing.wsa");
    seams->nextOpenPath = missing;
    form->Open1->trigger();

    QCOMPARE(seams->failures.size(), 1);
    // The message shows the path with the platform's own separators, so the expected text is
    // converted in the same way.
    QVERIFY2(seams->failures[0].contains('"' + QDir::toNativeSeparators(missing) + '"'),
             qPrintable(seams->failures[0]));
    QVERIFY2(seams->failures[0].contains("No such file or directory"),
             qPrintable(seams->failures[0]));
    QCOMPARE(box("LabeledEdit1")->text(), QString::number((0x30 + 22) * 256 + 0x30 + 23));
    QCOMPARE(UnitFileName, samplePath);
    // The window is still usable: a write goes to the file that is open.
    form->Write1->trigger();
    // Still one message, the one from the failed open: the write added none.
    QCOMPARE(seams->failures.size(), 1);
    QCOMPARE(readFile(samplePath), sampleFile());
}

// The message column holds a fragment to look for, and the focus column the widget that must have
// the focus afterwards: the faulty box, or Cost, where the typing was, when no box is to blame.
void TestUnit1::aFailedWriteKeepsTheEditAndSaysWhy_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    QTest::newRow("empty box") << "empty Attack"
                               << "\"Attack\" must be a whole number from 0 to 65535, not \"\"."
                               << "LabeledEdit2";
    QTest::newRow("too large")
        << "Upgardes 256"
        << "\"Upgardes Needed\" must be a whole number from 0 to 255, not \"256\"."
        << "LabeledEdit9";
    QTest::newRow("no file open") << "no file"
                                  << "No unit file is open"
                                  << "LabeledEdit1";
    // Fixes the start of the message alone; the reason that follows is left open here.
    QTest::newRow("file became a folder") << "folder"
                                          << "Cannot write \""
                                          << "LabeledEdit1";
    QTest::newRow("read-only file") << "read-only"
                                    << "\": The file is read-only"
                                    << "LabeledEdit1";
}

// Makes one edit, sets up a fault, writes, and checks that one message appears and nothing is
// lost. For the two disk faults it then removes the fault and writes the same edit again.
void TestUnit1::aFailedWriteKeepsTheEditAndSaysWhy()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    if (fault != "no file")
        openSample();
    QLineEdit *cost = box("LabeledEdit1");
    cost->setFocus();
    QTest::keyClick(cost, Qt::Key_Backspace);
    QTest::keyClicks(cost, "7");
    // Read back instead of assumed, because the box starts out differently: with no file open it
    // was empty and now holds just "7".
    const QString costText = cost->text();

    if (fault == "empty Attack") {
        box("LabeledEdit2")->clear();
    } else if (fault == "Upgardes 256") {
        box("LabeledEdit9")->setText("256");
    } else if (fault == "folder") {
        // Replacing the file with a folder of the same name makes the path impossible to write as
        // a file.
        QVERIFY(QFile::remove(samplePath));
        QVERIFY(QDir().mkdir(samplePath));
    } else if (fault == "read-only") {
        QVERIFY(QFile::setPermissions(samplePath, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    }
    // Taken after the fault is set up and with hidden entries included, so a temporary file left
    // behind by the failed write would show.
    const QStringList filesBefore = QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden);
    const QByteArray recordBefore = recordBytes();

    form->Write1->trigger();

    QCOMPARE(seams->failures.size(), 1);
    QVERIFY2(seams->failures[0].contains(message), qPrintable(seams->failures[0]));
    // A value the user typed gets a warning; a failed save a critical message.
    QCOMPARE(seams->warnings.size(), fault == "empty Attack" || fault == "Upgardes 256" ? 1 : 0);
    QVERIFY2(seams->failures[0].endsWith('.'), qPrintable(seams->failures[0]));
    // The focus goes to the box that needs correcting. In the first two rows it has to move away
    // from Cost to get there.
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(cost->text(), costText);
    // The edit is kept, unwritten; with no file open it differs from no file, and closing has
    // nothing to ask about, since there is nowhere to write it.
    QCOMPARE(form->hasUnsavedChanges(), fault != "no file");
    QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden), filesBefore);
    const bool diskFault = fault == "folder" || fault == "read-only";
    if (!diskFault) { // a failing box stops the write before anything is stored
        QCOMPARE(recordBytes(), recordBefore);
    }
    // In the folder row the path names a folder at this point, so there are no file bytes to
    // compare.
    if (fault != "no file" && fault != "folder")
        QCOMPARE(readFile(samplePath), sampleFile());
    if (diskFault) { // once the fault is gone, the same edit writes
        if (fault == "folder")
            QVERIFY(QDir().rmdir(samplePath));
        else
            QVERIFY(QFile::setPermissions(samplePath,
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        form->Write1->trigger();
        // The count stays at the first failure, so the second write raised no message of its own.
        QCOMPARE(seams->failures.size(), 1);
        // Neither a change of mode nor a file made anew in the folder's place changed the bytes
        // the window read: nothing to ask about.
        QCOMPARE(seams->diskQuestions.size(), 0);
        // In the folder row nothing is left at the path, yet all 100 bytes must come back. The
        // tail therefore has to come from what the window kept of the file it read.
        QByteArray expected = sampleFile();
        putWord(expected, Offset::Cost, costText.toInt());
        QCOMPARE(readFile(samplePath), expected);
        QVERIFY(!form->hasUnsavedChanges());
    }
}

// Answering Discard gives leave to load another file but throws nothing away by itself. If the
// dialog is then cancelled, the edit must still be there and still count as unsaved.
void TestUnit1::cancelledOpenChangesNothing()
{
    openSample();
    QLineEdit *speed = box("LabeledEdit6");
    speed->setFocus();
    QTest::keyClick(speed, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(speed, "42");

    seams->answers << TForm1::ChangesAnswer::Discard;
    seams->nextOpenPath.clear(); // the dialog is cancelled
    form->Open1->trigger();

    // The question comes before the dialog, so it was asked although no file was chosen.
    QCOMPARE(seams->questions, 1);
    QCOMPARE(seams->failures, QStringList());
    QCOMPARE(speed->text(), QStringLiteral("42"));
    QVERIFY(form->hasUnsavedChanges());
    QCOMPARE(UnitFileName, samplePath);
}

// Crosses two triggers with four outcomes, which makes eight rows. A failed write must act like
// Cancel: the window stays open, or the other file stays unopened.
void TestUnit1::unsavedChangesAreAskedAbout_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("goesOn");  // the window closed, or the other file opened
    QTest::addColumn<bool>("written"); // the edit reached the file
    QTest::addColumn<bool>("writeFails");

    using A = TForm1::ChangesAnswer;
    for (const char *trigger : {"close", "open"}) {
        const QString t = trigger;
        QTest::newRow(qPrintable(t + " write")) << t << int(A::Write) << true << true << false;
        QTest::newRow(qPrintable(t + " discard")) << t << int(A::Discard) << true << false << false;
        QTest::newRow(qPrintable(t + " cancel")) << t << int(A::Cancel) << false << false << false;
        QTest::newRow(qPrintable(t + " write fails"))
            << t << int(A::Write) << false << false << true;
    }
}

// The edit is 1234 and the other file's Cost is 4321, so the box and the sample file together tell
// which of them won.
void TestUnit1::unsavedChangesAreAskedAbout()
{
    QFETCH(QString, trigger);
    QFETCH(int, answer);
    QFETCH(bool, goesOn);
    QFETCH(bool, written);
    QFETCH(bool, writeFails);

    openSample();
    const QString otherPath = dir->filePath("other.wsa");
    QByteArray other = sampleFile();
    putWord(other, Offset::Cost, 4321);
    writeFile(otherPath, other);

    QLineEdit *cost = box("LabeledEdit1");
    cost->setFocus();
    QTest::keyClick(cost, Qt::Key_A, Qt::ControlModifier);
    // 70000 is above the limit of 65535, so the write is refused at the box and no disk fault has
    // to be arranged.
    QTest::keyClicks(cost, writeFails ? "70000" : "1234");
    seams->answers << TForm1::ChangesAnswer(answer);

    bool wentOn = false;
    if (trigger == "close") {
        wentOn = form->close();
        // Closing hides the window without destroying it, so it can still be examined here and
        // deleted in cleanup().
        QCOMPARE(form->isVisible(), !wentOn);
    } else {
        seams->nextOpenPath = otherPath;
        form->Open1->trigger();
        // The open file's name changes on a successful open alone, which makes it the sign that
        // the command went through.
        wentOn = UnitFileName == otherPath;
        QCOMPARE(cost->text(), wentOn ? QStringLiteral("4321") : cost->text());
    }

    QCOMPARE(seams->questions, 1);
    QCOMPARE(wentOn, goesOn);
    QByteArray expected = sampleFile();
    if (written)
        putWord(expected, Offset::Cost, 1234);
    // This is the file that was edited, not the one opened afterwards: answering Write must save
    // to it before the other file takes its place.
    QCOMPARE(readFile(samplePath), expected);
    QCOMPARE(seams->failures.size(), writeFails ? 1 : 0);
    if (!goesOn) // everything the user typed is still there
        QCOMPARE(cost->text(), writeFails ? QStringLiteral("70000") : QStringLiteral("1234"));
}

// Opening again, writing and closing each check for changes; with an untouched record none of them
// may ask.
void TestUnit1::nothingIsAskedWithoutChanges()
{
    openSample();
    seams->nextOpenPath = samplePath;
    form->Open1->trigger();
    form->Write1->trigger();
    QVERIFY(form->close());
    QCOMPARE(seams->questions, 0);
    QCOMPARE(seams->failures, QStringList());
}

// Tries each length from 0 to 200, on both sides of the 92-byte limit: 91 is the last length
// refused, 92 the first accepted with no tail, and 200 has a tail of 108 bytes.
void TestUnit1::filesOfEveryLengthAreShownOrRefused()
{
    // A fixed seed yields the same bytes on each run, so a failure can be repeated.
    QRandomGenerator random(92);
    for (int length = 0; length <= 200; ++length) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (char &c : bytes)
            c = char(random.bounded(256));
        const QString path = dir->filePath(QStringLiteral("random %1.wsa").arg(length));
        writeFile(path, bytes);
        // The list grows across opens, so it is emptied to count the messages of this length
        // alone.
        seams->failures.clear();
        seams->nextOpenPath = path;
        form->Open1->trigger();

        if (length < int(UnitRecordSize)) {
            QCOMPARE(seams->failures.size(), 1);
            QVERIFY2(seams->failures[0].contains(QDir::toNativeSeparators(path)),
                     qPrintable(seams->failures[0]));
            // Stops at "byte" so that it matches both the singular, "is 1 byte", and the plural,
            // "is 10 bytes".
            QVERIFY2(seams->failures[0].contains(QStringLiteral("is %1 byte").arg(length)),
                     qPrintable(seams->failures[0]));
            continue;
        }
        QCOMPARE(seams->failures, QStringList());
        QCOMPARE(UnitFileName, path);
        // The casts matter where char is signed: a byte of 0xFF would otherwise count as -1 and
        // spoil the sum.
        const int cost = (uchar(bytes[22]) << 8) | uchar(bytes[23]);
        QCOMPARE(box("LabeledEdit1")->text(), QString::number(cost));
        // Written back untouched, the file is the same, tail and all.
        form->Write1->trigger();
        QCOMPARE(seams->failures, QStringList());
        // Random contents include values no entry names and flag bits no check mark shows, so this
        // also proves that those are carried through.
        QCOMPARE(readFile(path), bytes);
    }
}

// Each kind would cause trouble if simply read: a FIFO can block until someone writes to it, and
// /dev/zero has no end. An empty reason marks the row that must open.
void TestUnit1::specialFilesAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("fifo") << "fifo"
                          << "Not a regular file";
    QTest::newRow("endless device") << "/dev/zero"
                                    << "Not a regular file";
    QTest::newRow("folder") << "folder"
                            << "Is a folder";
    QTest::newRow("dangling link") << "dangling"
                                   << "No such file or directory";
    QTest::newRow("spaces and letters") << "name"
                                        << "";
}

// Checks that the path is refused with a reason and that the window can open a good file
// afterwards.
void TestUnit1::specialFilesAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    QString path = makeBadPath(dir->path(), kind);
    if (kind == "name") {
        // Not refused at all: such a name opens and writes like any other.
        path = dir->filePath(QStringLiteral("Einheit Ünter ñ 単位 %1.wsa").arg(QChar(0x263A)));
        writeFile(path, sampleFile());
    }
    seams->nextOpenPath = path;
    form->Open1->trigger();

    if (reason.isEmpty()) {
        QCOMPARE(seams->failures, QStringList());
        QCOMPARE(UnitFileName, path);
        form->Write1->trigger();
        QCOMPARE(seams->failures, QStringList());
        QCOMPARE(readFile(path), sampleFile());
        return;
    }
    QCOMPARE(seams->failures.size(), 1);
    // section() returns everything after the first '": ', so the two sides match only if the
    // message begins with exactly this prefix. The reason itself is checked in the next
    // comparison.
    QCOMPARE(seams->failures[0],
             QStringLiteral("Cannot open \"%1\": ").arg(QDir::toNativeSeparators(path))
                 + seams->failures[0].section("\": ", 1));
    QVERIFY2(seams->failures[0].contains(reason), qPrintable(seams->failures[0]));
    // The window is still usable.
    seams->failures.clear();
    // openSample() expects an empty failure list, hence the clearing just before it.
    openSample();
    QCOMPARE(UnitFileName, samplePath);
}

void TestUnit1::listsDropDownEightEntriesAtATime_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Default AI command, 15 entries") << "ComboBox1";
    QTest::newRow("Projectile Type, 28 entries") << "ComboBox2";
}

// Measures the open list instead of reading a setting, so it also catches a style that ignores the
// wanted number of rows.
void TestUnit1::listsDropDownEightEntriesAtATime()
{
    QFETCH(QString, name);
    auto *list = form->findChild<QComboBox *>(name);
    QVERIFY(list);
    list->showPopup();
    QAbstractItemView *view = list->view();
    QTRY_VERIFY(view->isVisible());
    const int rowHeight = view->sizeHintForRow(0);
    // Guards the division below, and fails plainly if the list has no row to measure.
    QVERIFY(rowHeight > 0);
    // Whole-number division ignores a few spare pixels: with rows of 17, heights from 136 to 152
    // all count as eight.
    QCOMPARE(view->viewport()->height() / rowHeight, 8);
    list->hidePopup();
}

// Uses a second window with its own open dialog, since the seam would bypass the dialog whose
// leftovers are being tested. A completion popup that stayed open would swallow the keys meant for
// the main window.
void TestUnit1::noCompletionListOutlivesTheDialog()
{
    // The window's own dialog, not the seam: its completion list is open when it is accepted.
    TForm1 real;
    // Failures go to the fixture's list, because a message box would hold up the run.
    real.prompts.showFailure = [this](const QString &message) {
        seams->failures << message;
    };
    real.show();
    QApplication::setActiveWindow(&real);
    QVERIFY(QTest::qWaitForWindowActive(&real));
    QWidget *completionList = nullptr;
    int tries = 0;
    // The dialog keeps Open1's trigger() from returning until it closes, so the code that accepts
    // it has to run from inside its event loop. It is a std::function so that it can schedule
    // itself again, and it may capture locals by reference because trigger() is still on the stack
    // while it runs.
    std::function<void()> accept = [&] {
        auto *dialog = real.findChild<QFileDialog *>("OpenDialog1");
        if (!dialog || !dialog->isVisible()) {
            if (++tries < 10000) // not up yet: look again on the next turn
                QTimer::singleShot(0, accept);
            return;
        }
        // This is the name Qt's own file dialog gives its edit; a native platform dialog has no
        // such child.
        auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
        name->setText(samplePath);
        QCompleter *completer = name->completer();
        // Shown by hand, to make certain it is open at the moment of acceptance.
        completionList = completer->popup();
        completionList->show();
        // accept() is protected in QFileDialog but public in QDialog. The function is virtual, so
        // the file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept(); // as Return on the name would
    };
    // Queued before the trigger, as nothing after it runs while the dialog is up.
    QTimer::singleShot(0, accept);
    real.Open1->trigger();

    QCOMPARE(UnitFileName, samplePath);
    QVERIFY(completionList);
    QVERIFY(!completionList->isVisible());
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    // Typing is the practical test: the key arrives in the box, which it would not if a popup
    // still held the keyboard.
    real.LabeledEdit1->setFocus();
    QTest::keyClick(real.LabeledEdit1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(real.LabeledEdit1, "9");
    QCOMPARE(real.LabeledEdit1->text(), QStringLiteral("9"));
    // The dialog offers the same file next time.
    QCOMPARE(real.OpenDialog1->selectedFiles().value(0), samplePath);
    // The 9 just typed is an unsaved change, and the window is destroyed at the end of this scope.
    real.prompts.askAboutChanges = [] {
        return TForm1::ChangesAnswer::Discard;
    };
}

// Asks for far less room than the controls need and checks that the window stops at its minimum
// size.
void TestUnit1::shrinkingCutsNoControlOff()
{
    form->resize(100, 100);
    QWidget *client = form->centralWidget();
    // The limits come from the design: the right column ends at 416 + 185 = 601, and RadioGroup1
    // ends at 296 + 121 = 417.
    QVERIFY(client->width() >= 601 && client->height() >= 417);
    // Direct children alone, since deeper ones, such as the radio buttons, have positions relative
    // to their own parent and cannot be compared with this rectangle.
    for (QWidget *control : client->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        QVERIFY2(client->rect().contains(control->geometry()), qPrintable(control->objectName()));
}

// Tests both sides of each limit, for a word box (65535 and 65536) and for a byte box (255 and
// 256), plus the empty text.
void TestUnit1::boxesAreMarkedWhileTheirTextIsWrong_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem"); // empty: the text is right, and nothing is marked

    QTest::newRow("empty") << "LabeledEdit1"
                           << ""
                           << "\"Cost\" must be a whole number from 0 to 65535, not \"\".";
    QTest::newRow("65535, the largest") << "LabeledEdit1"
                                        << "65535"
                                        << "";
    QTest::newRow("65536") << "LabeledEdit1"
                           << "65536"
                           << "\"Cost\" must be a whole number from 0 to 65535, not \"65536\".";
    QTest::newRow("255 upgrades, the largest") << "LabeledEdit9"
                                               << "255"
                                               << "";
    QTest::newRow("256 upgrades")
        << "LabeledEdit9"
        << "256"
        << "\"Upgardes Needed\" must be a whole number from 0 to 255, not \"256\".";
}

// Follows a box from right to wrong and back, then checks that a write is refused while it is
// wrong. Rows with a right text end early with a successful write.
void TestUnit1::boxesAreMarkedWhileTheirTextIsWrong()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, problem);
    openSample();
    QLineEdit *edit = box(qPrintable(name));
    // The colour and tooltip are taken after loading and before typing, to tell later whether the
    // mark was removed completely.
    const QColor normal = edit->palette().color(QPalette::Base);
    const QString facts = edit->toolTip();
    QVERIFY(!edit->property("invalid").toBool());

    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // The box is cleared separately because the empty row types nothing, which would leave the old
    // text selected but still there.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    if (problem.isEmpty()) {
        QVERIFY(!edit->property("invalid").toBool());
        QCOMPARE(edit->palette().color(QPalette::Base), normal);
        QCOMPARE(edit->toolTip(), facts);
        form->Write1->trigger();
        QCOMPARE(seams->failures, QStringList());
        return;
    }
    QVERIFY(edit->property("invalid").toBool());
    QCOMPARE(edit->toolTip(), problem);
    QCOMPARE(edit->accessibleDescription(), problem);
    const QColor marked = edit->palette().color(QPalette::Base);
    QVERIFY(marked != normal);
    QVERIFY(marked.red() > marked.green()); // reddened, yet light enough for the dark text
    // Lightness runs from 0 to 255, so a gap of more than 100 keeps the text readable on the
    // marked background.
    QVERIFY(marked.lightness() > edit->palette().color(QPalette::Text).lightness() + 100);

    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // 25 is within range for both boxes used in the rows, so the mark must go away in either.
    QTest::keyClicks(edit, "25");
    QVERIFY(!edit->property("invalid").toBool());
    QCOMPARE(edit->palette().color(QPalette::Base), normal);
    QCOMPARE(edit->toolTip(), facts);

    // Write still refuses a wrong box, in the same sentence as the tooltip.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    form->Write1->trigger();
    // Exactly one warning, equal to the tooltip seen earlier, so the two texts cannot drift apart.
    QCOMPARE(seams->warnings, QStringList{problem});
    QCOMPARE(readFile(samplePath), sampleFile());
}

// The expected texts double as a table of the record's layout. Each value is given in decimal and
// hex, and the hex of Cost, 0x4647, shows bytes 22 and 23 in file order.
void TestUnit1::tooltipsTellTheFieldsFacts()
{
    // With no file open the text ends at the range; the "loaded" part appears with the first file.
    QCOMPARE(box("LabeledEdit1")->toolTip(), QStringLiteral("Cost: offset 22, word, 0 to 65535"));
    openSample();
    QCOMPARE(box("LabeledEdit1")->toolTip(),
             QStringLiteral("Cost: offset 22, word, 0 to 65535; loaded 17991 (0x4647)"));
    QCOMPARE(box("LabeledEdit2")->toolTip(),
             QStringLiteral("Attack: offset 84, word, 0 to 65535; loaded 33925 (0x8485)"));
    QCOMPARE(box("LabeledEdit9")->toolTip(),
             QStringLiteral("Upgardes Needed: offset 33, byte, 0 to 255; loaded 81 (0x51)"));
    // Counting from "Attack" as 0, the loaded 3 is "Guard", the entry at index 4.
    QCOMPARE(form->ComboBox1->toolTip(),
             QStringLiteral("Default AI command: offset 74, word; \"None\" is stored as 0xFFFF, "
                            "then \"Attack\" as 0 to \"Destruct\" as 13; loaded 3 (0x0003)"));
    QCOMPARE(form->ComboBox2->toolTip(),
             QStringLiteral("Projectile Type: offset 88, word; \"None\" is stored as 0xFFFF, then "
                            "\"Carryal\" as 0 to \"Frigate\" as 26; loaded 23 (0x0017)"));
    QCOMPARE(form->RadioGroup1->toolTip(),
             QStringLiteral("Movement Type: offset 62, word; \"Foot\" is stored as 0 to "
                            "\"Slither\" as 5; loaded 2 (0x0002)"));
    // The flags run from the last byte backwards, eight to a byte. Entry 9 is one whole byte and 1
    // over, so byte 30, bit 1; entry 18 is two bytes and 2 over, so byte 29, bit 2.
    QCOMPARE(form->CheckListBox1->item(0)->toolTip(), QStringLiteral("Concrete: byte 31, bit 0"));
    QCOMPARE(form->CheckListBox1->item(9)->toolTip(), QStringLiteral("Windtrap: byte 30, bit 1"));
    QCOMPARE(form->CheckListBox1->item(18)->toolTip(), QStringLiteral("Outpost: byte 29, bit 2"));
}

// Uses a window that has not been shown or resized, so that its size is still the one its
// constructor set.
void TestUnit1::statusBarAddsItsHeightAndCoversNothing()
{
    // With no window manager, the client area is the designed outer size, plus the status bar.
    auto *fresh = new TForm1;
    QStatusBar *status = fresh->statusBar();
    QCOMPARE(fresh->size(), QSize(697, 480 + status->sizeHint().height()));
    fresh->show();
    // Being exposed is enough here: the layout has to be done, but no key or focus is involved.
    QVERIFY(QTest::qWaitForWindowExposed(fresh));
    QVERIFY(status->isVisible());
    const QRect client = fresh->centralWidget()->geometry();
    // Both rectangles are in the main window's coordinates, so they can be compared directly;
    // bottom() is the client area's last row.
    QVERIFY(status->geometry().top() >= client.bottom());
    QVERIFY(client.height() >= 417); // the lowest control's bottom edge
    delete fresh;
}

void TestUnit1::droppedFilesOpenOrSayWhyNot_data()
{
    QTest::addColumn<QString>("drop");
    QTest::addColumn<bool>("edited");     // an unsaved change is there before the drop
    QTest::addColumn<int>("answer");      // to the question about it
    QTest::addColumn<QString>("refusal"); // empty: the dropped file opens

    using A = TForm1::ChangesAnswer;
    QTest::newRow("one file") << "file" << false << int(A::Cancel) << "";
    QTest::newRow("one file, changes discarded") << "file" << true << int(A::Discard) << "";
    // The refusal is empty here although the file does not open: the user's Cancel stops it, and
    // that is no failure to report.
    QTest::newRow("one file, question cancelled") << "file" << true << int(A::Cancel) << "";
    QTest::newRow("two files") << "two" << false << int(A::Cancel)
                               << "Drop one unit file at a time; 2 were dropped.";
    // The fragment begins with the end of the quoted path, which differs from run to run.
    QTest::newRow("a folder") << "folder" << false << int(A::Cancel)
                              << "\": Is a folder; a folder of units opens in Zarn Unit Table.";
    QTest::newRow("a web address") << "web" << false << int(A::Cancel)
                                   << "Cannot open \"https://example.com/trike.wsa\": Only "
                                      "files on this computer can be opened.";
}

// Sends the window the same two events a real drag produces, then expects one of three ends: the
// file opens, a message says why not, or the question is cancelled and all stays as it was.
void TestUnit1::droppedFilesOpenOrSayWhyNot()
{
    QFETCH(QString, drop);
    QFETCH(bool, edited);
    QFETCH(int, answer);
    QFETCH(QString, refusal);

    openSample();
    if (edited) {
        box("LabeledEdit2")->setFocus();
        // One more digit is enough to make the record differ. Its value does not matter, since
        // neither answer used with an edit writes it.
        QTest::keyClicks(box("LabeledEdit2"), "1");
    }
    // Queued in every row; where nothing was edited, the count at the end shows it was not asked
    // for.
    seams->answers << TForm1::ChangesAnswer(answer);
    const QString other = dir->filePath("dropped.wsa");
    QByteArray bytes = sampleFile();
    putWord(bytes, Offset::Cost, 4321);
    writeFile(other, bytes);
    QList<QUrl> urls{QUrl::fromLocalFile(other)};
    if (drop == "two")
        urls << QUrl::fromLocalFile(samplePath);
    else if (drop == "folder")
        urls = {QUrl::fromLocalFile(dir->path())};
    else if (drop == "web")
        urls = {QUrl("https://example.com/trike.wsa")};

    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(form, &enter);
    // Holds for two files, a folder and a web address as well: they are accepted here so that the
    // drop can explain the refusal.
    QVERIFY(enter.isAccepted()); // files are taken, and the cursor shows it
    QDropEvent dropped(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(form, &dropped);

    // An empty refusal is not enough: after an edit, the answer must also allow the open.
    const bool opens
        = refusal.isEmpty() && (!edited || answer != int(TForm1::ChangesAnswer::Cancel));
    if (opens) {
        // The outcome may arrive after sendEvent() has returned, so each branch waits for its own
        // sign.
        QTRY_COMPARE(UnitFileName, other);
        QCOMPARE(box("LabeledEdit1")->text(), QStringLiteral("4321"));
        QCOMPARE(seams->failures, QStringList());
    } else if (!refusal.isEmpty()) {
        QTRY_COMPARE(seams->failures.size(), 1);
        QVERIFY2(seams->failures[0].contains(refusal), qPrintable(seams->failures[0]));
        QCOMPARE(UnitFileName, samplePath);
    } else {
        QTRY_COMPARE(seams->questions, 1);
        QCOMPARE(UnitFileName, samplePath);
        QVERIFY(form->hasUnsavedChanges());
    }
    // Checked in every row, after the waiting is done: an unedited record must not raise the
    // question, and an edited one must raise it once.
    QCOMPARE(seams->questions, edited ? 1 : 0);

    // Anything but files is not taken.
    QMimeData text;
    text.setText("trike");
    QDragEnterEvent notFiles(QPoint(300, 300), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(form, &notFiles);
    // Text is turned away on entry, so no drop and no message follow.
    QVERIFY(!notFiles.isAccepted());
}

// Supplies main() with a QApplication and runs the class. The .moc include after it is needed
// because a Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestUnit1)
#include "tst_unit1.moc"
