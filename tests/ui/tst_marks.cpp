// The change marks as a user sees them, by the window's pixels before a change, after it, after
// Write and after Open, and as a screen reader hears them, through the accessible interface.

#include "record/UnitFile.h"
#include "support/SeamedEditor.h"
#include "support/TestFiles.h"
#include "ui/StartUp.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "widgets/ClickableImage.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Distinct bytes with every shown field in range: Cost 300, "Guard", "Bullet", "Wheeled",
// Light Factory checked and picture 21; then a tail.
QByteArray fixture()
{
    // The pattern fills the 92-byte record first and the lines below overwrite the fields that
    // must be in range. Words are stored high byte first, so 1 and 44 make 1 * 256 + 44 = 300.
    QByteArray bytes = distinctBytes(92, 0);
    bytes[20] = 0, bytes[21] = 84; // picture 21
    bytes[22] = 1, bytes[23] = 44; // Cost 300
    // These three bytes hold prerequisite bits. Clearing the first two and setting only bit 3 of
    // the last (1 << 3 is 0x08) leaves Light Factory as the one checked here.
    bytes[29] = 0, bytes[30] = 0, bytes[31] = 0x08;
    bytes[33] = 2;                 // Upgardes Needed 2
    bytes[62] = 0, bytes[63] = 3;  // Wheeled
    bytes[74] = 0, bytes[75] = 3;  // Guard
    bytes[88] = 0, bytes[89] = 23; // Bullet
    return bytes + "tail";
}

// Grabs are brought to one pixel format, so that two of them can be compared as whole images and
// read pixel by pixel.
QImage shot(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QString described(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Description) : QStringLiteral("<none>");
}

// The pixels of the two-pixel ring just outside a rectangle.
QList<QRgb> ringAround(const QImage &image, const QRect &inner)
{
    QList<QRgb> ring;
    // For a 32 by 24 rectangle the outer one is 36 by 28, which leaves 1008 - 768 = 240 ring
    // pixels. The rectangle must lie at least two pixels inside the image, or pixel() would be
    // asked for points outside it.
    const QRect outer = inner.adjusted(-2, -2, 2, 2);
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (!inner.contains(x, y))
                ring << image.pixel(x, y);
        }
    }
    return ring;
}

} // namespace

// Each test, and each row of a table-driven one, starts with a new window that has the fixture
// open. The tests then type and click as a user would, and compare grabs of the central widget or
// accessible descriptions.
class TestMarks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyMarkShowsAndGoes_data();
    void everyMarkShowsAndGoes();
    void theIconsMarkIsARingInTheHighlight();
    void thePickersFrameAndCursorShow();
    void screenReadersHearWhatChanged();
    void aSecondFileLeavesNoMark();
    void onlyAnotherValueIsAChange_data();
    void onlyAnotherValueIsAChange();
    void whatTheFileHoldsFollowsEveryWrite();

private:
    QWidget *client() const { return editor->Form1.centralWidget(); }
    void pickIcon(int picture);

    // The directory and its files are removed when this is replaced by the next init or destroyed
    // with the test object.
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    std::unique_ptr<EditorWindows> editor;
    // Built on editor->Form1 and declared after editor, so that it is destroyed first.
    std::unique_ptr<SeamedEditor> seams;
};

void TestMarks::init()
{
    resetUnitState();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    path = dir->filePath("trike.wsa");
    writeFile(path, fixture());
    editor = std::make_unique<EditorWindows>();
    // Form1 opens this picker when its icon is clicked, so pickIcon depends on the connection made
    // here.
    editor->Form1.setIconPicker(&editor->Form2);
    seams = std::make_unique<SeamedEditor>(editor->Form1);
    editor->Form1.show();
    // The window has to be exposed before the tests send it clicks and keys. A failed check in
    // init keeps the test itself from running.
    QVERIFY(QTest::qWaitForWindowExposed(&editor->Form1));
    QVERIFY(seams->open(path));
}

void TestMarks::cleanup()
{
    // Tests may end with unsaved edits, and a question raised while the windows go away must be
    // answered without a user. The lambda captures nothing, so it stays valid after seams is gone.
    editor->Form1.prompts.askAboutChanges = [] {
        return TForm1::ChangesAnswer::Discard;
    };
    seams.reset();
    editor.reset();
}

// Picks a picture the way a user does: a click on the preview opens the picker, and a click on a
// cell closes it. The visibility check right after the first click requires the picker to open
// without blocking.
void TestMarks::pickIcon(int picture)
{
    QTest::mouseClick(editor->Form1.Image2, Qt::LeftButton, {}, QPoint(16, 12));
    QVERIFY(editor->Form2.isVisible());
    // The centre of the picture's cell. Picture 30 gives 29 % 8 = 5 and 29 / 8 = 3, so the click
    // lands at (5 * 32 + 16, 3 * 24 + 12) = (176, 84).
    const QPoint cell((picture - 1) % 8 * 32 + 16, (picture - 1) / 8 * 24 + 12);
    QTest::mouseClick(editor->Form2.Image1, Qt::LeftButton, {}, cell);
    QVERIFY(!editor->Form2.isVisible());
}

void TestMarks::everyMarkShowsAndGoes_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("marked"); // the control whose pixels show the mark

    QTest::newRow("a box's caption in bold") << "box"
                                             << "LabeledEdit1Label";
    QTest::newRow("a wrong box in red") << "wrong box"
                                        << "LabeledEdit9";
    QTest::newRow("a list's caption in bold") << "list"
                                              << "Label2";
    QTest::newRow("the movement group's title in bold") << "movement"
                                                        << "RadioGroup1";
    QTest::newRow("a prerequisite in bold") << "prerequisite"
                                            << "CheckListBox1";
    QTest::newRow("the icon's ring") << "icon"
                                     << "IconMark";
}

// Compares one area of the window in up to four states: as loaded, edited, written, and with the
// original file opened again. The edit name selects the input to send, and marked names the widget
// whose area is watched.
void TestMarks::everyMarkShowsAndGoes()
{
    QFETCH(QString, edit);
    QFETCH(QString, marked);
    TForm1 &form = editor->Form1;
    QWidget *control = client()->findChild<QWidget *>(marked);
    QVERIFY2(control, qPrintable(marked));
    // The ring lies outside the panel; its place is the area to look at.
    const QRect area = marked == "IconMark" ? form.Panel1->geometry().adjusted(-2, -2, 2, 2)
                                            : control->geometry();
    // geometry() is relative to the parent, so the crop fits only controls that are direct
    // children of the central widget.
    const QImage before = shot(client()).copy(area);

    if (edit == "box") {
        form.LabeledEdit1->setFocus();
        QTest::keyClick(form.LabeledEdit1, Qt::Key_End);
        QTest::keyClicks(form.LabeledEdit1, "1");
    } else if (edit == "wrong box") {
        form.LabeledEdit9->setFocus();
        QTest::keyClick(form.LabeledEdit9, Qt::Key_End);
        QTest::keyClicks(form.LabeledEdit9, "99"); // 299, past the byte's 255
    } else if (edit == "list") {
        form.ComboBox1->setFocus();
        QTest::keyClick(form.ComboBox1, Qt::Key_Down);
    } else if (edit == "movement") {
        // The first button is not the fixture's choice, so selecting it is a change. The click
        // goes near the left edge, onto the round indicator, because a radio button ignores clicks
        // beyond its indicator and text.
        QRadioButton *foot = form.RadioGroup1->findChildren<QRadioButton *>().value(0);
        QTest::mouseClick(foot, Qt::LeftButton, {}, QPoint(6, foot->height() / 2));
    } else if (edit == "prerequisite") {
        // The item has to start unchecked: if it is still unchecked after the click, the click did
        // not toggle it and the space key does.
        QListWidgetItem *item = form.CheckListBox1->item(0);
        const QRect rect = form.CheckListBox1->visualItemRect(item);
        QTest::mouseClick(form.CheckListBox1->viewport(), Qt::LeftButton, {}, rect.center());
        if (item->checkState() == Qt::Unchecked) // a click on the text only selects it
            QTest::keyClick(form.CheckListBox1, Qt::Key_Space);
    } else {
        pickIcon(30);
    }
    // Shows that the input reached its control, so that a failure of the pixel check below is
    // about the mark and not about a missed click.
    QVERIFY(form.hasUnsavedChanges());
    const QImage changed = shot(client()).copy(area);
    QVERIFY2(changed != before, "the change shows no mark");

    if (edit == "wrong box") {
        // The box's background, right of its text: reddened, then as it was.
        const QPoint background(area.width() - 4, area.height() / 2);
        const QColor red = changed.pixelColor(background);
        // A grey or white background has equal red and green and fails this; the margin of 40 asks
        // for a tint that can be seen.
        QVERIFY2(red.red() > red.green() + 40, qPrintable(red.name()));
        QTest::keyClick(form.LabeledEdit9, Qt::Key_Backspace);
        QTest::keyClick(form.LabeledEdit9, Qt::Key_Backspace); // 2 again
        QCOMPARE(shot(client()).copy(area).pixelColor(background), before.pixelColor(background));
        // The edit has been taken back by now, so this row has nothing to write.
        return;
    }
    QVERIFY(seams->write());
    const QImage written = shot(client()).copy(area);
    // Written, the control is as the file holds it now: unmarked, though its value changed.
    QVERIFY2(written != changed, "the mark stays after Write");
    // Write put the edited value into the file. Restoring the original bytes and opening them
    // again makes the first grab the right one to compare with.
    writeFile(path, fixture());
    QVERIFY(seams->open(path));
    form.CheckListBox1->clearSelection(); // the click selected a row; the mark is the font
    form.CheckListBox1->setCurrentRow(-1);
    QCOMPARE(shot(client()).copy(area), before);
}

// Checks the ring in both directions: no pixel of it has the highlight colour before the pick, and
// every one has it afterwards, so a broken or thinner ring fails.
void TestMarks::theIconsMarkIsARingInTheHighlight()
{
    TForm1 &form = editor->Form1;
    const QRect panel = form.Panel1->geometry();
    const QColor highlight = form.palette().color(QPalette::Highlight);
    for (QRgb pixel : ringAround(shot(client()), panel))
        QVERIFY(QColor(pixel) != highlight);
    // The panel's own pixels with the old picture, kept to show later that the preview has changed
    // too.
    const QImage inside = shot(client()).copy(panel);

    pickIcon(30);
    for (QRgb pixel : ringAround(shot(client()), panel))
        QCOMPARE(QColor(pixel), highlight);
    // The preview itself stays where the layout puts it, showing the new picture.
    QCOMPARE(form.Image2->mapTo(client(), QPoint(0, 0)), panel.topLeft());
    QVERIFY(shot(client()).copy(panel) != inside);
}

void TestMarks::thePickersFrameAndCursorShow()
{
    TForm2 &picker = editor->Form2;
    QTest::mouseClick(editor->Form1.Image2, Qt::LeftButton, {}, QPoint(16, 12));
    QVERIFY(picker.isVisible());
    const QColor highlight = picker.palette().color(QPalette::Highlight);
    // Picture 21 is the file's: the second cell of the third row.
    const QRect current(32 * 4, 24 * 2, 32, 24);
    // Picture 21 has column 20 % 8 = 4 and row 20 / 8 = 2, both counted from zero, so its cell
    // starts at (128, 48). The two samples below, at (129, 59) and (143, 49), lie on the left and
    // top sides of the frame.
    const QImage framed = shot(picker.Image1);
    QCOMPARE(QColor(framed.pixel(current.left() + 1, current.center().y())), highlight);
    QCOMPARE(QColor(framed.pixel(current.center().x(), current.top() + 1)), highlight);

    // Moves the cursor one cell to the right, to picture 22. That cell must look different, while
    // the frame stays on the picture the file holds.
    QTest::keyClick(&picker, Qt::Key_Right);
    const QImage cursor = shot(picker.Image1);
    const QRect next = current.translated(32, 0);
    QVERIFY(cursor.copy(next) != framed.copy(next));
    QCOMPARE(QColor(cursor.pixel(current.left() + 1, current.center().y())), highlight);
    QTest::keyClick(&picker, Qt::Key_Escape);
}

// Follows one description per kind of control through an edit and a Write. An unchanged box
// describes its field; a changed control names the value in the file, not the new one.
void TestMarks::screenReadersHearWhatChanged()
{
    TForm1 &form = editor->Form1;
    QCOMPARE(described(form.LabeledEdit1),
             QStringLiteral("Cost: offset 22, word, 0 to 65535; loaded 300 (0x012C)"));
    form.LabeledEdit1->setFocus();
    QTest::keyClick(form.LabeledEdit1, Qt::Key_End);
    QTest::keyClicks(form.LabeledEdit1, "1");
    QCOMPARE(described(form.LabeledEdit1), QStringLiteral("Changed; the file holds 300."));

    form.ComboBox1->setFocus();
    QTest::keyClick(form.ComboBox1, Qt::Key_Down);
    QCOMPARE(described(form.ComboBox1), QStringLiteral("Changed; the file holds Guard."));
    QRadioButton *foot = form.RadioGroup1->findChildren<QRadioButton *>().value(0);
    QTest::mouseClick(foot, Qt::LeftButton, {}, QPoint(6, foot->height() / 2));
    QCOMPARE(described(form.RadioGroup1), QStringLiteral("Changed; the file holds Wheeled."));
    pickIcon(30);
    QCOMPARE(described(form.Image2), QStringLiteral("Changed; the file holds picture 21."));

    // Each prerequisite says where the record keeps it.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(form.CheckListBox1);
    QVERIFY(list);
    // Collects the descriptions of all rows first, so that a failed check can print the whole
    // list.
    QStringList items;
    for (int i = 0; i < list->childCount(); ++i)
        items << list->child(i)->text(QAccessible::Description);
    QVERIFY2(items.contains("Light Factory: byte 31, bit 3."), qPrintable(items.join('|')));
    QVERIFY2(items.contains("Outpost: byte 29, bit 2."), qPrintable(items.join('|')));

    QVERIFY(seams->write());
    // After Write the edited values are what the file holds. Only the "Changed" prefix is ruled
    // out here, not the exact text.
    QVERIFY(!described(form.ComboBox1).startsWith("Changed"));
    QVERIFY(!described(form.LabeledEdit1).startsWith("Changed"));
    QVERIFY(!described(form.Image2).startsWith("Changed"));
}

// Leaves two edits unsaved, opens another file over them, and expects the same pixels as a new
// window that opened only that file. A mark or value left from the first file would show as a
// difference.
void TestMarks::aSecondFileLeavesNoMark()
{
    TForm1 &form = editor->Form1;
    form.LabeledEdit1->setFocus();
    QTest::keyClicks(form.LabeledEdit1, "7");
    pickIcon(30);
    QByteArray other = fixture();
    other[23] = 45; // Cost 301
    // The low byte 90 stands for picture 90 - 63 = 27.
    other[21] = 90; // picture 27
    const QString second = dir->filePath("quad.wsa");
    writeFile(second, other);
    // The answer has to be queued before open(), which asks about the unsaved edits.
    seams->answers << TForm1::ChangesAnswer::Discard;
    QVERIFY(seams->open(second));
    const QImage shown = shot(client());

    // The same file in a window that never saw another.
    EditorWindows fresh;
    fresh.Form1.setIconPicker(&fresh.Form2);
    // Declared after fresh, so it is destroyed before the window it works on, the same order as in
    // cleanup.
    SeamedEditor freshSeams(fresh.Form1);
    fresh.Form1.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh.Form1));
    QVERIFY(freshSeams.open(second));
    // Focus is taken from both boxes, since a text cursor or focus frame in only one window would
    // make the grabs differ.
    form.LabeledEdit1->clearFocus();
    fresh.Form1.LabeledEdit1->clearFocus();
    QCOMPARE(shot(client()), shot(fresh.Form1.centralWidget()));
    QVERIFY(shown.size() == shot(client()).size());
}

// Each row gives keys, the text they leave in the box, whether that counts as a change, and the
// description expected. What counts is the number and not its spelling: "0300" is still 300.
void TestMarks::onlyAnotherValueIsAChange_data()
{
    QTest::addColumn<QList<int>>("keys"); // typed into "Cost", which the file holds as 300
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("heard"); // the box's description

    const int home = Qt::Key_Home, end = Qt::Key_End, back = Qt::Key_Backspace;
    // Unchanged, a screen reader hears the box's facts, its tooltip.
    const QString facts = "Cost: offset 22, word, 0 to 65535; loaded 300 (0x012C)";
    QTest::newRow("a leading zero") << QList<int>{home, Qt::Key_0} << "0300" << false << facts;
    QTest::newRow("two leading zeros")
        << QList<int>{home, Qt::Key_0, Qt::Key_0} << "00300" << false << facts;
    // End and Backspace leave "30", and the 0 makes it "300" again, so having been edited is not
    // enough to be marked.
    QTest::newRow("typed away and back")
        << QList<int>{end, back, Qt::Key_0} << "300" << false << facts;
    QTest::newRow("another value")
        << QList<int>{end, Qt::Key_1} << "3001" << true << "Changed; the file holds 300.";
    // 300000 is above 65535. The text counts as a change, but the description gives the reason it
    // is refused instead of the value in the file.
    QTest::newRow("a text the field cannot take")
        << QList<int>{end, Qt::Key_0, Qt::Key_0, Qt::Key_0} << "300000" << true
        << "\"Cost\" must be a whole number from 0 to 65535, not \"300000\".";
    QTest::newRow("emptied") << QList<int>{end, back, back, back} << "" << true
                             << "\"Cost\" must be a whole number from 0 to 65535, not \"\".";
}

void TestMarks::onlyAnotherValueIsAChange()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, text);
    QFETCH(bool, changed);
    QFETCH(QString, heard);
    TForm1 &form = editor->Form1;
    QWidget *caption = client()->findChild<QWidget *>("LabeledEdit1Label");
    const QImage before = shot(caption);

    form.LabeledEdit1->setFocus();
    for (int key : keys)
        QTest::keyClick(form.LabeledEdit1, Qt::Key(key));
    QCOMPARE(form.LabeledEdit1->text(), text);

    // The caption's pixels, the modified flag, what a screen reader hears and the question on
    // closing all say the same.
    QCOMPARE(shot(caption) != before, changed);
    QCOMPARE(form.isWindowModified(), changed);
    QCOMPARE(form.hasUnsavedChanges(), changed);
    QCOMPARE(described(form.LabeledEdit1), heard);
    // No answer is queued, so the question gets Cancel. An unchanged form closes without asking.
    form.close();
    QCOMPARE(seams->questions, changed ? 1 : 0);
    QCOMPARE(form.isVisible(), changed); // the question's answer, Cancel, keeps it open
}

// Writes twice and expects the value that later edits are compared with to move each time: from
// 300 to 3001, then to 3002.
void TestMarks::whatTheFileHoldsFollowsEveryWrite()
{
    TForm1 &form = editor->Form1;
    QLineEdit *cost = form.LabeledEdit1;
    cost->setFocus();
    QTest::keyClick(cost, Qt::Key_End);
    QTest::keyClick(cost, Qt::Key_1); // 3001
    QVERIFY(seams->write());
    // Backspace turns 3001 into 300, and the 2 makes it 3002.
    QTest::keyClick(cost, Qt::Key_Backspace);
    QTest::keyClick(cost, Qt::Key_2); // 3002
    QVERIFY(seams->write());
    // After the second Write the file holds 3002, and that is what the box's facts say.
    QCOMPARE(cost->toolTip(), "Cost: offset 22, word, 0 to 65535; loaded 3002 (0x0BBA)");
    QTest::keyClick(cost, Qt::Key_Backspace);
    QTest::keyClick(cost, Qt::Key_3);
    QCOMPARE(described(cost), "Changed; the file holds 3002.");
    // The box now reads 3003, yet its tooltip still gives the value in the file; only the
    // description follows the edit.
    QCOMPARE(cost->toolTip(), "Cost: offset 22, word, 0 to 65535; loaded 3002 (0x0BBA)");
}

// These tests show real widgets, so they need the full QApplication this macro creates.
QTEST_MAIN(TestMarks)
#include "tst_marks.moc"
