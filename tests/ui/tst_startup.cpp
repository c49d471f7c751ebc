// The start-up that main() runs: the application's icon and desktop name, the main window shown
// with the focus in "Cost", and the hidden picker connected to it both ways.

#include "record/UnitRecord.h"
#include "support/TestFiles.h"
#include "ui/ClickableImage.h"
#include "ui/StartUp.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

class TestStartUp : public QObject
{
    Q_OBJECT

private slots:
    void startsAsDesigned();
};

void TestStartUp::startsAsDesigned()
{
    resetUnitState();
    const std::unique_ptr<EditorWindows> editor = StartEditor();
    TForm1 &form1 = editor->Form1;
    TForm2 &form2 = editor->Form2;
    QVERIFY(QTest::qWaitForWindowActive(&form1));

    QVERIFY(!QApplication::windowIcon().isNull());
    QVERIFY(!form1.windowIcon().isNull());
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("net.zarn.uniteditor"));
    QCOMPARE(form1.windowTitle(), QStringLiteral("Zarn Unit Editor"));
    QCOMPARE(form2.windowTitle(), QStringLiteral("Select icon"));
    QVERIFY(form1.isVisible());
    QVERIFY(!form2.isVisible());
    QCOMPARE(QApplication::focusWidget(), form1.findChild<QLineEdit *>("LabeledEdit1"));
    QCOMPARE(recordBytes(), QByteArray(92, '\0'));

    // A click on the preview shows the picker; a pick comes back to the preview.
    QTest::mouseClick(form1.Image2, Qt::LeftButton, {}, QPoint(16, 12));
    QVERIFY(form2.isVisible());
    QTest::mouseClick(form2.Image1, Qt::LeftButton, {}, QPoint(72, 30)); // picture 11
    QVERIFY(!form2.isVisible());
    QVERIFY(!form1.Image2->pixmap().isNull());
    QCOMPARE(int(UnitRecord[21]), 11 + 63);
    QVERIFY(form1.hasUnsavedChanges());
    form1.askAboutChanges = [](bool) {
        return TForm1::ChangesAnswer::Discard;
    };
}

QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
