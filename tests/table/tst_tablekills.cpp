// Kills the table's Write of 30 units, while it stages and while it commits: every unit file is
// then old or new, whole, and a copy named complete holds the new bytes.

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

namespace {

// This is also the upper bound of the random event number below, so a kill can fall on the first
// file, the thirtieth or one between.
constexpr int Units = 30;

} // namespace

class TestTableKills : public QObject
{
    Q_OBJECT

private slots:
    void aKilledWriteLeavesEveryFileOldOrNewWhole();
};

void TestTableKills::aKilledWriteLeavesEveryFileOldOrNewWhole()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (int i = 0; i < Units; ++i)
        writeFile(dir.filePath(killUnitName(i)), killUnitBytes(i, 1000));
    const int watch = watchSaves(dir.path());
    QVERIFY(watch >= 0);
    const QRegularExpression copyName{QLatin1String(KillCopyName)};
    // The fixed seed repeats the same event numbers in each run; where in the write the signal
    // lands still varies.
    QRandomGenerator random(2626);
    const int rounds = killRounds(60);
    RoundProgress progress(QStringLiteral("table write kills"), rounds);
    int allOld = 0, mixed = 0, allNew = 0, copiesLeft = 0;
    // The Cost that the files hold as a round starts. The child writes one more, so the first
    // round goes from 1000 to 1001.
    int cost = 1000;
    for (int round = 0; round < rounds; ++round) {
        progress.at(round);
        // Events that the last child caused after its nth would otherwise count towards this
        // round's nth, and the kill would come too early.
        drainEvents(watch);
        const bool whileStaging = round % 2 == 0;
        const int nth = 1 + int(random.bounded(quint32(Units)));
        QProcess child;
        child.start(TABLEWRITER, {"--write", dir.path(), QString::number(cost + 1)});
        QVERIFY(child.waitForStarted(60000));
        QVERIFY2(waitForEvent(watch, whileStaging ? IN_CREATE : IN_MOVED_TO, nth),
                 "the write stopped before the event");
        ::kill(pid_t(child.processId()), SIGKILL);
        // The child must be gone before the files are read, or a write still under way could
        // change them between two checks.
        QVERIFY(child.waitForFinished(60000));

        int olds = 0;
        for (int i = 0; i < Units; ++i) {
            const QByteArray bytes = readFile(dir.filePath(killUnitName(i)));
            const bool now = bytes == killUnitBytes(i, cost + 1);
            QVERIFY2(now || bytes == killUnitBytes(i, cost),
                     qPrintable(QStringLiteral("round %1: %2 is neither old nor new")
                                    .arg(round)
                                    .arg(killUnitName(i))));
            olds += now ? 0 : 1;
        }
        // With 30 files, 30 olds count as all old, 0 as all new and 12 as a mix.
        ++(olds == Units ? allOld : olds == 0 ? allNew : mixed);
        for (const QString &name :
             QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (name.startsWith("unit"))
                continue;
            QVERIFY2(copyName.match(name).hasMatch(), qPrintable(name));
            // Index 5 is past the dot and "unit", so a copy of unit07 gives 7 and is held against
            // that unit's new bytes.
            QCOMPARE(readFile(dir.filePath(name)), killUnitBytes(name.mid(5, 2).toInt(), cost + 1));
            ++copiesLeft;
            QVERIFY(QFile::remove(dir.filePath(name)));
        }
        // Every file as the next round starts from it.
        ++cost;
        // A mixed round is levelled here, so the next one has a single old value to compare with.
        for (int i = 0; i < Units; ++i)
            writeFile(dir.filePath(killUnitName(i)), killUnitBytes(i, cost));
    }
    ::close(watch);
    qInfo("%d kills: %d left every file old, %d a mix, %d every file new; none torn; %d complete "
          "copies left, each the new bytes",
          rounds,
          allOld,
          mixed,
          allNew,
          copiesLeft);
}

QTEST_GUILESS_MAIN(TestTableKills)
#include "tst_tablekills.moc"
