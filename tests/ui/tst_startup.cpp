// The start-up that main() runs: the application's icon and desktop name, the main window shown
// with the focus in "Cost", and the hidden picker connected to it both ways.

#include "record/UnitRecord.h"
#include "support/TestFiles.h"
#include "ui/StartUp.h"
#include "widgets/ClickableImage.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

class TestStartUp : public QObject
{
    Q_OBJECT

private slots:
    void startsAsDesigned();
    void opensTheFileGiven_data();
    void opensTheFileGiven();
};

void TestStartUp::startsAsDesigned()
{
    resetUnitState();
    const std::unique_ptr<EditorWindows> editor = StartEditor();
    TForm1 &form1 = editor->Form1;
    TForm2 &form2 = editor->Form2;
    QVERIFY(QTest::qWaitForWindowActive(&form1));

    // The window's icon at 32 px is our own picture, pixel for pixel: an icon from a wrong
    // resource path is not null, but it draws nothing.
    const QImage drawn
        = form1.windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    QImage ours(QStringLiteral(ZARN_SOURCE_DIR "/resources/ZarnUnitEditor.png"));
    QVERIFY(!ours.isNull());
    ours = ours.scaled(32, 32).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(drawn, ours);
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
    // With no file open there is nothing the pick differs from, and nothing to ask on closing.
    QVERIFY(!form1.hasUnsavedChanges());
    form1.prompts.askAboutChanges = [] {
        return TForm1::ChangesAnswer::Discard;
    };
}

void TestStartUp::opensTheFileGiven_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // empty: it opens

    QTest::newRow("a unit file") << "file"
                                 << "";
    QTest::newRow("a file:// URL") << "url"
                                   << "";
    QTest::newRow("a short file") << "short:10"
                                  << "The file is 10 bytes long, but a unit file holds at least "
                                     "92 bytes";
    QTest::newRow("a missing file") << "missing"
                                    << "No such file or directory";
    QTest::newRow("a FIFO") << "fifo"
                            << "Not a regular file (a pipe, device or socket)";
}

void TestStartUp::opensTheFileGiven()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    resetUnitState();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = makeBadPath(dir.path(), kind);
    QString argument = path;
    if (kind == "file" || kind == "url") {
        path = dir.filePath("my unit.wsa");
        writeFile(path, QByteArray(92, char(0x41)) + "tail");
        argument = kind == "url" ? QUrl::fromLocalFile(path).toString() : path;
    }

    const EditorArguments asked = ParseEditorArguments({"ZarnUnitEditor", argument});
    QCOMPARE(asked.action, EditorArguments::Action::Run);
    const std::unique_ptr<EditorWindows> editor = StartEditor(asked.unitFile);
    QStringList failures;
    editor->Form1.prompts.showFailure = [&](const QString &message) {
        failures << message;
    };
    QVERIFY(editor->Form1.isVisible());
    if (reason.isEmpty()) {
        QTRY_COMPARE(UnitFileName, path);
        QCOMPARE(editor->Form1.LabeledEdit1->text(), QString::number(0x4141));
        QCOMPARE(failures, QStringList());
    } else {
        QTRY_COMPARE(failures.size(), 1);
        QCOMPARE(failures[0], "Cannot open \"" + path + "\": " + reason + ".");
        QCOMPARE(UnitFileName, QString());
        QCOMPARE(editor->Form1.LabeledEdit1->text(), QString()); // the empty record still
    }
}

QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
