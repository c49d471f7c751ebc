// Zarn Unit Table as it starts from a command line: a name that shows nothing is said in a box
// and on standard error, and the program ends with 1; an empty folder opens and says so. Run
// through the probe, TableMain as main() calls it, in a process of its own.

#include "support/ChildProcess.h"
#include "support/PrivateSettings.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestTableMain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theDoorSaysWhatCannotBeShown_data();
    void theDoorSaysWhatCannotBeShown();

private:
    QTemporaryDir dir;
};

void TestTableMain::initTestCase()
{
    UsePrivateSettings();
    QVERIFY(dir.isValid());
    // Reached by uid 65534 too.
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    QVERIFY(QDir(dir.path()).mkpath("empty"));
    QVERIFY(QDir(dir.path()).mkpath("closed"));
    QCOMPARE(::chmod(QFile::encodeName(dir.filePath("closed")).constData(), 0700), 0);
    writeFile(dir.filePath("trike.wsa"), QByteArray(92, 'x'));
    writeFile(dir.filePath("notes.txt"), "not a folder");
}

void TestTableMain::theDoorSaysWhatCannotBeShown_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("asNobody");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");  // on standard output, %1 the folder
    QTest::addColumn<QString>("error"); // on standard error

    const QString titled = "\", titled \"Zarn Unit Table\"\n";
    const QString missing = "Cannot open \"%1/no-such-folder\": there is no such file or folder.";
    QTest::newRow("a folder that is not there")
        << QStringList{"no-such-folder"} << false << 1 << "box \"" + missing + titled
        << "ZarnUnitTable: " + missing + "\n";
    const QString gone = "Cannot open \"%1/gone.wsa\": there is no such file or folder.";
    QTest::newRow("one of the files is not there")
        << QStringList{"trike.wsa", "gone.wsa"} << false << 1 << "box \"" + gone + titled
        << "ZarnUnitTable: " + gone + "\n";
    const QString closed = "Cannot open \"%1/closed\": it is not a folder that can be read.";
    QTest::newRow("a folder uid 65534 cannot read")
        << QStringList{"closed"} << true << 1 << "box \"" + closed + titled
        << "ZarnUnitTable: " + closed + "\n";
    QTest::newRow("an empty folder")
        << QStringList{"empty"} << false << 0
        << "window \"%1/empty[*] — Zarn Unit Table\", shown \"No unit files (*.wsa) in "
           "\"%1/empty\".\"\n"
        << QString();
    QTest::newRow("a file that cannot be read is a row")
        << QStringList{"trike.wsa"} << false << 0
        << "window \"Zarn Unit Table[*]\", shown \"1 unit shown\"\n"
        << QString();
}

void TestTableMain::theDoorSaysWhatCannotBeShown()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, asNobody);
    QFETCH(int, status);
    QFETCH(QString, said);
    QFETCH(QString, error);
    if (asNobody && !runningAsRoot())
        QSKIP("Without root there is no other user to be, and the owner reads its own folders.");

    for (QString &argument : arguments)
        argument = dir.filePath(argument);
    QProcess probe;
    probe.setWorkingDirectory(dir.path());
    if (asNobody)
        probe.start("setpriv",
                    QStringList{"--reuid", "65534", "--regid", "65534", "--clear-groups", PROBE}
                        + arguments);
    else
        probe.start(PROBE, arguments);
    QVERIFY(probe.waitForFinished(120000));
    // The program's own lines; Qt's notes about the offscreen platform are not its words.
    QString programSaid;
    for (const QString &line : QString::fromUtf8(probe.readAllStandardError()).split('\n')) {
        if (line.startsWith("ZarnUnitTable"))
            programSaid += line + '\n';
    }
    QCOMPARE(programSaid, error.arg(dir.path()));
    QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()), said.arg(dir.path()));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), status);
}

QTEST_GUILESS_MAIN(TestTableMain)
#include "tst_tablemain.moc"
