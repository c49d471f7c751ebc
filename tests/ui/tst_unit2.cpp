/*
 * Drives the editor window and its icon picker through real widgets and checks the unit record,
 * the preview and the picker's grid. Qt Test runs init before and cleanup after every data row, so
 * a row gets fresh forms, a fresh temporary folder and a reset record. A typical test loads a
 * pattern file, opens the picker through the preview Image2, picks by click, key or direct call,
 * then reads the two icon bytes back from the shared record. The numbers rest on a grid of 8
 * columns and 6 rows of 32 x 24 cells, where picture n is stored as n + 63 up to 43, and 44 to 48
 * share code 64 with picture 1.
 */
#include "record/UnitFile.h"
#include "record/UnitRecord.h"
#include "support/DesignOffsets.h"
#include "support/SeamedEditor.h"
#include "support/TestFiles.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "widgets/ClickableImage.h"
#include "widgets/IconPictures.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A loadable unit file whose icon word is 0x1246. The high byte is deliberately not zero: the
// preview goes by the low byte, 70 - 63 = 7, while a pick of another picture must clear the high
// byte.
QByteArray patternFile()
{
    QByteArray bytes = distinctBytes(92, 0x12, 7);
    bytes[int(Offset::IconCode)] = char(0x12);
    bytes[int(Offset::IconCode) + 1] = char(70); // picture 7, so the preview is enabled
    return bytes;
}

// A left click at a point of a widget. QTest treats the point (0, 0) as "the centre", so the
// events are made here.
void clickAt(QWidget *widget, const QPoint &point)
{
    const QPointF local(point);
    const QPointF global(widget->mapToGlobal(point));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, {}, {});
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// QImage's comparison treats images of different pixel formats as unequal, so both sides of a
// comparison go through here first.
QImage asRgb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestUnit2 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pickStoresTheCodeOfThePictureClicked_data();
    void pickStoresTheCodeOfThePictureClicked();
    void clickOutsideTheGridPicksNothing_data();
    void clickOutsideTheGridPicksNothing();
    void pickedIconSurvivesWriteAndReload_data();
    void pickedIconSurvivesWriteAndReload();
    void disabledPreviewDoesNotOpenThePicker();
    void closingOnlyHides();
    void activationRedrawsTheGrid();
    void hiddenPickerIsDrawnWhenShown();
    void gridTooltipsGiveTheCode();
    void keysMoveAndPick_data();
    void keysMoveAndPick();
    void currentPictureIsFramedAndTheOneUnderThePointerLit();
    void previewIsAButtonForScreenReaders();

private:
    void openFile(const QByteArray &bytes);

    // Deletes the folder with its files when init replaces it for the next row; path points inside
    // it.
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    // Both forms are created in init and deleted by hand in cleanup; form1 holds a pointer to
    // form2 as its picker.
    TForm1 *form1 = nullptr;
    TForm2 *form2 = nullptr;
    // Built on *form1, so it has to go before that form is deleted.
    std::unique_ptr<SeamedEditor> seams;
};

void TestUnit2::init()
{
    // The record is global state that outlives the forms, so it is reset before new ones are built
    // on it.
    resetUnitState();
    dir = std::make_unique<QTemporaryDir>();
    path = dir->filePath("unit.wsa");

    form1 = new TForm1;
    form2 = new TForm2;
    form1->setIconPicker(form2);
    seams = std::make_unique<SeamedEditor>(*form1);
    form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(form1));
}

void TestUnit2::cleanup()
{
    // Copied out first, because the list goes away with seams a few lines below.
    const QStringList failures = seams->failures;
    // Replaces the question about unsaved changes with a fixed answer, so that a test which leaves
    // an edit behind cannot stall the teardown on a prompt.
    form1->prompts.askAboutChanges = [] {
        return TForm1::ChangesAnswer::Discard;
    };
    seams.reset();
    delete form1;
    delete form2;
    // Compared last: a failing QCOMPARE returns at once, and earlier it would leave the forms
    // undeleted.
    QCOMPARE(failures, QStringList());
}

// A failing QVERIFY here returns from this helper alone; the calling test is marked as failed but
// runs on.
void TestUnit2::openFile(const QByteArray &bytes)
{
    writeFile(path, bytes);
    QVERIFY(form1->loadFile(path));
}

void TestUnit2::pickStoresTheCodeOfThePictureClicked_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<int>("picture");
    QTest::addColumn<int>("code");

    // The rows sit on both sides of cell borders. For (112, 60) the column is 112 / 32 = 3 and the
    // row 60 / 24 = 2, so the picture is 2 * 8 + 3 + 1 = 20 and its code 83.
    QTest::newRow("grid's first pixel") << QPoint(0, 0) << 1 << 64;
    QTest::newRow("last pixel of cell 1") << QPoint(31, 23) << 1 << 64;
    QTest::newRow("first pixel of cell 2") << QPoint(32, 0) << 2 << 65;
    QTest::newRow("below cell 1") << QPoint(31, 24) << 9 << 72;
    QTest::newRow("centre of cell 20") << QPoint(3 * 32 + 16, 2 * 24 + 12) << 20 << 83;
    QTest::newRow("last column, top") << QPoint(255, 0) << 8 << 71;
    QTest::newRow("corner of cell 43") << QPoint(2 * 32, 5 * 24) << 43 << 106;
    QTest::newRow("last pixel of cell 43") << QPoint(3 * 32 - 1, 143) << 43 << 106;
    // Code 106 of picture 43 is the highest; from 44 on the pick falls back to 64.
    QTest::newRow("cell 44") << QPoint(3 * 32, 5 * 24) << 44 << 64;
    QTest::newRow("grid's last pixel") << QPoint(255, 143) << 48 << 64;
}

void TestUnit2::pickStoresTheCodeOfThePictureClicked()
{
    QFETCH(QPoint, pixel);
    QFETCH(int, picture);
    QFETCH(int, code);

    openFile(patternFile());
    QTest::mouseClick(form1->Image2, Qt::LeftButton);
    QVERIFY(form2->isVisible());
    // Taken after the picker has opened, so the comparison below covers the pick alone.
    const QByteArray before = recordBytes();

    clickAt(form2->Image1, pixel);

    QVERIFY(form2->isHidden());
    QCOMPARE(int(GetRecordWord(Offset::IconCode)), code);
    // The whole record is compared, so a pick that touched a byte outside the icon word would show
    // up.
    QByteArray expected = before;
    expected[int(Offset::IconCode)] = 0;
    expected[int(Offset::IconCode) + 1] = char(code);
    QCOMPARE(recordBytes(), expected);
    QCOMPARE(asRgb(form1->Image2->pixmap().toImage()), asRgb(LoadIconPicture(picture)));
    QVERIFY(form1->hasUnsavedChanges());
}

void TestUnit2::clickOutsideTheGridPicksNothing_data()
{
    QTest::addColumn<QPoint>("point");
    // These points would give plausible cells without a range check: x = 256 divides to column 8,
    // which counts on to picture 9, and y = 144 to row 6, picture 49. In C++ -1 / 32 and -1 / 24
    // are 0, so the negative points would land in cell 1.
    QTest::newRow("right of it") << QPoint(256, 10);
    QTest::newRow("below it") << QPoint(10, 144);
    QTest::newRow("left of it") << QPoint(-1, 10);
    QTest::newRow("above it") << QPoint(10, -1);
}

void TestUnit2::clickOutsideTheGridPicksNothing()
{
    QFETCH(QPoint, point);

    openFile(patternFile());
    form1->Image2Click();
    QCOMPARE(PictureAtGridPoint(point), std::nullopt);
    // Calls the handler directly, since a real click at these points would not belong to the
    // image.
    form2->Image1Click(point);
    QVERIFY(form2->isVisible());
    QCOMPARE(recordBytes(), patternFile());
    QVERIFY(!form1->hasUnsavedChanges());
}

void TestUnit2::pickedIconSurvivesWriteAndReload_data()
{
    QTest::addColumn<int>("picture");
    // Covers both ends of the pictures with a code of their own and the five that share code 64.
    // For those the reload finds picture 1's code, so the test holds only if both look alike in
    // the preview.
    for (int n : {1, 2, 42, 43, 44, 45, 46, 47, 48})
        QTest::newRow(qPrintable(QString::number(n))) << n;
}

void TestUnit2::pickedIconSurvivesWriteAndReload()
{
    QFETCH(int, picture);

    openFile(patternFile());
    form1->Image2Click();
    form2->PickIconCell(picture);
    // Kept before the write, because the reload below sets the preview again.
    const QImage shown = asRgb(form1->Image2->pixmap().toImage());
    QVERIFY(form1->writeFile());

    QVERIFY(form1->loadFile(path));
    QVERIFY(form1->Image2->isEnabled());
    // What the preview showed after the pick is what a reload of the written file shows.
    QCOMPARE(asRgb(form1->Image2->pixmap().toImage()), shown);
}

void TestUnit2::disabledPreviewDoesNotOpenThePicker()
{
    QByteArray bytes = patternFile();
    // 107 is one above the highest code, 106. With the high byte left at 0x12 the word is 18 * 256
    // + 107 = 4715, the number the messages must quote.
    bytes[int(Offset::IconCode) + 1] = char(107);
    openFile(bytes);
    QVERIFY(!form1->Image2->isEnabled());
    // The tooltip says how to mend the file; a screen reader hears why the button is greyed.
    QCOMPARE(form1->Image2->toolTip(),
             "The stored icon code 4715 (0x126B) names no picture, so the picker does not open "
             "for it. Store a picture with zarn-unit set FILE Icon=N, N from 1 to 48, for "
             "example: zarn-unit set \""
                 + path + "\" Icon=1");
    QAccessibleInterface *preview = QAccessible::queryAccessibleInterface(form1->Image2);
    QVERIFY(preview);
    QCOMPARE(preview->text(QAccessible::Description),
             QStringLiteral("The stored icon code 4715 (0x126B) names no picture, so the picker "
                            "does not open for it."));
    // Qt does not hand mouse clicks to a disabled widget, so the direct call that follows checks
    // that the handler itself refuses too.
    QTest::mouseClick(form1->Image2, Qt::LeftButton);
    form1->Image2Click();
    QVERIFY(form2->isHidden());

    // A good file must enable the same preview again, so the disabled state does not stick.
    openFile(patternFile());
    QVERIFY(form1->Image2->isEnabled());
    QTest::mouseClick(form1->Image2, Qt::LeftButton);
    QVERIFY(form2->isVisible());
}

void TestUnit2::closingOnlyHides()
{
    // Becomes null if the form is destroyed, which shows whether closing deleted it. The picker
    // has to survive, as form1 opens it again and cleanup deletes it.
    QPointer<TForm2> picker(form2);
    form1->Image2Click();
    QVERIFY(form2->isVisible());
    QCOMPARE(form2->windowTitle(), QStringLiteral("Select icon"));
    QCOMPARE(form2->Image1->geometry(), QRect(0, 0, 256, 144));
    QCOMPARE(form2->size(), QSize(256, 144));

    QVERIFY(form2->close());
    QVERIFY(picker);
    QVERIFY(form2->isHidden());
    // No file was loaded, so the record is still all zeros and must stay so after either way of
    // closing.
    QCOMPARE(UnitRecord, UnitRecordBytes{});

    form1->Image2Click();
    QVERIFY(form2->isVisible());
    QTest::keyClick(form2, Qt::Key_Escape);
    QVERIFY(form2->isHidden());
    QCOMPARE(UnitRecord, UnitRecordBytes{});
}

void TestUnit2::activationRedrawsTheGrid()
{
    form1->Image2Click();
    // A black grid stands in for stale contents; without it the pictures drawn on opening would
    // pass the check even if activation redrew nothing.
    QImage blank(IconGridSize, QImage::Format_RGB32);
    blank.fill(Qt::black);
    form2->setGrid(blank);

    QApplication::setActiveWindow(form2);
    // Activation can arrive later from the window system, so each switch is waited for before the
    // next step.
    QVERIFY(QTest::qWaitForWindowActive(form2));
    QApplication::setActiveWindow(form1);
    QVERIFY(QTest::qWaitForWindowActive(form1));

    const QImage grid = asRgb(form2->Image1->pixmap().toImage());
    QCOMPARE(grid.size(), IconGridSize);
    for (int n = 1; n <= IconPictureCount; ++n) {
        // No file is loaded, so no cell carries the frame of a current picture and all 48 must
        // equal the plain pictures.
        const QImage cell = grid.copy(QRect(IconGridPosition(n), IconPictureSize));
        QVERIFY2(cell == asRgb(LoadIconPicture(n)), qPrintable(QString::number(n)));
    }
}

void TestUnit2::hiddenPickerIsDrawnWhenShown()
{
    // Activations while the picker is hidden leave its grid for later; showing it draws it.
    QImage blank(IconGridSize, QImage::Format_RGB32);
    blank.fill(Qt::black);
    form2->setGrid(blank);
    QApplication::setActiveWindow(form1);
    QVERIFY(QTest::qWaitForWindowActive(form1));
    form1->Image2Click();
    const QImage grid = asRgb(form2->Image1->pixmap().toImage());
    // The last cell is enough to tell a drawn grid from the black one, and the check runs straight
    // after the call without waiting for an activation.
    QCOMPARE(grid.copy(QRect(IconGridPosition(48), IconPictureSize)), asRgb(LoadIconPicture(48)));
}

void TestUnit2::gridTooltipsGiveTheCode()
{
    QCOMPARE(form2->Image1->toolTipAt(QPoint(0, 0)),
             QStringLiteral("Picture 1, stored as code 64"));
    // Column 70 / 32 = 2 and row 130 / 24 = 5 give 5 * 8 + 2 + 1 = 43.
    QCOMPARE(form2->Image1->toolTipAt(QPoint(70, 130)),
             QStringLiteral("Picture 43, stored as code 106"));
    QCOMPARE(form2->Image1->toolTipAt(QPoint(255, 143)),
             QStringLiteral("Picture 48, stored as code 64"));
}

void TestUnit2::keysMoveAndPick_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("code"); // stored by the pick; 0: no pick

    // The file's picture is 7, where the keyboard cursor starts.
    QTest::newRow("Return picks the current") << QList<int>{Qt::Key_Return} << 7 + 63;
    QTest::newRow("Right, Space") << QList<int>{Qt::Key_Right, Qt::Key_Space} << 8 + 63;
    // Down adds 8 and Left takes 1: 7, 15, 23, 22, stored as 85.
    QTest::newRow("Down, Down, Left, Enter")
        << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Left, Qt::Key_Enter} << 22 + 63;
    QTest::newRow("Up from the top row stays") << QList<int>{Qt::Key_Up, Qt::Key_Return} << 7 + 63;
    QTest::newRow("Home") << QList<int>{Qt::Key_Home, Qt::Key_Return} << 1 + 63;
    QTest::newRow("Left from the first stays")
        << QList<int>{Qt::Key_Home, Qt::Key_Left, Qt::Key_Return} << 1 + 63;
    QTest::newRow("End: the placeholder's code") << QList<int>{Qt::Key_End, Qt::Key_Return} << 64;
    QTest::newRow("End, Up: picture 40")
        << QList<int>{Qt::Key_End, Qt::Key_Up, Qt::Key_Return} << 40 + 63;
    // Goes 48, 40, 48 and then stays, since a ninth picture further down does not exist in the
    // grid.
    QTest::newRow("Down from the bottom row stays")
        << QList<int>{Qt::Key_End, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << 64;
    QTest::newRow("Escape picks nothing") << QList<int>{Qt::Key_Right, Qt::Key_Escape} << 0;
}

void TestUnit2::keysMoveAndPick()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, code);
    openFile(patternFile());
    QTest::mouseClick(form1->Image2, Qt::LeftButton);
    QVERIFY(form2->isVisible());
    // Keys go to the form rather than to its image. The last key in each row picks or escapes, and
    // either one hides the picker.
    for (int key : keys)
        QTest::keyClick(form2, Qt::Key(key));
    QVERIFY(form2->isHidden());
    // Code 0 marks the Escape row, where the file's low byte 70 must remain.
    QCOMPARE(int(UnitRecord[int(Offset::IconCode) + 1]), code == 0 ? 70 : code);
    // Picking again the picture the file holds (code 70) changes nothing.
    QCOMPARE(form1->hasUnsavedChanges(), code != 0 && code != 70);
}

void TestUnit2::currentPictureIsFramedAndTheOneUnderThePointerLit()
{
    openFile(patternFile()); // picture 7
    QTest::mouseClick(form1->Image2, Qt::LeftButton);
    // Reads the pixmap anew on each call, so later calls see redraws.
    const auto cellOf = [&](int n) {
        return asRgb(form2->Image1->pixmap().toImage())
            .copy(QRect(IconGridPosition(n), IconPictureSize));
    };
    QVERIFY(cellOf(7) != asRgb(LoadIconPicture(7)));
    // Picture 6 is the neighbour on the left and serves as the control: neither the frame of 7 nor
    // the highlight of 20 may spill into it.
    QCOMPARE(cellOf(6), asRgb(LoadIconPicture(6)));
    QCOMPARE(cellOf(20), asRgb(LoadIconPicture(20)));

    const QPointF over(IconGridPosition(20) + QPoint(5, 5));
    // A move with no button held, at (96 + 5, 48 + 5), inside cell 20.
    QMouseEvent move(
        QEvent::MouseMove, over, form2->Image1->mapToGlobal(over), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(form2->Image1, &move);
    // Polls instead of checking once, which leaves room for a redraw that comes after the event.
    // The frame on 7 must outlast the highlight.
    QTRY_VERIFY(cellOf(20) != asRgb(LoadIconPicture(20)));
    QVERIFY(cellOf(7) != asRgb(LoadIconPicture(7)));
    QCOMPARE(cellOf(6), asRgb(LoadIconPicture(6)));
}

void TestUnit2::previewIsAButtonForScreenReaders()
{
    openFile(patternFile());
    QAccessibleInterface *preview = QAccessible::queryAccessibleInterface(form1->Image2);
    QVERIFY(preview);
    QCOMPARE(preview->role(), QAccessible::Button);
    QCOMPARE(preview->text(QAccessible::Name), QStringLiteral("Icon"));
    QAccessibleActionInterface *actions = preview->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // The press action must open the picker just as a mouse click on the preview does.
    actions->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(form2->isVisible());
}

QTEST_MAIN(TestUnit2)
#include "tst_unit2.moc"
