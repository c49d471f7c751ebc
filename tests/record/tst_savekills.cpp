// Kills a process in the middle of its saves, a thousand times: the slow part of the unit file
// tests, apart so that the quick ones can run alone.

#include "record/UnitRecord.h"
#include "support/LongLoops.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/stat.h>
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
    void killedSaveLeavesOneOfTwoWholeSaves_data();
    void killedSaveLeavesOneOfTwoWholeSaves();

private:
    QTemporaryDir dir;
};

void TestSaveKills::killedSaveLeavesOneOfTwoWholeSaves_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a new file renamed over the old") << "replace";
    // These keep the inode and write the record over the old one.
    QTest::newRow("in place: two hard links, root") << "hard link";
    QTest::newRow("in place: another user's 0666 file, uid 65534") << "another's file";
}

void TestSaveKills::killedSaveLeavesOneOfTwoWholeSaves()
{
    QFETCH(QString, how);
    const bool asNobody = how == "another's file";
    if (asNobody && ::geteuid() != 0)
        QSKIP("saving another user's file as uid 65534 needs root to switch to it");

    // A child saves in a loop and writes one byte after each completed save. Each round waits
    // for one to three completed saves, then kills the child at a random moment in the saves
    // that follow. Having counted n completed saves, the file must hold save n or save n + 1
    // whole, never a mix or a short file, however fast or busy the machine is. The only thing a
    // kill may leave beside the unit file is the finished copy of save n + 1, in the instant
    // between giving the unnamed temporary file a name and renaming it over the unit file; a
    // save in place leaves nothing.
    QTemporaryDir killDir(dir.filePath("kills-XXXXXX"));
    QVERIFY(killDir.isValid());
    const QString path = killDir.filePath("killed.wsa");
    const QByteArray tail("--tail bytes--");
    writeFile(path, QByteArray(UnitRecordSize, 0x11) + tail);
    QStringList names{"killed.wsa"};
    if (how == "hard link") {
        QCOMPARE(::link(QFile::encodeName(path).constData(),
                        QFile::encodeName(killDir.filePath("hard.wsa")).constData()),
                 0);
        names << "hard.wsa";
    } else if (asNobody) {
        // Root's file, open to all, in a sticky folder: uid 65534 may write it, not replace it.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0666), 0);
        QCOMPARE(::chmod(QFile::encodeName(killDir.path()).constData(), 01777), 0);
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    }
    QStringList arguments{"saves", path};
    struct stat before
    {
    };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);

    QRandomGenerator random(4242);
    const int rounds = killRounds(1000);
    RoundProgress progress(how, rounds);
    int afterSaveN = 0;
    int afterSaveNext = 0;
    int leftovers = 0;
    for (int round = 0; round < rounds; ++round) {
        progress.at(round);
        const int start = (round * 37) % 255;
        QProcess child;
        child.start(FILEHELPER,
                    arguments + QStringList{QString::number(start)}
                        + (asNobody ? QStringList{"nobody"} : QStringList{}));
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
        if (how == "hard link")
            QCOMPARE(readFile(killDir.filePath("hard.wsa")), after);

        for (const QString &name :
             QDir(killDir.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (names.contains(name))
                continue;
            QVERIFY2(how == "replace" && name.startsWith(".killed.wsa.zarn-save-"),
                     qPrintable(name));
            QCOMPARE(readFile(killDir.filePath(name)), saveNext);
            QVERIFY(QFile::remove(killDir.filePath(name)));
            ++leftovers;
        }
    }
    struct stat after
    {
    };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
    QCOMPARE(after.st_ino == before.st_ino, how != "replace");
    qInfo("%s: %d kills: %d left the last completed save, %d the save under way complete, "
          "none torn; %d left a finished copy beside the file",
          qPrintable(how),
          rounds,
          afterSaveN,
          afterSaveNext,
          leftovers);
}

QTEST_GUILESS_MAIN(TestSaveKills)
#include "tst_savekills.moc"
