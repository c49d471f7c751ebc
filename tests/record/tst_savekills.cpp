// Kills a process in the middle of its saves, a thousand times: the slow part of the unit file
// tests, apart so that the quick ones can run alone.

#include "record/UnitRecord.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <unistd.h>

namespace {

// Save number n (from 1) of the helper's loop that started at start: its record is one byte
// value throughout, then the tail.
QByteArray helperSave(int start, int n, const QByteArray &tail)
{
    return QByteArray(UnitRecordSize, char((start + n - 1) % 255 + 1)) + tail;
}

} // namespace

class TestSaveKills : public QObject
{
    Q_OBJECT

private slots:
    void killedSaveLeavesOneOfTwoWholeSaves();

private:
    QTemporaryDir dir;
};

void TestSaveKills::killedSaveLeavesOneOfTwoWholeSaves()
{
    // A child saves in a loop and writes one byte after each completed save. Each round waits
    // for one to three completed saves, then kills the child at a random moment in the saves
    // that follow. Having counted n completed saves, the file must hold save n or save n + 1
    // whole, never a mix or a short file, however fast or busy the machine is. The only thing a
    // kill may leave beside the unit file is the finished copy of save n + 1, in the instant
    // between giving the unnamed temporary file a name and renaming it over the unit file.
    QTemporaryDir killDir(dir.filePath("kills-XXXXXX"));
    QVERIFY(killDir.isValid());
    const QString path = killDir.filePath("killed.wsa");
    const QByteArray tail("--tail bytes--");
    writeFile(path, QByteArray(UnitRecordSize, 0x11) + tail);

    QRandomGenerator random(4242);
    const int rounds = 1000;
    int afterSaveN = 0;
    int afterSaveNext = 0;
    int leftovers = 0;
    for (int round = 0; round < rounds; ++round) {
        const int start = (round * 37) % 255;
        QProcess child;
        child.start(FILEHELPER, {"saves", path, QString::number(start)});
        const int wanted = 1 + int(random.bounded(3u));
        QByteArray out;
        while (out.count('+') < wanted) {
            QVERIFY2(child.waitForReadyRead(60000), "the save loop stopped saving");
            out += child.readAllStandardOutput();
        }
        ::usleep(random.bounded(2000u)); // a random moment in a later save, not a wait
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        out += child.readAllStandardOutput();
        QVERIFY(out.startsWith("loaded\n"));

        const int n = int(out.count('+'));
        const QByteArray after = readFile(path);
        const QByteArray saveN = helperSave(start, n, tail);
        const QByteArray saveNext = helperSave(start, n + 1, tail);
        QVERIFY2(after == saveN || after == saveNext,
                 qPrintable(QStringLiteral("round %1, %2 saves: %3 bytes, not save %2 or %4")
                                .arg(round)
                                .arg(n)
                                .arg(after.size())
                                .arg(n + 1)));
        ++(after == saveN ? afterSaveN : afterSaveNext);

        for (const QString &name :
             QDir(killDir.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (name == "killed.wsa")
                continue;
            QVERIFY2(name.startsWith("killed.wsa."), qPrintable(name));
            QCOMPARE(readFile(killDir.filePath(name)), saveNext);
            QVERIFY(QFile::remove(killDir.filePath(name)));
            ++leftovers;
        }
    }
    qInfo("%d kills: %d left the last completed save, %d the save under way complete; "
          "%d left a finished copy beside the file",
          rounds,
          afterSaveN,
          afterSaveNext,
          leftovers);
}

QTEST_GUILESS_MAIN(TestSaveKills)
#include "tst_savekills.moc"
