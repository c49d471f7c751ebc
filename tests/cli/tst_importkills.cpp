// Kills zarn-unit in the middle of an import over 50 files, 200 times: the slow part of the
// tool's tests, apart so that the quick ones can run alone.

#include "support/KillTests.h"
#include "support/LongLoops.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <unistd.h>

namespace {

constexpr int Units = 50;

} // namespace

class TestImportKills : public QObject
{
    Q_OBJECT

private slots:
    void aKilledImportLeavesEveryFileOldOrNewWhole();
};

void TestImportKills::aKilledImportLeavesEveryFileOldOrNewWhole()
{
    // Each round imports a sheet that changes the Cost of all 50 units, from the costs the
    // last round left to the next ones, and kills the tool on an event of its own: the nth
    // staged copy appearing (a kill while staging) or the nth rename over a unit file (a kill
    // while committing), n at random. The kill lands a little after the event, wherever the
    // tool then is. Afterwards every unit file must hold its old bytes or its new ones, whole;
    // anything else in the folder must be a hidden copy named after a unit file that holds the
    // unit's new bytes complete; and running the same import again must finish the batch,
    // name each copy left, and leave alone the files already written.
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                             ? QStringLiteral("/dev/shm")
                             : QDir::tempPath();
    QTemporaryDir dir(base + QStringLiteral("/importkills-XXXXXX"));
    QVERIFY(dir.isValid());
    for (int i = 0; i < Units; ++i)
        writeFile(dir.filePath(killUnitName(i)), killUnitBytes(i, 1000));

    const int watch = watchSaves(dir.path());
    QVERIFY(watch >= 0);
    const QRegularExpression copyName{QLatin1String(KillCopyName)};
    QRandomGenerator random(1717);
    const int rounds = killRounds(200);
    RoundProgress progress(QStringLiteral("import kills"), rounds);
    int killedStaging = 0;
    int killedCommitting = 0;
    int allOld = 0;
    int mixed = 0;
    int allNew = 0;
    int copiesLeft = 0;
    for (int round = 0; round < rounds; ++round) {
        progress.at(round);
        const int oldCost = 1000 + round;
        const int newCost = oldCost + 1;
        QByteArray sheet = "file,Cost\n";
        for (int i = 0; i < Units; ++i)
            sheet += killUnitName(i).toLatin1() + "," + QByteArray::number(newCost) + "\n";
        const QString csv = dir.filePath("sheet.csv");
        writeFile(csv, sheet);

        drainEvents(watch); // the last round's second run is past

        const bool whileStaging = round % 2 == 0;
        const int nth = 1 + int(random.bounded(quint32(Units)));
        QProcess child;
        child.setWorkingDirectory(dir.path());
        child.start(ZARN_UNIT, {"import", csv});
        QVERIFY(child.waitForStarted(60000));
        QVERIFY2(waitForEvent(watch, whileStaging ? IN_CREATE : IN_MOVED_TO, nth),
                 "the import stopped before the event");
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(60000));
        ++(whileStaging ? killedStaging : killedCommitting);

        int olds = 0;
        QList<quint64> inodes;
        QList<bool> isNew;
        for (int i = 0; i < Units; ++i) {
            const QByteArray bytes = readFile(dir.filePath(killUnitName(i)));
            const bool now = bytes == killUnitBytes(i, newCost);
            QVERIFY2(now || bytes == killUnitBytes(i, oldCost),
                     qPrintable(QStringLiteral("round %1: %2 is neither old nor new, %3 bytes")
                                    .arg(round)
                                    .arg(killUnitName(i))
                                    .arg(bytes.size())));
            olds += now ? 0 : 1;
            isNew << now;
            inodes << inodeOf(dir.filePath(killUnitName(i)));
        }
        ++(olds == Units ? allOld : olds == 0 ? allNew : mixed);

        QStringList copies;
        for (const QString &name :
             QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (copyName.match(name).hasMatch()) {
                const int i = name.mid(5, 2).toInt();
                QCOMPARE(readFile(dir.filePath(name)), killUnitBytes(i, newCost));
                copies << name;
                continue;
            }
            QVERIFY2((name.startsWith("unit") && name.endsWith(".wsa") && name.size() == 10)
                         || name == "sheet.csv",
                     qPrintable(name));
        }
        copiesLeft += int(copies.size());

        // The same import again finishes the batch and names what the kill left.
        QProcess again;
        again.setWorkingDirectory(dir.path());
        again.start(ZARN_UNIT, {"import", csv});
        QVERIFY(again.waitForFinished(120000));
        const QString err = QString::fromUtf8(again.readAllStandardError());
        QCOMPARE(again.exitCode(), 0);
        for (const QString &copy : copies) {
            QVERIFY2(err.contains("\"" + copy + "\" is a copy that a save cut off"),
                     qPrintable(err));
            QVERIFY(QFile::remove(dir.filePath(copy)));
        }
        for (int i = 0; i < Units; ++i) {
            QCOMPARE(readFile(dir.filePath(killUnitName(i))), killUnitBytes(i, newCost));
            if (isNew[i]) // written before the kill, so not written again
                QCOMPARE(inodeOf(dir.filePath(killUnitName(i))), inodes[i]);
        }
    }
    ::close(watch);
    qInfo("%d kills (%d while staging, %d while committing): %d left every file old, %d a mix "
          "of old and new files, %d every file new; none torn; %d complete copies left and "
          "reported",
          rounds,
          killedStaging,
          killedCommitting,
          allOld,
          mixed,
          allNew,
          copiesLeft);
}

QTEST_GUILESS_MAIN(TestImportKills)
#include "tst_importkills.moc"
