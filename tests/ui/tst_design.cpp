// The design of the main window, written out a second time by hand, and checked through the real
// window: each control shows the bytes at its literal offset, and an edit of it changes exactly
// those bytes of the file. Nothing here reads the program's own tables, so a mistake made the
// same way in both directions of the transfer still fails.

#include "support/SeamedEditor.h"
#include "support/TestFiles.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "widgets/ClickableImage.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Expected layout of one number box, as plain data. The row tables in this namespace feed the
// _data methods, which turn a row into one run of a test; the test then loads a fixture whose
// bytes are known, drives the real widgets with key and mouse events, writes, and compares the
// whole file. Comparing the whole file rather than one field is what catches a write that strays
// into a neighbour.
struct BoxRow
{
    // Object name of the line edit; its caption label is found under the same name with "Label"
    // added, such as "LabeledEdit5Label".
    const char *name;
    const char *caption;
    int offset;
    int width; // bytes
    // Largest value the width can hold: 65535 for two bytes, 255 for one. The test types this plus
    // one to provoke the refusal.
    int maximum;
};

const BoxRow Boxes[] = {
    {"LabeledEdit1", "Cost", 22, 2, 65535},
    {"LabeledEdit2", "Attack", 84, 2, 65535},
    {"LabeledEdit3", "Health points", 16, 2, 65535},
    {"LabeledEdit4", "Range of shooting", 82, 2, 65535},
    {"LabeledEdit5", "Review Radius", 18, 2, 65535},
    {"LabeledEdit6", "Speed", 66, 2, 65535},
    {"LabeledEdit7", "Speed of shooting", 80, 2, 65535},
    {"LabeledEdit8", "Build Time", 24, 2, 65535},
    {"LabeledEdit9", "Upgardes Needed", 33, 1, 255},
    {"LabeledEdit10", "Threat level for AI", 48, 2, 65535},
    {"LabeledEdit11", "Turn speed", 68, 2, 65535},
};

// One choice of a list or radio group. Index and stored value are kept apart because "None" takes
// index 0 in both lists, which shifts the others by one: "Guard" is entry 4 but is stored as 3.
struct EntryRow
{
    int index;
    const char *text;
    // Value of the two-byte word in the file, high byte first; 0xFFFF stands for "None" in both
    // lists.
    int stored;
};

constexpr int CommandOffset = 74;
const EntryRow Commands[] = {
    {0, "None", 0xFFFF},
    {1, "Attack", 0},
    {2, "Move", 1},
    {3, "Retreat", 2},
    {4, "Guard", 3},
    {5, "Area Guard", 4},
    {6, "Harvest", 5},
    {7, "Return", 6},
    {8, "Stop", 7},
    {9, "Ambush", 8},
    {10, "Sabotage", 9},
    {11, "Die", 10},
    {12, "Hunt", 11},
    {13, "Deploy", 12},
    {14, "Destruct", 13},
};

constexpr int ProjectileOffset = 88;
const EntryRow Projectiles[] = {
    {0, "None", 0xFFFF},      {1, "Carryal", 0},       {2, "'Thopter", 1},
    {3, "Infantry", 2},       {4, "Troopers", 3},      {5, "Soldier", 4},
    {6, "Trooper", 5},        {7, "Saboteur", 6},      {8, "Launcher", 7},
    {9, "Deviator", 8},       {10, "Tank", 9},         {11, "Siege Tank", 10},
    {12, "Devastator", 11},   {13, "Sonic Tank", 12},  {14, "Trike", 13},
    {15, "Raider Trike", 14}, {16, "Quad", 15},        {17, "Harvester", 16},
    {18, "MCV", 17},          {19, "Death hand", 18},  {20, "Rocket", 19},
    {21, "ARocket", 20},      {22, "GRocket", 21},     {23, "Mini Rocket", 22},
    {24, "Bullet", 23},       {25, "Sonic Blast", 24}, {26, "Sand worm", 25},
    {27, "Frigate", 26},
};

// Movement has no "None" entry, so the stored word equals the index here, unlike in the two lists
// above.
constexpr int MovementOffset = 62;
const EntryRow Movements[] = {
    {0, "Foot", 0},
    {1, "Tracked", 1},
    {2, "Harvester", 2},
    {3, "Wheeled", 3},
    {4, "Winged", 4},
    {5, "Slither", 5},
};

// Place of one prerequisite mark in the file. The position of a row in the table is also its row
// in the check list, so reordering the table changes what is expected of the window.
struct FlagRow
{
    const char *name;
    int byte;
    int bit;
};

// The bytes run downwards as the list runs on: flags 0 to 7 are in byte 31, 8 to 15 in byte 30, 16
// to 18 in byte 29. "Spice silo" is flag 17, so 17 = 2 * 8 + 1 puts it in byte 31 - 2 = 29, bit 1.
const FlagRow Flags[] = {
    {"Concrete", 31, 0},      {"Concrete4", 31, 1},  {"Palace", 31, 2},   {"Light Factory", 31, 3},
    {"Heavy Factory", 31, 4}, {"Hi-tech", 31, 5},    {"IX", 31, 6},       {"WOR", 31, 7},
    {"Const Yard", 30, 0},    {"Windtrap", 30, 1},   {"Barracks", 30, 2}, {"Starport", 30, 3},
    {"Refinery", 30, 4},      {"Repair", 30, 5},     {"Wall", 30, 6},     {"Turret", 30, 7},
    {"R-turret", 29, 0},      {"Spice silo", 29, 1}, {"Outpost", 29, 2},
};

// A unit file of distinct bytes (0x30 + offset) and a tail; its list and movement words name
// entries, its icon code picture 6, and byte 29 holds bits that carry no flag.
QByteArray fixture()
{
    QByteArray bytes = distinctBytes(92);
    bytes[74] = 0x00, bytes[75] = 0x03; // "Guard"
    bytes[88] = 0x00, bytes[89] = 0x17; // "Bullet"
    bytes[62] = 0x00, bytes[63] = 0x02; // "Harvester"
    // 0xF8 sets bits 3 to 7 of byte 29 and leaves bits 0 to 2, the three flags there, clear. With
    // bytes 30 and 31 zero, no prerequisite is ticked at the start, while a write that dropped the
    // other bits would show.
    bytes[29] = char(0xF8), bytes[30] = 0x00, bytes[31] = 0x00;
    return bytes + "TAIL";
}

// Takes the array by value, so the caller's bytes stay as they were and the result can serve as
// the expected file. The high byte goes first: 0x1234 becomes 0x12 at offset and 0x34 after it.
// Both positions must lie inside the array.
QByteArray withWord(QByteArray bytes, int offset, int value)
{
    bytes[offset] = char(value >> 8);
    bytes[offset + 1] = char(value & 0xFF);
    return bytes;
}

int wordAt(const QByteArray &bytes, int offset)
{
    // The casts to uchar matter where char is signed: the fixture's word at offset 82 is 0x82
    // 0x83, and without them the sign bits would spoil the result, which should be 33411.
    return (uchar(bytes[offset]) << 8) | uchar(bytes[offset + 1]);
}

// Finds a radio button by its exact text, or gives nullptr when the group has none, so a renamed
// choice fails in the test that looks it up.
QRadioButton *choiceNamed(QGroupBox *group, const QString &text)
{
    for (QRadioButton *choice : group->findChildren<QRadioButton *>()) {
        if (choice->text() == text)
            return choice;
    }
    return nullptr;
}

// A left or other click in the middle of a widget.
void clickMiddle(QWidget *widget, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(widget, button, {}, QPoint(widget->width() / 2 + 1, widget->height() / 2));
}

} // namespace

// Qt Test runs init and cleanup around each test, and for a data-driven test around each of its
// rows, so a row starts with a new window and a new folder and cannot lean on what an earlier row
// left.
class TestDesign : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void numberBoxesAreAsDesigned_data();
    void numberBoxesAreAsDesigned();
    void listsHoldTheDesignedEntries_data();
    void listsHoldTheDesignedEntries();
    void movementChoicesAreAsDesigned_data();
    void movementChoicesAreAsDesigned();
    void movementNamingNoChoiceIsKeptAfterOneThatDid();
    void prerequisitesAreListedAsDesigned_data();
    void prerequisitesAreListedAsDesigned();
    void everyKindOfEditIsAnUnsavedChange_data();
    void everyKindOfEditIsAnUnsavedChange();
    void everyKindOfEditIsMarkedUntilWritten_data();
    void everyKindOfEditIsMarkedUntilWritten();
    void statusBarSaysFileAndWrite();
    void escapeOnTheRealQuestionCancels();
    void onlyTheLeftButtonClicks_data();
    void onlyTheLeftButtonClicks();

private:
    bool openFile(const QByteArray &bytes);
    // One edit of a control of the kind, as a user makes it: "box", "list", "movement",
    // "check mark" or "icon pick"; true when it was made.
    bool editOneControl(const QString &kind);

    // Not released in cleanup: the next init replaces it, and the old folder is deleted with its
    // object then.
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    std::unique_ptr<TForm1> form;
    // Owned here; the form gets a bare pointer through setIconPicker, so the picker has to outlive
    // the form.
    std::unique_ptr<TForm2> picker;
    // Built on *form and therefore released before it. Tests open and write through it, queue
    // answers for the window's questions in it, and read back the failures and the number of
    // questions.
    std::unique_ptr<SeamedEditor> editor;
};

void TestDesign::init()
{
    resetUnitState();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    path = dir->filePath("unit.wsa");
    form = std::make_unique<TForm1>();
    picker = std::make_unique<TForm2>();
    form->setIconPicker(picker.get());
    editor = std::make_unique<SeamedEditor>(*form);
    form->show();
    // A widget gets real keyboard focus only in the active window, and the tests set focus before
    // typing, so init waits for activation rather than just for the window to appear.
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void TestDesign::cleanup()
{
    // A test that stops at a failed check can leave an edit unwritten. Should the window ask about
    // it while being torn down, this answers at once, where a modal box would hang the run.
    form->prompts.askAboutChanges = [] {
        return TForm1::ChangesAnswer::Discard;
    };
    editor.reset();
    form.reset();
    picker.reset();
}

// Replaces the file at path and opens it through the editor. Called twice in a test, it loads the
// second set of bytes into the same window, which is how leftovers from the first load are found.
bool TestDesign::openFile(const QByteArray &bytes)
{
    writeFile(path, bytes);
    return editor->open(path);
}

bool TestDesign::editOneControl(const QString &kind)
{
    // Ctrl+A selects the old number so that the key replaces it: the fixture's word at offset 18,
    // 16963, becomes 7.
    if (kind == "box") {
        form->LabeledEdit5->setFocus();
        QTest::keyClick(form->LabeledEdit5, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form->LabeledEdit5, "7");
    } else if (kind == "list") {
        // The fixture selects "Bullet", entry 24, so one step down lands on "Sonic Blast", entry
        // 25. An entry must exist below the loaded one, or the key would change nothing.
        form->ComboBox2->setFocus();
        QTest::keyClick(form->ComboBox2, Qt::Key_Down);
    } else if (kind == "movement") {
        // The fixture loads "Harvester", so "Winged" is a real change. The click goes near the
        // left edge, on the round indicator, because a radio button wider than its text ignores
        // clicks in the empty part.
        QRadioButton *winged = choiceNamed(form->RadioGroup1, "Winged");
        QTest::mouseClick(winged, Qt::LeftButton, {}, QPoint(8, winged->height() / 2));
    } else if (kind == "check mark") {
        form->CheckListBox1->setFocus();
        // Row 3 is "Light Factory", unticked in the fixture; everyKindOfEditIsMarkedUntilWritten
        // looks at this same row for the mark.
        form->CheckListBox1->setCurrentRow(3);
        QTest::keyClick(form->CheckListBox1, Qt::Key_Space);
    } else if (kind == "icon pick") {
        // Two steps: a click on the preview must open the picker, and a click on a picture must
        // close it again. Either one failing gives false. The picture has to differ from the
        // fixture's picture 6 to count as an edit.
        clickMiddle(form->Image2);
        if (!picker->isVisible())
            return false;
        QTest::mouseClick(picker->Image1, Qt::LeftButton, {}, QPoint(40, 30)); // picture 10
        return !picker->isVisible();
    } else {
        // An unknown kind fails the caller's QVERIFY, so a mistyped row name cannot pass as an
        // edit that was made.
        return false;
    }
    return true;
}

void TestDesign::numberBoxesAreAsDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("maximum");
    for (const BoxRow &row : Boxes) {
        QTest::newRow(row.caption)
            << row.name << row.caption << row.offset << row.width << row.maximum;
    }
}

void TestDesign::numberBoxesAreAsDesigned()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(int, offset);
    QFETCH(int, width);
    QFETCH(int, maximum);

    const QByteArray original = fixture();
    QVERIFY(openFile(original));
    auto *box = form->findChild<QLineEdit *>(name);
    QVERIFY(box);
    // Checks the visible caption and, next, the name given to screen readers; the refusal message
    // below must use the same words.
    QCOMPARE(form->findChild<QLabel *>(name + "Label")->text(), caption);
    QCOMPARE(box->accessibleName(), caption);
    // The expected number is worked out from the raw bytes: Cost at offset 22 is 0x46 0x47, so
    // 17991, and the one-byte field at offset 33 is 0x51, so 81.
    const int loaded = width == 2 ? wordAt(original, offset) : uchar(original[offset]);
    QCOMPARE(box->text(), QString::number(loaded));

    // A value one past the field's range is refused with its message, writing nothing.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QString::number(maximum + 1));
    QVERIFY(!editor->write());
    QCOMPARE(editor->failures.constLast(),
             QStringLiteral("\"%1\" must be a whole number from 0 to %2, not \"%3\".")
                 .arg(caption)
                 .arg(maximum)
                 .arg(maximum + 1));
    QCOMPARE(readFile(path), original);

    // The refused number is still in the box, so it has to be selected again before the next one
    // is typed.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // The two bytes of 0x1234 differ, so a write in the wrong byte order fails. 0xAB, typed as
    // 171, has its top bit set, which also tests a byte above 127.
    const int value = width == 2 ? 0x1234 : 0xAB;
    QTest::keyClicks(box, QString::number(value));
    QVERIFY(editor->write());
    QByteArray expected = original;
    if (width == 2)
        expected = withWord(expected, offset, value);
    else
        expected[offset] = char(value);
    QCOMPARE(readFile(path), expected);
}

void TestDesign::listsHoldTheDesignedEntries_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored");
    for (const EntryRow &row : Commands) {
        // The prefix keeps row names apart, since both tables have an entry called "None".
        QTest::addRow("command %s", row.text)
            << "ComboBox1" << CommandOffset << row.index << row.text << row.stored;
    }
    for (const EntryRow &row : Projectiles) {
        QTest::addRow("projectile %s", row.text)
            << "ComboBox2" << ProjectileOffset << row.index << row.text << row.stored;
    }
}

// Tests the two directions separately for each entry: first loading a stored value, then choosing
// the entry and writing. Both are held against the same literal number, not against each other.
void TestDesign::listsHoldTheDesignedEntries()
{
    QFETCH(QString, list);
    QFETCH(int, offset);
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(int, stored);
    auto *combo = form->findChild<QComboBox *>(list);
    QVERIFY(combo);

    // Shown: the stored value selects the entry.
    QVERIFY(openFile(withWord(fixture(), offset, stored)));
    QCOMPARE(combo->currentIndex(), index);
    QCOMPARE(combo->currentText(), text);

    // Collected: choosing the entry by keyboard stores the value, and nothing else changes.
    const QByteArray start = withWord(fixture(), offset, index == 0 ? 0 : 0xFFFF);
    QVERIFY(openFile(start));
    combo->setFocus();
    // Home goes to entry 0 and each Down moves one on, so "Guard" takes four. This also proves the
    // order of the entries, as a swapped pair would end on the wrong text.
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentText(), text);
    QVERIFY(editor->write());
    QCOMPARE(readFile(path), withWord(start, offset, stored));
}

void TestDesign::movementChoicesAreAsDesigned_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored");
    for (const EntryRow &row : Movements)
        QTest::newRow(row.text) << row.text << row.stored;
}

void TestDesign::movementChoicesAreAsDesigned()
{
    QFETCH(QString, text);
    QFETCH(int, stored);
    QCOMPARE(form->RadioGroup1->title(), QStringLiteral("Movement Type"));
    QRadioButton *choice = choiceNamed(form->RadioGroup1, text);
    QVERIFY(choice);

    QVERIFY(openFile(withWord(fixture(), MovementOffset, stored)));
    QVERIFY(choice->isChecked());

    // Starting with no button checked makes the click a real change for all six choices, and shows
    // that the check from the load just before has gone.
    const QByteArray start = withWord(fixture(), MovementOffset, 9); // names no choice
    QVERIFY(openFile(start));
    QVERIFY(!choice->isChecked());
    QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(8, choice->height() / 2));
    QVERIFY(editor->write());
    QCOMPARE(readFile(path), withWord(start, MovementOffset, stored));
}

// Qt will not uncheck the checked button of an exclusive group by setChecked(false) alone, so
// "Tracked" could stay checked after a file with movement 9 is loaded. The next write would then
// store 1 over the 9, which the last comparison would catch.
void TestDesign::movementNamingNoChoiceIsKeptAfterOneThatDid()
{
    QVERIFY(openFile(withWord(fixture(), MovementOffset, 1))); // "Tracked"
    const QByteArray unnamed = withWord(fixture(), MovementOffset, 9);
    QVERIFY(openFile(unnamed));
    for (QRadioButton *choice : form->RadioGroup1->findChildren<QRadioButton *>())
        QVERIFY2(!choice->isChecked(), qPrintable(choice->text()));
    QVERIFY(editor->write());
    QCOMPARE(readFile(path), unnamed);
}

void TestDesign::prerequisitesAreListedAsDesigned_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("bit");
    // Counts along with the table, giving the list row where each name is expected.
    int flag = 0;
    for (const FlagRow &row : Flags) {
        QTest::newRow(row.name) << flag << row.name << row.byte << row.bit;
        ++flag;
    }
}

void TestDesign::prerequisitesAreListedAsDesigned()
{
    QFETCH(int, flag);
    QFETCH(QString, name);
    QFETCH(int, byte);
    QFETCH(int, bit);
    QListWidget *list = form->CheckListBox1;
    // The rows check the names one at a time, so the count is what catches an extra entry at the
    // end of the list.
    QCOMPARE(list->count(), 19);
    QCOMPARE(list->item(flag)->text(), name);

    // Shown: only this flag's mark is set.
    QByteArray one = fixture();
    // OR keeps the bits already there: for "R-turret" byte 29 goes from 0xF8 to 0xF9, for "Const
    // Yard" byte 30 goes from 0x00 to 0x01.
    one[byte] = char(uchar(one[byte]) | (1 << bit));
    QVERIFY(openFile(one));
    for (int i = 0; i < list->count(); ++i)
        QCOMPARE(list->item(i)->checkState() == Qt::Checked, i == flag);

    // Collected: ticking it sets exactly its bit; byte 29's other bits stay as loaded.
    const QByteArray none = fixture();
    QVERIFY(openFile(none));
    list->setFocus();
    list->setCurrentRow(flag);
    QTest::keyClick(list, Qt::Key_Space);
    QVERIFY(editor->write());
    // The same bytes that were loaded to show the mark are expected back from ticking it, so both
    // directions are tied to one literal bit.
    QCOMPARE(readFile(path), one);
}

void TestDesign::everyKindOfEditIsAnUnsavedChange_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"box", "list", "movement", "check mark", "icon pick"})
        QTest::newRow(kind) << kind;
}

void TestDesign::everyKindOfEditIsAnUnsavedChange()
{
    QFETCH(QString, kind);
    QVERIFY(openFile(fixture()));
    QVERIFY(!form->hasUnsavedChanges());

    QVERIFY(editOneControl(kind));
    QVERIFY(form->hasUnsavedChanges());

    // Open of another file, with the changes discarded, starts clean.
    editor->answers << TForm1::ChangesAnswer::Discard;
    const QString other = dir->filePath("other.wsa");
    writeFile(other, fixture());
    QVERIFY(editor->open(other));
    QCOMPARE(editor->questions, 1);
    QVERIFY(!form->hasUnsavedChanges());
}

void TestDesign::everyKindOfEditIsMarkedUntilWritten_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("clearedBy");
    for (const char *kind : {"box", "list", "movement", "check mark", "icon pick"}) {
        QTest::addRow("%s, Write", kind) << kind << "Write";
        QTest::addRow("%s, Open", kind) << kind << "Open";
    }
}

void TestDesign::everyKindOfEditIsMarkedUntilWritten()
{
    QFETCH(QString, kind);
    QFETCH(QString, clearedBy);
    QVERIFY(openFile(fixture()));

    // Whether the control of this kind shows a change.
    const auto marked = [&] {
        if (kind == "box")
            return form->findChild<QLabel *>("LabeledEdit5Label")->font().bold();
        if (kind == "list")
            return form->Label3->font().bold();
        if (kind == "movement")
            return form->RadioGroup1->font().bold();
        if (kind == "check mark")
            return form->CheckListBox1->item(3)->font().bold();
        return (form->Panel1->frameShadow() == QFrame::Sunken);
    };
    QVERIFY(!marked());
    QVERIFY(!form->isWindowModified());

    QVERIFY(editOneControl(kind));
    QVERIFY(marked());
    QVERIFY(form->isWindowModified());
    // Only the edited control is marked: the others keep their plain captions.
    QVERIFY(kind == "box" || !form->findChild<QLabel *>("LabeledEdit1Label")->font().bold());
    // The title text itself stays the same after an edit; the change shows in the window's
    // modified state.
    QCOMPARE(form->windowTitle(), QStringLiteral("Zarn Unit Editor"));

    if (clearedBy == "Write") {
        QVERIFY(editor->write());
    } else {
        editor->answers << TForm1::ChangesAnswer::Discard;
        // Opens the same path again. Nothing has been written, so the file still holds the
        // fixture, and the marks must go even though the name did not change.
        QVERIFY(editor->open(path));
    }
    QVERIFY(!marked());
    QVERIFY(!form->isWindowModified());
}

void TestDesign::statusBarSaysFileAndWrite()
{
    auto *file = form->findChild<QLabel *>("FileStatus");
    auto *write = form->findChild<QLabel *>("WriteStatus");
    QVERIFY(file && write);
    QCOMPARE(file->text(), QStringLiteral("No unit file open"));
    // Empty until there is something to say: opening a file leaves it empty too, and the first
    // edit fills it.
    QCOMPARE(write->text(), QString());

    QVERIFY(openFile(fixture()));
    QCOMPARE(file->text(), QDir::toNativeSeparators(path));
    QCOMPARE(write->text(), QString());
    form->LabeledEdit1->setFocus();
    QTest::keyClick(form->LabeledEdit1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form->LabeledEdit1, "1");
    QCOMPARE(write->text(), QStringLiteral("Not written"));
    QVERIFY(editor->write());
    // The time depends on when the test runs, so its form is matched instead of its value.
    QVERIFY2(
        QRegularExpression("^Written at \\d\\d:\\d\\d:\\d\\d$").match(write->text()).hasMatch(),
        qPrintable(write->text()));
}

void TestDesign::escapeOnTheRealQuestionCancels()
{
    // The window's own message box, not the seam: Escape on it must keep the window and the edit.
    TForm1 real;
    // Replaces just the file dialog. The question about changes is left as the window has it,
    // since that box is what is tested.
    real.prompts.chooseUnitFile = [this] {
        return path;
    };
    real.show();
    QApplication::setActiveWindow(&real);
    QVERIFY(QTest::qWaitForWindowActive(&real));
    const QByteArray original = fixture();
    writeFile(path, original);
    real.Open1->trigger();
    QCOMPARE(UnitFileName, path);
    real.LabeledEdit1->setFocus();
    QTest::keyClicks(real.LabeledEdit1, "9");
    const QString typed = real.LabeledEdit1->text();

    QString question;
    QStringList buttons;
    int tries = 0;
    // A std::function, so that the lambda can name itself and be scheduled again. It captures
    // locals by reference, which holds because close() below does not return until the box is
    // answered.
    std::function<void()> answer = [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            // The limit ends the polling if no box ever appears, for instance when the window
            // closes without asking; the checks after close() then fail.
            if (++tries < 10000) // the box is not up yet: look again on the next turn
                QTimer::singleShot(0, answer);
            return;
        }
        question = box->text();
        for (QAbstractButton *button : box->buttons())
            buttons << button->text();
        QTest::keyClick(box, Qt::Key_Escape);
    };
    // Must be scheduled before close(), which stays inside the box's own event loop; that loop is
    // what runs the timer.
    QTimer::singleShot(0, answer);

    QVERIFY(!real.close());
    QCOMPARE(question,
             "The unit has changes that are not written yet.\nWrite them to \"" + path + "\"?");
    // Button order in a message box differs between platforms, so the texts are sorted before they
    // are compared.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Cancel", "Discard", "Write"}));
    QVERIFY(real.isVisible());
    QVERIFY(real.hasUnsavedChanges());
    QCOMPARE(real.LabeledEdit1->text(), typed);
    QCOMPARE(readFile(path), original);
    // This window is a local one that cleanup does not know about, and it still holds its edit
    // when it goes out of scope, so it needs its own answer here.
    real.prompts.askAboutChanges = [] {
        return TForm1::ChangesAnswer::Discard;
    };
}

void TestDesign::onlyTheLeftButtonClicks_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("button");
    for (const char *target : {"preview", "grid"}) {
        // The button travels through an int column and is turned back into a Qt::MouseButton at
        // the click.
        QTest::addRow("%s, right button", target) << target << int(Qt::RightButton);
        QTest::addRow("%s, middle button", target) << target << int(Qt::MiddleButton);
    }
}

void TestDesign::onlyTheLeftButtonClicks()
{
    QFETCH(QString, target);
    QFETCH(int, button);
    const QByteArray original = fixture();
    QVERIFY(openFile(original));

    if (target == "preview") {
        clickMiddle(form->Image2, Qt::MouseButton(button));
        QVERIFY(!picker->isVisible());
    } else {
        // A left click opens the picker first, so the grid is there to be clicked. The picker
        // staying open after the other button shows that no picture was taken.
        clickMiddle(form->Image2);
        QVERIFY(picker->isVisible());
        clickMiddle(picker->Image1, Qt::MouseButton(button));
        QVERIFY(picker->isVisible());
    }
    QVERIFY(!form->hasUnsavedChanges());
    // Writing with nothing edited must give back the loaded bytes, tail included, so a pick that
    // went unreported would still show here.
    QVERIFY(editor->write());
    QCOMPARE(readFile(path), original);
}

// Supplies main with a QApplication, which the widgets need. The include after it brings in the
// moc output that a Q_OBJECT class declared in a .cpp file requires.
QTEST_MAIN(TestDesign)
#include "tst_design.moc"
