// Saves on the file systems modders keep games on: exFAT and NTFS through their FUSE drivers,
// tmpfs, overlayfs as containers use, and unit files bind-mounted into a folder. The test
// mounts each in a mount namespace of its own, so nothing it mounts is seen outside it or
// outlives it, and runs zarn-unit under strace to kill it, or to lose a write, at a chosen
// system call; and it holds a save of its own at a system call while another program acts.

#include "record/UnitFile.h"
#include "record/UnitSave.h"
#include "support/ChildProcess.h"
#include "support/DesignOffsets.h"
#include "support/FaultInjection.h"
#include "support/LongLoops.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <sched.h>
#include <sys/mount.h>

namespace {

struct Run
{
    int exitCode = -1;
    bool killed = false;
    QByteArray out;
    QByteArray err;
};

Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    if (program == QLatin1String("strace")) {
        // LeakSanitizer cannot run under a tracer; the same runs untraced keep it.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ASAN_OPTIONS",
                           environment.value("ASAN_OPTIONS") + QStringLiteral(":detect_leaks=0"));
        process.setProcessEnvironment(environment);
    }
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(600000)) { // far beyond any run; only a hang reaches it
        process.kill();
        process.waitForFinished();
        result.err = "<hung>";
        return result;
    }
    result.killed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// zarn-unit with its arguments, under strace with the strace options before them.
Run traced(const QStringList &straceOptions, const QStringList &arguments)
{
    return run(QStringLiteral("strace"),
               QStringList{"-f", "-qq"} + straceOptions + QStringList{ZARN_UNIT} + arguments);
}

// The sample unit with its Cost set.
QByteArray unitWithCost(int cost)
{
    QByteArray bytes = distinctBytes(100, 0x21, 3);
    putWord(bytes, Offset::Cost, cost);
    return bytes;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

} // namespace

class TestFileSystems : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void aKilledSaveNamesNoCopyCompleteThatIsNot_data();
    void aKilledSaveNamesNoCopyCompleteThatIsNot();
    void aCopyIsNamedCompleteOnlyAfterItsSync_data();
    void aCopyIsNamedCompleteOnlyAfterItsSync();
    void exfatNodeNumbersChangingAreNoChange();
    void anOverlayCopyUpIsNoChange_data();
    void anOverlayCopyUpIsNoChange();
    void aBatchWithABindMountedUnitIsWrittenWhole_data();
    void aBatchWithABindMountedUnitIsWrittenWhole();
    void unitsOnTwoMountsWithEqualInodesAreTwoFiles();
    void aWriteNotKeptIsReportedAndNothingIsPrinted_data();
    void aWriteNotKeptIsReportedAndNothingIsPrinted();
    void aCopyBesideAnUnchangedUnitIsNamed_data();
    void aCopyBesideAnUnchangedUnitIsNamed();
    void aSaveMeetingAnotherProgramKeepsItsChange_data();
    void aSaveMeetingAnotherProgramKeepsItsChange();

private:
    // Mounts a fresh file system of the kind on a new folder and gives the folder, or skips the
    // test with the reason the machine gave.
    QString mountFresh(const QString &kind);
    QString newFolder(const QString &name);
    bool mount(const QString &program, const QStringList &arguments, QString *why);

    std::unique_ptr<QTemporaryDir> base;
    std::vector<QString> mounted; // unmounted in reverse order after each test
    std::vector<QString> loops;   // loop devices to let go of
    int folders = 0;
};

void TestFileSystems::initTestCase()
{
    if (!runningAsRoot())
        QSKIP("mounting file systems needs root; CI runs the tests as root");
    for (const char *tool :
         {"strace", "losetup", "mkfs.exfat", "mount.exfat-fuse", "mkntfs", "ntfs-3g"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()
            && QStandardPaths::findExecutable(tool, {"/sbin", "/usr/sbin"}).isEmpty()) {
            QSKIP(qPrintable(
                QStringLiteral("%1 is not installed (the test command installs it)").arg(tool)));
        }
    }
    // A namespace of this process's own: what it mounts goes when the last of its processes
    // (this one and the FUSE drivers it starts) ends.
    if (::unshare(CLONE_NEWNS) != 0
        || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        QSKIP(qPrintable(QStringLiteral("this machine refuses a mount namespace: %1")
                             .arg(qt_error_string(errno))));
    }
    base = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/zarn-filesystems-XXXXXX");
    QVERIFY(base->isValid());
}

void TestFileSystems::cleanup()
{
    for (auto it = mounted.rbegin(); it != mounted.rend(); ++it) {
        if (::umount2(QFile::encodeName(*it).constData(), 0) != 0)
            ::umount2(QFile::encodeName(*it).constData(), MNT_DETACH);
    }
    mounted.clear();
    for (const QString &loop : loops)
        run("losetup", {"-d", loop});
    loops.clear();
}

QString TestFileSystems::newFolder(const QString &name)
{
    const QString folder = base->filePath(QStringLiteral("%1-%2").arg(name).arg(++folders));
    QDir().mkpath(folder);
    return folder;
}

bool TestFileSystems::mount(const QString &program, const QStringList &arguments, QString *why)
{
    const Run done = run(program, arguments);
    if (done.exitCode == 0 && !done.killed) {
        mounted.push_back(arguments.last());
        return true;
    }
    *why = program + ' ' + arguments.join(' ') + ": " + QString::fromLocal8Bit(done.err).trimmed();
    return false;
}

QString TestFileSystems::mountFresh(const QString &kind)
{
    const QString folder = newFolder(QString(kind).replace(", ", "-"));
    if (kind == "ext4") // the temporary folder's own file system, as on the machines we test on
        return folder;
    QString why;
    bool done = false;
    if (kind == "tmpfs") {
        done = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=16m") == 0;
        if (done)
            mounted.push_back(folder);
        else
            why = "mount tmpfs: " + qt_error_string(errno);
    } else {
        const QString image = folder + ".img";
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(32 << 20))
            return "<cannot make " + image + ": " + file.errorString() + '>';
        file.close();
        if (kind == "exFAT") {
            // Run as root, the exFAT driver asks for a block device: a loop device over the image.
            const Run format = run("mkfs.exfat", {image});
            const Run loop = run("losetup", {"-f", "--show", image});
            const QString device = QString::fromLocal8Bit(loop.out).trimmed();
            if (format.exitCode != 0 || loop.exitCode != 0 || device.isEmpty()) {
                why = "mkfs.exfat and losetup: " + QString::fromLocal8Bit(format.err + loop.err);
            } else {
                loops.push_back(device);
                done = mount("mount.exfat-fuse", {device, folder}, &why);
            }
        } else if (kind.startsWith("NTFS")) {
            // "NTFS, permissions": with the driver's POSIX owners and modes, which a chmod and
            // a chown change.
            QStringList options{image, folder};
            if (kind.contains("permissions"))
                options = QStringList{"-o", "permissions"} + options;
            const Run format = run("mkntfs", {"-F", "-Q", "-q", image});
            done = format.exitCode == 0 && mount("ntfs-3g", options, &why);
            if (format.exitCode != 0)
                why = "mkntfs: " + QString::fromLocal8Bit(format.err);
        }
    }
    if (!done)
        return QStringLiteral("<") + why + QStringLiteral(">");
    return folder;
}

// Skips the test when the mount was refused; the reason is in the angle brackets.
#define MOUNT_OR_SKIP(folder, kind)                                                                \
    const QString folder = mountFresh(kind);                                                       \
    if (folder.startsWith('<'))                                                                    \
        QSKIP(qPrintable("the machine refused the mount: " + folder));

void TestFileSystems::aKilledSaveNamesNoCopyCompleteThatIsNot_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("exFAT, no unnamed files") << "exFAT";
    QTest::newRow("NTFS, no unnamed files") << "NTFS";
    QTest::newRow("tmpfs, unnamed files") << "tmpfs";
}

void TestFileSystems::aKilledSaveNamesNoCopyCompleteThatIsNot()
{
    // zarn-unit set is killed at one system call of a save, each in turn: every call from the
    // first that names the unit file on, as a trace of an unkilled save lists them. Afterwards
    // the unit file must hold the old bytes or the new ones, whole; a copy named complete must
    // hold the new bytes whole; an unfinished copy may hold anything. The next set must then
    // remove every unfinished copy without a word and name each complete one.
    QFETCH(QString, kind);
    MOUNT_OR_SKIP(folder, kind);
    const QString unit = folder + "/trike.wsa";
    int cost = 1000;
    writeFile(unit, unitWithCost(cost));

    // Where a save can be killed: each system call after the unit file is first named, as the
    // name and how many calls of that name came before it.
    const QString trace = base->filePath("trace.txt");
    QVERIFY(traced({"-o", trace}, {"set", unit, "Cost=999"}).exitCode == 0);
    writeFile(unit, unitWithCost(cost));
    std::vector<std::pair<QString, int>> points;
    {
        QFile file(trace);
        QVERIFY(file.open(QIODevice::ReadOnly));
        std::map<QString, int> calls;
        bool inSave = false;
        const QRegularExpression call(R"(^\d+\s+([a-z0-9_]+)\()");
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QRegularExpressionMatch match = call.match(QString::fromLatin1(line));
            if (!match.hasMatch())
                continue;
            const QString name = match.captured(1);
            const int nth = ++calls[name];
            inSave = inSave || line.contains(QFile::encodeName(unit));
            if (inSave && name != "exit_group")
                points.emplace_back(name, nth);
        }
    }
    QVERIFY(points.size() > 10);

    int kills = 0, oldLeft = 0, newLeft = 0, torn = 0, partialCopies = 0, emptyPartial = 0,
        completeCopies = 0;
    const int wanted = killRounds(300);
    RoundProgress progress(kind + QStringLiteral(" kills"), wanted);
    for (int round = 0; kills < wanted && round < 4 * wanted; ++round) {
        progress.at(kills);
        // Every point in turn; with fewer kills than points, points spread over the whole save.
        const std::size_t at = wanted < int(points.size())
                                   ? std::size_t(round) * points.size() / std::size_t(wanted)
                                   : std::size_t(round);
        const auto &[name, nth] = points[at % points.size()];
        const QByteArray before = unitWithCost(cost);
        const QByteArray after = unitWithCost(cost + 1);
        const Run killed
            = traced({"-o",
                      "/dev/null",
                      "-e",
                      "trace=" + name,
                      "-e",
                      QStringLiteral("inject=%1:signal=SIGKILL:when=%2").arg(name).arg(nth)},
                     {"set", unit, QStringLiteral("Cost=%1").arg(cost + 1)});
        kills += killed.killed ? 1 : 0;

        const QByteArray now = readFile(unit);
        if (now == before)
            ++oldLeft;
        else if (now == after)
            ++newLeft;
        else
            ++torn;
        QVERIFY2(now == before || now == after,
                 qPrintable(
                     QStringLiteral("killed at %1 #%2: the unit file is torn").arg(name).arg(nth)));
        for (const QString &entry : entriesOf(folder)) {
            if (entry == "trike.wsa")
                continue;
            const QByteArray copy = readFile(folder + '/' + entry);
            if (entry.startsWith(".trike.wsa.zarn-partial-")) {
                ++partialCopies;
                emptyPartial += copy.isEmpty() ? 1 : 0;
            } else if (entry.startsWith(".trike.wsa.zarn-save-")) {
                ++completeCopies;
                QVERIFY2(copy == after,
                         qPrintable(QStringLiteral("killed at %1 #%2: %3 is named complete and "
                                                   "holds %4 bytes")
                                        .arg(name)
                                        .arg(nth)
                                        .arg(entry)
                                        .arg(copy.size())));
            } else {
                QFAIL(qPrintable("killed at " + name + ": left " + entry));
            }
        }

        // The next run: unfinished copies go silently, complete ones are named, and it writes.
        cost = (now == after ? cost + 1 : cost) + 1;
        const Run next = run(ZARN_UNIT, {"set", unit, QStringLiteral("Cost=%1").arg(cost)});
        QVERIFY2(next.exitCode == 0, next.err.constData());
        QVERIFY2(!next.err.contains("zarn-partial"), next.err.constData());
        for (const QString &entry : entriesOf(folder)) {
            QVERIFY2(!entry.contains("zarn-partial"), qPrintable(entry));
            if (entry != "trike.wsa") {
                QVERIFY2(next.err.contains(entry.toUtf8()), next.err.constData());
                QVERIFY(QFile::remove(folder + '/' + entry));
            }
        }
        QCOMPARE(readFile(unit), unitWithCost(cost));
    }
    QCOMPARE(kills, wanted);
    qInfo("%s: %d kills at %zu system calls: %d left the old file, %d the new one, %d torn; "
          "%d unfinished copies left (%d empty), removed by the next run; %d complete copies, "
          "each the new bytes whole",
          qPrintable(kind),
          kills,
          points.size(),
          oldLeft,
          newLeft,
          torn,
          partialCopies,
          emptyPartial,
          completeCopies);
}

void TestFileSystems::aCopyIsNamedCompleteOnlyAfterItsSync_data()
{
    aKilledSaveNamesNoCopyCompleteThatIsNot_data();
}

void TestFileSystems::aCopyIsNamedCompleteOnlyAfterItsSync()
{
    // A kill cannot tell a copy synced from one in the page cache; the order of the calls can.
    QFETCH(QString, kind);
    MOUNT_OR_SKIP(folder, kind);
    const QString unit = folder + "/trike.wsa";
    writeFile(unit, unitWithCost(300));
    // A second link keeps a save of it in place; the copy is made for the unit alone.
    const QString trace = base->filePath("order.txt");
    const Run done = traced(
        {"-o", trace, "-e", "trace=openat,pwrite64,fsync,fdatasync,rename,renameat2,linkat"},
        {"set", unit, "Cost=301"});
    QVERIFY2(done.exitCode == 0, done.err.constData());
    QFile file(trace);
    QVERIFY(file.open(QIODevice::ReadOnly));
    bool written = false, synced = false, named = false;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.contains(" pwrite64(")) {
            written = true;
            synced = false;
        } else if (line.contains(" fsync(") || line.contains(" fdatasync(")) {
            synced = synced || written;
        } else if (line.contains("zarn-save-") && !named) {
            named = true;
            QVERIFY2(written && synced, line.constData());
        }
    }
    QVERIFY2(named, "no copy was ever named complete");
    QCOMPARE(readFile(unit), unitWithCost(301));
}

void TestFileSystems::exfatNodeNumbersChangingAreNoChange()
{
    // The exFAT driver numbers a file anew once the kernel forgets it, as memory pressure does
    // to a window left open; only the bytes tell whether the file changed.
    MOUNT_OR_SKIP(folder, "exFAT");
    const QString unit = folder + "/trike.wsa";
    writeFile(unit, unitWithCost(300));
    resetUnitState();
    LoadUnitFile(unit);
    PutRecordWord(1234, Offset::Cost);
    const quint64 before = inodeOf(unit);
    QFile drop("/proc/sys/vm/drop_caches");
    if (!drop.open(QIODevice::WriteOnly) || drop.write("2\n") != 2)
        QSKIP("this machine does not let the kernel's caches be dropped");
    drop.close();
    const quint64 after = inodeOf(unit);
    if (after == before)
        QSKIP("the driver kept the node number this time; nothing to show");

    QCOMPARE(UnitFileDiskState(), DiskState::Unchanged);
    QCOMPARE(messageOf([] { SaveUnitFile(); }), QStringLiteral("<no failure>"));
    QByteArray expected = unitWithCost(1234);
    QCOMPARE(readFile(unit), expected);
}

void TestFileSystems::anOverlayCopyUpIsNoChange_data()
{
    QTest::addColumn<bool>("unprivileged");
    QTest::newRow("a hard-linked unit, as root") << false;
    QTest::newRow("root's 0666 unit, as uid 65534") << true;
}

void TestFileSystems::anOverlayCopyUpIsNoChange()
{
    // Opened for writing, a file of the lower layer is copied up: its device, inode and change
    // time move though its bytes do not. Both kinds of file are saved in place.
    QFETCH(bool, unprivileged);
    const QString lower = newFolder("lower"), upper = newFolder("upper"), work = newFolder("work"),
                  merged = newFolder("merged");
    writeFile(lower + "/trike.wsa", unitWithCost(300));
    if (unprivileged) {
        QCOMPARE(::chmod(QFile::encodeName(lower + "/trike.wsa").constData(), 0666), 0);
    } else {
        QCOMPARE(::link(QFile::encodeName(lower + "/trike.wsa").constData(),
                        QFile::encodeName(lower + "/hard.wsa").constData()),
                 0);
    }
    for (const QString &folder : {lower, upper, work, merged, base->path()})
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    const QByteArray options = QFile::encodeName(
        QStringLiteral("lowerdir=%1,upperdir=%2,workdir=%3").arg(lower, upper, work));
    if (::mount("overlay", QFile::encodeName(merged).constData(), "overlay", 0, options.constData())
        != 0) {
        QSKIP(qPrintable("the machine refused an overlay mount: " + qt_error_string(errno)));
    }
    mounted.push_back(merged);
    const QString unit = merged + "/trike.wsa";

    const QString report = runInChild(unprivileged, 022, [&] {
        resetUnitState();
        LoadUnitFile(unit);
        PutRecordWord(1234, Offset::Cost);
        return messageOf([] { SaveUnitFile(); });
    });
    QCOMPARE(report, QStringLiteral("<no failure>"));
    QCOMPARE(readFile(unit), unitWithCost(1234));
    QCOMPARE(readFile(lower + "/trike.wsa"), unitWithCost(300)); // the lower layer is never written
}

void TestFileSystems::aBatchWithABindMountedUnitIsWrittenWhole_data()
{
    QTest::addColumn<bool>("fromAnotherFileSystem");
    QTest::newRow("bound from the same file system") << false;
    QTest::newRow("bound from another file system") << true;
}

void TestFileSystems::aBatchWithABindMountedUnitIsWrittenWhole()
{
    // No rename can replace a mount point; it is written in place, found so while staging.
    QFETCH(bool, fromAnotherFileSystem);
    const QString folder = newFolder("bound");
    QString source;
    if (fromAnotherFileSystem) {
        MOUNT_OR_SKIP(other, "tmpfs");
        source = other + "/source.wsa";
    } else {
        source = newFolder("sources") + "/source.wsa";
    }
    writeFile(source, unitWithCost(200));
    writeFile(folder + "/a.wsa", unitWithCost(100));
    writeFile(folder + "/b.wsa", QByteArray());
    writeFile(folder + "/c.wsa", unitWithCost(300));
    if (::mount(QFile::encodeName(source).constData(),
                QFile::encodeName(folder + "/b.wsa").constData(),
                nullptr,
                MS_BIND,
                nullptr)
        != 0) {
        QSKIP(qPrintable("the machine refused a bind mount: " + qt_error_string(errno)));
    }
    mounted.push_back(folder + "/b.wsa");

    const Run batch = run(
        ZARN_UNIT, {"set", folder + "/a.wsa", folder + "/b.wsa", folder + "/c.wsa", "Cost=1234"});
    QVERIFY2(batch.exitCode == 0, batch.err.constData());
    for (const char *name : {"a.wsa", "b.wsa", "c.wsa"})
        QCOMPARE(readFile(folder + '/' + name), unitWithCost(1234));
    QCOMPARE(readFile(source), unitWithCost(1234)); // through the mount, into its source

    const Run alone = run(ZARN_UNIT, {"set", folder + "/b.wsa", "Cost=55"});
    QVERIFY2(alone.exitCode == 0, alone.err.constData());
    QCOMPARE(readFile(source), unitWithCost(55));
    QCOMPARE(entriesOf(folder), QStringList({"a.wsa", "b.wsa", "c.wsa"}));
}

void TestFileSystems::unitsOnTwoMountsWithEqualInodesAreTwoFiles()
{
    MOUNT_OR_SKIP(first, "tmpfs");
    MOUNT_OR_SKIP(second, "tmpfs");
    writeFile(first + "/trike.wsa", unitWithCost(1));
    writeFile(second + "/trike.wsa", unitWithCost(2));
    if (inodeOf(first + "/trike.wsa") != inodeOf(second + "/trike.wsa"))
        QSKIP("the two mounts numbered their files differently; nothing to show");

    const Run done = run(ZARN_UNIT, {"set", first + "/trike.wsa", second + "/trike.wsa", "Cost=9"});
    QVERIFY2(done.exitCode == 0, done.err.constData());
    QCOMPARE(readFile(first + "/trike.wsa"), unitWithCost(9));
    QCOMPARE(readFile(second + "/trike.wsa"), unitWithCost(9));
}

void TestFileSystems::aWriteNotKeptIsReportedAndNothingIsPrinted_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    for (const char *kind : {"ext4", "tmpfs", "NTFS, permissions"}) {
        // The record's one write in place, said done and never made: what a FAT driver that
        // drops a write does. The same command again would meet the same driver.
        QTest::addRow("%s, the write lost", kind)
            << kind << "inject=pwrite64:retval=92"
            << "still holds the old record after the write: the file system did not keep it. 0 "
               "of 1 changed files were written; 1 was not (UNIT). Running the same command again "
               "may meet the same failure of the file system: "
               "check the medium, or copy the folder to another file system and run the command "
               "there.";
    }
    // The last read, the one that reads the file back, refused.
    QTest::newRow("tmpfs, the read back refused") << "tmpfs"
                                                  << "inject=pread64:error=EIO:when=LAST"
                                                  << ": Input/output error.";
}

void TestFileSystems::aWriteNotKeptIsReportedAndNothingIsPrinted()
{
    QFETCH(QString, kind);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    MOUNT_OR_SKIP(folder, kind);
    const QString unit = folder + "/trike.wsa";
    message.replace("UNIT", unit); // the unit as named
    writeFile(unit, unitWithCost(300));
    // A second link keeps the save in place, one write of the record.
    QCOMPARE(::link(QFile::encodeName(unit).constData(),
                    QFile::encodeName(folder + "/hard.wsa").constData()),
             0);
    if (fault.contains("LAST")) {
        const QString trace = base->filePath("reads.txt");
        QVERIFY(traced({"-o", trace, "-e", "trace=pread64"}, {"set", unit, "Cost=299"}).exitCode
                == 0);
        writeFile(unit, unitWithCost(300));
        QFile file(trace);
        QVERIFY(file.open(QIODevice::ReadOnly));
        fault.replace("LAST", QString::number(file.readAll().count(" pread64(")));
    }

    const Run done = traced({"-o", "/dev/null", "-e", "trace=pwrite64,pread64", "-e", fault},
                            {"set", unit, "Cost=1234"});
    QCOMPARE(done.exitCode, 1);
    QVERIFY2(done.err.contains(message.toUtf8()), done.err.constData());
    QVERIFY2(done.err.contains(QFile::encodeName(unit)), done.err.constData());
    QVERIFY2(!done.err.contains("writes the rest"), done.err.constData());
    QCOMPARE(done.out, QByteArray()); // nothing is said to have been changed
}

void TestFileSystems::aCopyBesideAnUnchangedUnitIsNamed_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"ext4", "tmpfs", "NTFS, permissions"})
        QTest::newRow(kind) << kind;
}

void TestFileSystems::aCopyBesideAnUnchangedUnitIsNamed()
{
    // A rerun of a killed batch whose units already hold their values still says where a copy
    // may hold newer bytes of a unit.
    QFETCH(QString, kind);
    MOUNT_OR_SKIP(folder, kind);
    const QString unit = folder + "/k.wsa";
    writeFile(unit, unitWithCost(300));
    writeFile(folder + "/.k.wsa.zarn-save-abc123", unitWithCost(1));
    writeFile(folder + "/.k.wsa.zarn-partial-abc123", QByteArray("cut"));
    const Run done = run(ZARN_UNIT, {"set", unit, "Cost=300"});
    QCOMPARE(done.exitCode, 0);
    QCOMPARE(QString::fromUtf8(done.err),
             "zarn-unit: \"" + folder
                 + "/.k.wsa.zarn-save-abc123\" is a copy that a save cut off "
                   "before it finished left beside \""
                 + unit + "\"; the unit file is whole, and the copy may be deleted.\n");
    QCOMPARE(entriesOf(folder), (QStringList{".k.wsa.zarn-save-abc123", "k.wsa"}));
    QCOMPARE(readFile(folder + "/.k.wsa.zarn-save-abc123"), unitWithCost(1));
}

void TestFileSystems::aSaveMeetingAnotherProgramKeepsItsChange_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("race");
    QTest::addColumn<bool>("unprivileged");
    for (const char *kind : {"ext4", "tmpfs", "NTFS, permissions"}) {
        for (const char *race : {"renamed over before the write in place",
                                 "renamed over during the write in place",
                                 "chmod during a replacement",
                                 "chown during a replacement"}) {
            QTest::addRow("%s, %s", kind, race) << kind << race << false;
        }
    }
    // What an ordinary user meets: their own units, another program of theirs at work.
    for (const char *race : {"renamed over before the write in place",
                             "renamed over during the write in place",
                             "chmod during a replacement"}) {
        QTest::addRow("ext4, %s, as uid 65534", race) << "ext4" << race << true;
    }
}

namespace {

// The unit's Cost as the file holds it, or a word saying why there is none.
QString costIn(const QString &path)
{
    const QByteArray bytes = readFile(path);
    if (bytes.size() < 100)
        return QStringLiteral("none");
    return QString::number((uchar(bytes[Offset::Cost]) << 8) | uchar(bytes[Offset::Cost + 1]));
}

// What a save of u.wsa with Cost 1 says while another program does race to the folder: the
// message, each file's Cost, u.wsa's mode and owner, and the names the folder holds.
QString raceReport(const QString &folder, const QString &race)
{
    const QString unit = folder + "/u.wsa";
    const QString other = folder + "/other.wsa";
    const QString theirs = folder + "/theirs.wsa";
    writeFile(unit, unitWithCost(300));
    writeFile(theirs, unitWithCost(777));
    if (race.startsWith("renamed"))
        ::link(QFile::encodeName(unit).constData(), QFile::encodeName(other).constData());
    ::chmod(QFile::encodeName(unit).constData(), 0644);
    const UnitFileContents loaded = ReadUnitFile(unit);
    UnitRecordBytes edited = loaded.record;
    const QByteArray ours = unitWithCost(1).left(UnitRecordSize);
    std::copy(ours.begin(), ours.end(), edited.begin());

    // The other program: a process of its own, started while the save is held.
    const auto act = [](const QStringList &command) {
        QProcess::execute(command.first(), command.mid(1));
    };
    QString message;
    {
        UnitSave save(unit, edited, loaded.tail, loaded.onDisk);
        if (race == "renamed over before the write in place") {
            act({"mv", theirs, unit});
        } else if (race == "renamed over during the write in place") {
            FaultInjection::beforePwrite = [&] {
                FaultInjection::beforePwrite = {};
                act({"mv", theirs, unit});
            };
        } else if (race.startsWith("chmod")) {
            act({"chmod", "640", unit});
        } else {
            act({"chown", "65534:65534", unit});
        }
        UnitFileState onDisk = loaded.onDisk;
        message = messageOf([&] { save.commit(onDisk); });
        FaultInjection::beforePwrite = {};
    }
    struct stat status
    {
    };
    ::stat(QFile::encodeName(unit).constData(), &status);
    // A FUSE driver keeps a file renamed over under a hidden name of its own until its last
    // descriptor is released, which it may do a moment later: not a name the save left.
    QStringList names = entriesOf(folder);
    names.removeIf([](const QString &name) { return name.startsWith(".fuse_hidden"); });
    QStringList report{message,
                       "u.wsa: Cost " + costIn(unit),
                       QStringLiteral("mode %1, owner %2:%3")
                           .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'))
                           .arg(status.st_uid)
                           .arg(status.st_gid)};
    if (QFile::exists(other))
        report << "other.wsa: Cost " + costIn(other);
    report << "names: " + names.join(", ");
    return report.join('\n');
}

} // namespace

void TestFileSystems::aSaveMeetingAnotherProgramKeepsItsChange()
{
    // The save is held at a system call (or between its two steps, where a batch's files wait)
    // while another program acts; every file then is either as that program left it or as the
    // save made it, and the message says which.
    QFETCH(QString, kind);
    QFETCH(QString, race);
    QFETCH(bool, unprivileged);
    MOUNT_OR_SKIP(folder, kind);
    for (const QString &on : {base->path(), folder})
        QCOMPARE(::chmod(QFile::encodeName(on).constData(), unprivileged ? 0777 : 0755), 0);
    const QString report = runInChild(unprivileged, 022, [&] { return raceReport(folder, race); });

    const QString unit = folder + "/u.wsa";
    const uid_t owner = race.startsWith("chown") ? NobodyId : actorUser(unprivileged);
    const QString ownerText = QStringLiteral("owner %1:%2").arg(owner).arg(owner);
    QString expected;
    if (race == "renamed over before the write in place") {
        expected = "Cannot write \"" + unit
                   + "\": The file changed on disk since it was read.\n"
                     "u.wsa: Cost 777\nmode 0644, "
                   + ownerText
                   + "\nother.wsa: Cost 300\n"
                     "names: other.wsa, u.wsa";
    } else if (race == "renamed over during the write in place") {
        expected = "Another program put a file of its own in the place of \"" + unit
                   + "\" while the save wrote it: that name now leads to the other program's "
                     "file, which was left as it is, and the new record went to the file the "
                     "name led to before, which \""
                   + folder
                   + "/other.wsa\" still names.\n"
                     "u.wsa: Cost 777\nmode 0644, "
                   + ownerText
                   + "\nother.wsa: Cost 1\n"
                     "names: other.wsa, u.wsa";
    } else {
        expected = "<no failure>\nu.wsa: Cost 1\nmode "
                   + QString(race.startsWith("chmod") ? "0640" : "0644") + ", " + ownerText
                   + "\nnames: theirs.wsa, u.wsa";
    }
    QCOMPARE(report, expected);
}

QTEST_GUILESS_MAIN(TestFileSystems)
#include "tst_filesystems.moc"
