// The window and another program at work on the same unit file: what Write asks, what the
// status bar says, and what is left on disk.

#include "record/FileWatch.h"
#include "record/UnitFile.h"
#include "support/SeamedEditor.h"
#include "support/TestFiles.h"
#include "ui/Unit1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Distinct bytes in every offset, a record whose shown fields are all in range, and a tail.
QByteArray fixture()
{
    QByteArray bytes = distinctBytes(100);
    bytes[20] = 0; // icon code 84
    bytes[21] = 84;
    bytes[62] = 0; // movement 2
    bytes[63] = 2;
    bytes[74] = 0; // default AI command 3
    bytes[75] = 3;
    bytes[88] = 0; // projectile 23
    bytes[89] = 23;
    return bytes;
}

// The fixture with Cost, the word at offset 22, set to value.
QByteArray withCost(QByteArray bytes, int value)
{
    bytes[22] = char(value >> 8);
    bytes[23] = char(value);
    return bytes;
}

// Writes bytes over the file's own inode, as a tool that edits in place does.
void overwrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QCOMPARE(file.write(bytes), bytes.size());
    QVERIFY(file.resize(bytes.size()));
}

} // namespace

class TestDiskChanges : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writeAsksBeforeWritingOverAChange_data();
    void writeAsksBeforeWritingOverAChange();
    void aChangeWhileTheQuestionIsOpenIsAskedAboutAgain();
    void theQuestionOnCloseLeadsToTheSameCheck();
    void theRealQuestionNamesTheFileAndEscapeCancels();
    void theQuestionsShowAFileNameAsItReads();
    void anUnchangedWindowReloadsAChangedFile();
    void anEditedWindowSaysTheFileChanged();
    void aTouchOrAChmodAloneIsNoChange();
    void aRemovedFileIsSaidAndNotReloaded();
    void openNamesTheCopyACutOffSaveLeft();

private:
    QLabel *diskStatus() const { return form->findChild<QLabel *>("DiskStatus"); }
    void typeCost(const QString &text);

    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<SeamedEditor> editor;
};

void TestDiskChanges::init()
{
    resetUnitState();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    path = dir->filePath("trike.wsa");
    writeFile(path, fixture());
    form = std::make_unique<TForm1>();
    editor = std::make_unique<SeamedEditor>(*form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(editor->open(path));
}

void TestDiskChanges::cleanup()
{
    form->prompts.askAboutChanges = [] {
        return TForm1::ChangesAnswer::Discard;
    };
    editor.reset();
    form.reset();
}

void TestDiskChanges::typeCost(const QString &text)
{
    QLineEdit *cost = form->findChild<QLineEdit *>("LabeledEdit1");
    cost->setFocus();
    cost->selectAll();
    QTest::keyClicks(cost, text);
}

void TestDiskChanges::writeAsksBeforeWritingOverAChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("writeOver");

    for (const char *change : {"append",
                               "rewrite at the same size",
                               "rewrite at the same size, times put back",
                               "rename another over it"}) {
        QTest::addRow("%s, Cancel", change) << change << false;
        QTest::addRow("%s, Write", change) << change << true;
    }
}

void TestDiskChanges::writeAsksBeforeWritingOverAChange()
{
    QFETCH(QString, change);
    QFETCH(bool, writeOver);

    typeCost("300");
    QByteArray theirs = fixture();
    if (change == "append") {
        theirs += "appended";
        overwrite(path, theirs);
    } else if (change.startsWith("rewrite at the same size")) {
        struct stat before
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        theirs = withCost(theirs, 0x0BAD);
        overwrite(path, theirs);
        if (change.endsWith("times put back")) {
            const timespec times[2] = {before.st_atim, before.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        }
    } else if (change == "rename another over it") {
        theirs = withCost(theirs, 0x0CAB);
        writeFile(dir->filePath("other.wsa"), theirs);
        QCOMPARE(::rename(QFile::encodeName(dir->filePath("other.wsa")).constData(),
                          QFile::encodeName(path).constData()),
                 0);
    }

    editor->diskAnswers << writeOver;
    QVERIFY(editor->write());
    QCOMPARE(editor->diskQuestions, QStringList{"trike.wsa"});
    if (!writeOver) {
        QCOMPARE(readFile(path), theirs);
        QVERIFY(form->hasUnsavedChanges());
        QCOMPARE(form->findChild<QLineEdit *>("LabeledEdit1")->text(), QStringLiteral("300"));
        return;
    }
    // What the window shows, with the tail as it was loaded.
    QCOMPARE(readFile(path), withCost(fixture(), 300));
    QVERIFY(!form->hasUnsavedChanges());
    // Written, the file is the window's again: the next Write asks nothing.
    QVERIFY(editor->write());
    QCOMPARE(editor->diskQuestions.size(), 1);
}

void TestDiskChanges::aChangeWhileTheQuestionIsOpenIsAskedAboutAgain()
{
    typeCost("301");
    overwrite(path, withCost(fixture(), 0x0BAD));
    // The other program writes again while the question is open; the second is declined.
    QStringList asked;
    form->prompts.askAboutDiskChange = [&](const QString &fileName) {
        asked << fileName;
        if (asked.size() == 1)
            overwrite(path, withCost(fixture(), 0x0CAB));
        return asked.size() == 1;
    };
    QVERIFY(editor->write());
    QCOMPARE(asked, QStringList({"trike.wsa", "trike.wsa"}));
    QCOMPARE(readFile(path), withCost(fixture(), 0x0CAB));
    QVERIFY(form->hasUnsavedChanges());
}

void TestDiskChanges::theQuestionOnCloseLeadsToTheSameCheck()
{
    typeCost("301");
    overwrite(path, withCost(fixture(), 0x0BAD));
    editor->answers << TForm1::ChangesAnswer::Write;
    editor->diskAnswers << false;
    QVERIFY(!form->close());
    QVERIFY(form->isVisible());
    QCOMPARE(editor->diskQuestions, QStringList{"trike.wsa"});
    QCOMPARE(readFile(path), withCost(fixture(), 0x0BAD));
    QVERIFY(editor->failures.isEmpty());
}

void TestDiskChanges::theRealQuestionNamesTheFileAndEscapeCancels()
{
    TForm1 real; // with the window's own message box
    QVERIFY(real.loadFile(path));
    real.LabeledEdit1->setText("302");
    overwrite(path, withCost(fixture(), 0x0BAD));

    QString question;
    QStringList buttons;
    QString defaultButton;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        question = box->text();
        for (QAbstractButton *button : box->buttons())
            buttons << button->text();
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    QVERIFY(!real.writeFile());
    QCOMPARE(question,
             QStringLiteral("\"trike.wsa\" has changed on disk since it was opened. "
                            "Write over it?"));
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Cancel", "Write"}));
    QCOMPARE(defaultButton, QStringLiteral("Cancel"));
    QCOMPARE(readFile(path), withCost(fixture(), 0x0BAD));
    real.prompts.askAboutChanges = [] {
        return TForm1::ChangesAnswer::Discard;
    };
}

void TestDiskChanges::theQuestionsShowAFileNameAsItReads()
{
    // A name with a right-to-left override would show reversed ("…gpj.wsa" as "…asw.jpg").
    const QString evil = dir->filePath(QString::fromUtf8("evil\u202Egpj.wsa"));
    writeFile(evil, fixture());
    TForm1 real; // with the window's own message boxes
    QVERIFY(real.loadFile(evil));
    real.LabeledEdit1->setText("302");
    overwrite(evil, withCost(fixture(), 0x0BAD));
    QStringList questions;
    const auto answer = [&](int key) {
        QTimer::singleShot(0, [&questions, key] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            questions << box->text();
            QTest::keyClick(box, Qt::Key(key));
        });
    };
    answer(Qt::Key_Escape);
    QVERIFY(!real.writeFile());
    answer(Qt::Key_Escape);
    QCOMPARE(real.prompts.askAboutChanges(), TForm1::ChangesAnswer::Cancel); // as a close asks
    QCOMPARE(questions,
             QStringList({"\"evil\\u{202E}gpj.wsa\" has changed on disk since it was opened. "
                          "Write over it?",
                          "The unit has changes that are not written yet.\nWrite them to \""
                              + dir->path() + "/evil\\u{202E}gpj.wsa\"?"}));
    real.prompts.askAboutChanges = [] {
        return TForm1::ChangesAnswer::Discard;
    };
}

void TestDiskChanges::anUnchangedWindowReloadsAChangedFile()
{
    // Another program's save, by a rename over the file, then one in place: each is shown.
    writeFile(dir->filePath("other.wsa"), withCost(fixture(), 1234));
    QCOMPARE(::rename(QFile::encodeName(dir->filePath("other.wsa")).constData(),
                      QFile::encodeName(path).constData()),
             0);
    QLineEdit *cost = form->findChild<QLineEdit *>("LabeledEdit1");
    QTRY_COMPARE(cost->text(), QStringLiteral("1234"));
    QVERIFY(QRegularExpression("^Reloaded: changed on disk at \\d\\d:\\d\\d:\\d\\d$")
                .match(diskStatus()->text())
                .hasMatch());
    QVERIFY(!form->hasUnsavedChanges());

    overwrite(path, withCost(fixture(), 4321));
    QTRY_COMPARE(cost->text(), QStringLiteral("4321"));
    // The window's own Write is no change on disk, and clears what was said.
    QVERIFY(editor->write());
    QVERIFY(editor->diskQuestions.isEmpty());
    QCOMPARE(diskStatus()->text(), QString());
    QCoreApplication::processEvents();
    QCOMPARE(diskStatus()->text(), QString());
}

void TestDiskChanges::anEditedWindowSaysTheFileChanged()
{
    typeCost("303");
    overwrite(path, withCost(fixture(), 0x0BAD));
    QTRY_COMPARE(diskStatus()->text(), QStringLiteral("Changed on disk"));
    // The edit stays; nothing is reloaded over it.
    QCOMPARE(form->findChild<QLineEdit *>("LabeledEdit1")->text(), QStringLiteral("303"));
    QVERIFY(form->hasUnsavedChanges());
}

void TestDiskChanges::aTouchOrAChmodAloneIsNoChange()
{
    typeCost("304");
    const QString before = diskStatus()->text();
    auto *watch = form->findChild<FileWatch *>();
    QVERIFY(watch);
    QSignalSpy seen(watch, &FileWatch::changed);
    const timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(seen.wait()); // the window has looked at the file: the slot runs before the spy
    QCOMPARE(diskStatus()->text(), before);

    // Write asks nothing and keeps the mode the other program gave.
    QVERIFY(editor->write());
    QCOMPARE(editor->diskQuestions, QStringList());
    QCOMPARE(readFile(path), withCost(fixture(), 304));
    struct stat after
    {
    };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
    QCOMPARE(after.st_mode & 07777, mode_t(0600));
    QVERIFY(!form->hasUnsavedChanges());
}

void TestDiskChanges::aRemovedFileIsSaidAndNotReloaded()
{
    QVERIFY(QFile::remove(path));
    QTRY_VERIFY(diskStatus()->text().startsWith("Removed on disk at "));
    QCOMPARE(UnitFileName, path);
    // Write makes it anew, without a question.
    QVERIFY(editor->write());
    QVERIFY(editor->diskQuestions.isEmpty());
    QCOMPARE(readFile(path), fixture());
}

void TestDiskChanges::openNamesTheCopyACutOffSaveLeft()
{
    // Left by kills: a complete copy, which may hold newer bytes than the unit, is named once
    // the unit is open and kept; an unfinished one goes without a word.
    const QString complete = dir->filePath(".quad.wsa.zarn-save-ab12cd");
    const QString unfinished = dir->filePath(".quad.wsa.zarn-partial-ab12cd");
    const QString quad = dir->filePath("quad.wsa");
    writeFile(quad, fixture());
    writeFile(complete, fixture());
    writeFile(unfinished, QByteArray("cut"));
    QVERIFY(editor->open(quad));
    QCOMPARE(editor->notices,
             QStringList{"\"" + complete
                         + "\" is a copy that a save cut off before it finished left beside \""
                         + quad + "\"; the unit file is whole, and the copy may be deleted."});
    QVERIFY(QFile::exists(complete));
    QVERIFY(!QFile::exists(unfinished));
    QCOMPARE(UnitFileName, quad);
}

QTEST_MAIN(TestDiskChanges)
#include "tst_diskchanges.moc"
