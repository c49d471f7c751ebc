/*
 * Loads, edits and saves unit files on a real file system, then checks the bytes, mode, owner,
 * links and metadata a save leaves and what a failed call leaves in memory. LoadUnitFile fills
 * process-wide state (UnitRecord, UnitFileTail, UnitFileName, UnitFileOnDisk), PutRecordWord edits
 * the record and SaveUnitFile writes it back with the tail, so the calls have to come in that
 * order and init() resets the state before each row. Cases that need an ordinary user or a certain
 * umask run in a child process and hand their outcome back as text, since the child's memory is
 * its own.
 */
#include "record/UnitFile.h"
#include "record/UnitRecord.h"
#include "support/ChildProcess.h"
#include "support/DesignOffsets.h"
#include "support/FaultInjection.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <map>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The same size and seed give the same bytes on each run, so a failure can be repeated, and
// different seeds tell the loaded bytes from another program's. Values run from 0 to 255, so zero
// bytes and line ends can turn up in a record.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// Caps the size of any file this process writes, as a full disk would, until it goes away.
class FileSizeLimit
{
public:
    // The limit holds for the whole process, so an object of this class should live just as long
    // as the one save it is meant to break.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored, the write fails with EFBIG instead, the "File too large" that the data rows
        // expect.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        // Lowering the soft limit alone lets the destructor raise it again without privilege; a
        // lowered hard limit could not be raised by an ordinary user.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        // The handler comes back after the limit, so the signal is never deadly while the low
        // limit still holds.
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    // Both limits as they were; the constructor copies them, so the hard limit it sets is the one
    // already in force.
    rlimit saved{};
    void (*previousHandler)(int) = nullptr;
};

// Writes original to folder/trike.wsa, with a second name hard.wsa when hardLink, loads it and
// sets Cost to 0x4321. Gives the names the folder then holds.
QStringList loadEditedUnit(const QString &folder, bool hardLink, const QByteArray &original)
{
    const QString path = folder + "/trike.wsa";
    writeFile(path, original);
    QStringList names{"trike.wsa"};
    if (hardLink) {
        if (::link(QFile::encodeName(path).constData(),
                   QFile::encodeName(folder + "/hard.wsa").constData())
            != 0) {
            // QVERIFY leaves a function with a plain return, which a helper that returns a value
            // cannot use, so a failed link is just a warning here.
            qWarning("cannot link %s", qPrintable(path));
        }
        // QDir lists by name, and "hard.wsa" sorts before "trike.wsa"; in this order the list can
        // be compared directly with what entryList() gives.
        names.prepend("hard.wsa");
    }
    // The load replaces the record, so the edit has to follow it. Nothing is saved here: the
    // callers get a record in memory that differs from the file.
    LoadUnitFile(path);
    PutRecordWord(0x4321, Offset::Cost);
    return names;
}

} // namespace

// The rows share one temporary folder and one process-wide unit state. Tests therefore use file
// names of their own or make a subfolder, and a new test should do the same, or it will meet files
// that an earlier row left.
class TestUnitFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void loadThenSaveReproducesTheFile_data();
    void loadThenSaveReproducesTheFile();
    void saveWritesTheEditedRecordAndKeepsTheTail();
    void failedLoadChangesNothing_data();
    void failedLoadChangesNothing();
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
    void aWriteTheFileSystemDroppedIsReported_data();
    void aWriteTheFileSystemDroppedIsReported();
    void saveWithNoFileOpenWritesNothing();
    void saveThroughSymlinkWritesTheTarget();
    void saveKeepsTheModeExactly_data();
    void saveKeepsTheModeExactly();
    void saveKeepsOwnerAndLinks_data();
    void saveKeepsOwnerAndLinks();
    void loadNeverBlocksOnASwappedInFifo();
    void aChangeOnDiskIsNeverWrittenOver_data();
    void aChangeOnDiskIsNeverWrittenOver();
    void aFileGoneSinceTheLoadIsMadeAnew();
    void aTouchOrAChmodAloneIsNoChange_data();
    void aTouchOrAChmodAloneIsNoChange();
    void aChangeBetweenStagingAndCommitIsRefused_data();
    void aChangeBetweenStagingAndCommitIsRefused();
    void saveKeepsAclsAndAttributes_data();
    void saveKeepsAclsAndAttributes();

private:
    // A loaded, known state that a failing call must leave untouched.
    void loadKnownFile();

    // Lives as long as the test object, not one test, and removes its contents when destroyed.
    QTemporaryDir dir;
    // A failed load must leave UnitFileName at this path, so that a later save still goes to the
    // file whose record is in memory.
    QString knownPath;
    QByteArray knownBytes;
};

void TestUnitFile::init()
{
    QVERIFY(dir.isValid());
    // saveWithNoFileOpenWritesNothing calls SaveUnitFile straight after this, so the reset has to
    // leave no unit file open.
    resetUnitState();
    // Unprivileged children must reach the folders made inside.
    QVERIFY(QFile::setPermissions(dir.path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                      | QFileDevice::ExeOther));
}

void TestUnitFile::loadKnownFile()
{
    knownPath = dir.filePath("known.wsa");
    // 96 bytes are the 92 of the record and a tail of 4, so a failing load has both a record and a
    // tail that it could spoil.
    knownBytes = randomBytes(96, 7);
    writeFile(knownPath, knownBytes);
    LoadUnitFile(knownPath);
}

void TestUnitFile::loadThenSaveReproducesTheFile_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<quint32>("seed");

    // Exactly 92 bytes leave an empty tail; 100 leave 8 bytes and 4188 leave 4096. The seed also
    // goes into the file's name, so each row needs its own.
    QTest::newRow("exactly a record") << 92 << 1u;
    QTest::newRow("another record") << 92 << 2u;
    QTest::newRow("record and 8 more") << 100 << 3u;
    QTest::newRow("record and 4 KiB more") << 92 + 4096 << 4u;
}

void TestUnitFile::loadThenSaveReproducesTheFile()
{
    QFETCH(int, size);
    QFETCH(quint32, seed);

    const QString path = dir.filePath(QStringLiteral("unit %1.wsa").arg(seed));
    const QByteArray original = randomBytes(size, seed);
    writeFile(path, original);

    LoadUnitFile(path);
    QCOMPARE(UnitFileName, path);
    // Just the first 92 bytes are the record. The rest is checked through the saved file, which
    // has to match the original whole.
    QCOMPARE(recordBytes(), original.left(UnitRecordSize));

    // Saving twice must not append.
    SaveUnitFile();
    SaveUnitFile();
    QCOMPARE(readFile(path), original);
    // The filter matches any name that contains the file's own, so a visible sibling such as a
    // backup with an added ending would make the count 2.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter(path.section('/', -1)).size(), 1);
}

void TestUnitFile::saveWritesTheEditedRecordAndKeepsTheTail()
{
    const QString path = dir.filePath("edit.wsa");
    const QByteArray original = randomBytes(100, 11);
    writeFile(path, original);
    LoadUnitFile(path);

    PutRecordWord(0x1234, Offset::Cost);
    SaveUnitFile();

    // A word is stored high byte first, so 0x1234 puts 0x12 at Cost and 0x34 after it. The
    // comparison covers the whole file, so the other 90 bytes of the record and the 8 of the tail
    // must be as they were.
    QByteArray expected = original;
    expected[int(Offset::Cost)] = char(0x12);
    expected[int(Offset::Cost) + 1] = char(0x34);
    QCOMPARE(readFile(path), expected);
}

// Each kind is handed to makeBadPath, and "short:N" stands for a file of N bytes. The sizes run up
// to 91, one less than a record, and the one-byte row also pins the singular "byte".
void TestUnitFile::failedLoadChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << "missing"
                             << "No such file or directory";
    QTest::newRow("empty") << "short:0"
                           << "The file is 0 bytes long, but a unit file holds at "
                              "least 92 bytes";
    QTest::newRow("one byte") << "short:1"
                              << "The file is 1 byte long";
    QTest::newRow("one byte short") << "short:91"
                                    << "The file is 91 bytes long";
    QTest::newRow("folder") << "folder"
                            << "Is a folder";
    QTest::newRow("fifo") << "fifo"
                          << "Not a regular file";
    QTest::newRow("device") << "device"
                            << "Not a regular file";
    QTest::newRow("dangling link") << "dangling"
                                   << "No such file or directory";
    QTest::newRow("unreadable") << "unreadable"
                                << "Permission denied";
}

void TestUnitFile::failedLoadChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    loadKnownFile();
    const QByteArray recordBefore = recordBytes();
    const QByteArray tailBefore = UnitFileTail;

    QString path = makeBadPath(dir.path(), kind);
    // Two kinds need more than makeBadPath's path: the device is the system's own /dev/null, and
    // the unreadable file gets its contents and mode here.
    if (kind == "device") {
        path = "/dev/null";
    } else if (kind == "unreadable") {
        // A full 92 bytes, so that the size is no reason to refuse the file and the missing read
        // permission is.
        writeFile(path, randomBytes(92, 6));
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        // Root reads any file, so an ordinary user tries it.
        const QString message
            = runInChild(true, 022, [&] { return messageOf([&] { LoadUnitFile(path); }); });
        QCOMPARE(message, "Cannot open \"" + path + "\": " + reason + ".");
        // The load ran in the child, so this process's record would be unchanged whatever the
        // child did; comparing it would prove nothing.
        return;
    }

    const QString message = messageOf([&] { LoadUnitFile(path); });
    QVERIFY2(message.contains('"' + QDir::toNativeSeparators(path) + '"'), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    // The record, the tail and the name are compared together, because a save uses all three: a
    // new name with the old record would write one unit over another.
    QCOMPARE(recordBytes(), recordBefore);
    QCOMPARE(UnitFileTail, tailBefore);
    QCOMPARE(UnitFileName, knownPath);
}

void TestUnitFile::failedSaveKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("inPlace"); // a second hard link keeps the save on the file itself
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("recordWritten"); // the failure came after the record was written

    QTest::newRow("disk full") << "disk full" << false << "File too large" << false;
    QTest::newRow("disk full in place") << "disk full" << true << "File too large" << false;
    QTest::newRow("pwrite fails") << "pwrite" << false << "Input/output error" << false;
    QTest::newRow("pwrite fails in place") << "pwrite" << true << "Input/output error" << false;
    QTest::newRow("fchmod fails") << "fchmod" << false << "Input/output error" << false;
    QTest::newRow("fsync fails") << "fsync" << false << "Input/output error" << false;
    // In place, the record is over the old one by the time the sync or the close fails: the
    // report, the kept edit and a file that is one record or the other can be promised.
    QTest::newRow("fsync fails in place") << "fsync" << true << "Input/output error" << true;
    // A new file is closed before it is named, so the old file survives a failing close; in place,
    // the record is already in the file by then.
    QTest::newRow("close fails") << "close" << false << "Input/output error" << false;
    QTest::newRow("close fails in place") << "close" << true << "Input/output error" << true;
    QTest::newRow("final rename fails") << "rename" << false << "Input/output error" << false;
    // After the rename, the folder's sync: the new file is in place, but not yet sure to stay.
    QTest::newRow("folder sync fails") << "folder fsync" << false << "Input/output error" << true;
    QTest::newRow("folder removed") << "folder removed" << false << "" << false;
    // The path is taken by a folder, and a file cannot be renamed over a folder.
    QTest::newRow("file became a folder")
        << "file became a folder" << false << "directory" << false;
}

void TestUnitFile::failedSaveKeepsTheOldFile()
{
    QFETCH(QString, fault);
    QFETCH(bool, inPlace);
    QFETCH(QString, reason);
    QFETCH(bool, recordWritten);

    // A folder for each row, so that the listing further down shows just what this save left, and
    // so that one row can remove it whole.
    QTemporaryDir unitDir(dir.filePath("units-XXXXXX"));
    QVERIFY(unitDir.isValid());
    const QString path = unitDir.filePath("trike.wsa");
    const QByteArray original = randomBytes(100, 9);
    const QStringList names = loadEditedUnit(unitDir.path(), inPlace, original);
    const QByteArray edited = recordBytes();

    // Faults that are switched on by a flag, by the name used in the rows. The names not found
    // here need a setup of their own and have a branch each below.
    const std::map<QString, std::atomic<bool> *> injected{
        {"pwrite", &FaultInjection::failPwrite},
        {"fchmod", &FaultInjection::failFchmod},
        {"fsync", &FaultInjection::failFsync},
        {"close", &FaultInjection::failClose},
        {"rename", &FaultInjection::failRename},
    };
    QString message;
    if (fault == "disk full") {
        // 50 bytes are fewer than the record's 92, so a write can stop part way. In place that
        // would leave half a new record over the old one, yet the file has to read as the original
        // afterwards.
        FileSizeLimit limit(50);
        message = messageOf([] { SaveUnitFile(); });
    } else if (injected.count(fault)) {
        FaultInjection::Fault failing(*injected.at(fault));
        message = messageOf([] { SaveUnitFile(); });
    } else if (fault == "folder fsync") {
        // The first fsync, on the new file, is let through and the next, on the folder, fails.
        // Without the spared call this row would repeat the plain "fsync" one.
        FaultInjection::sparedCalls = 1; // the new file's own sync
        FaultInjection::Fault failing(FaultInjection::failFsync);
        message = messageOf([] { SaveUnitFile(); });
        // The counter is shared by the whole process, so it is put back before another fault is
        // set up.
        FaultInjection::sparedCalls = 0;
    } else if (fault == "folder removed") {
        QVERIFY(unitDir.remove());
        message = messageOf([] { SaveUnitFile(); });
    } else if (fault == "file became a folder") {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
        message = messageOf([] { SaveUnitFile(); });
    }

    QVERIFY2(message.startsWith("Cannot write \"" + QDir::toNativeSeparators(path) + "\": "),
             qPrintable(message));
    // The system's texts and the save's own may differ in capitals, so the reason is matched
    // without regard to case.
    QVERIFY2(message.contains(reason, Qt::CaseInsensitive), qPrintable(message));
    // The user's edit is still in memory, ready for another try.
    QCOMPARE(recordBytes(), edited);
    // In these two rows there is no unit file left at the path to read or to save again.
    if (fault == "folder removed" || fault == "file became a folder")
        return;
    // The expected file is the edited record and the original's last 8 bytes, from offset 92 on.
    const QByteArray saved = edited + original.mid(UnitRecordSize);
    QCOMPARE(readFile(path), recordWritten ? saved : original);
    // Nothing is left beside the file, and once the fault is gone the same record is written,
    // with no word of a change on disk: what the failed save wrote is known.
    QCOMPARE(QDir(unitDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             names);
    // This runs after the fault's block has ended. It fails if the earlier save left
    // UnitFileOnDisk out of step with the file, since the save would then refuse with "changed on
    // disk".
    QCOMPARE(messageOf([] { SaveUnitFile(); }), QStringLiteral("<no failure>"));
    QCOMPARE(readFile(path), saved);
}

void TestUnitFile::aWriteTheFileSystemDroppedIsReported_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("in place") << true;
    QTest::newRow("a new file renamed over it") << false;
}

// The injected pwrite reports no error although the bytes do not arrive, so no return value gives
// the loss away. The save can find it just by reading back what it wrote.
void TestUnitFile::aWriteTheFileSystemDroppedIsReported()
{
    QFETCH(bool, inPlace);
    QTemporaryDir unitDir(dir.filePath("dropped-XXXXXX"));
    QVERIFY(unitDir.isValid());
    const QString path = unitDir.filePath("trike.wsa");
    const QByteArray original = randomBytes(100, 38);
    loadEditedUnit(unitDir.path(), inPlace, original);
    const QByteArray edited = recordBytes();
    // A copy, taken before the save, since a save that succeeds updates UnitFileOnDisk itself.
    const UnitFileState before = UnitFileOnDisk;
    QString message;
    {
        // The block ends the fault before the checks and the second save, which needs a working
        // pwrite.
        FaultInjection::Fault dropping(FaultInjection::dropPwrite);
        message = messageOf([] { SaveUnitFile(); });
    }
    // In place, the record's write is read back; a new file is read back before it is named.
    QCOMPARE(message,
             inPlace ? "\"" + path
                           + "\" still holds the old record after the write: the file system did "
                             "not keep it."
                     : "Cannot write \"" + path
                           + "\": The file system did not keep the new file's bytes.");
    QCOMPARE(recordBytes(), edited);
    // Not taken as saved: what the window remembers of the file is what it was, and so is the
    // file (a new file the system did not keep is never renamed over it).
    QCOMPARE(UnitFileOnDisk.record, before.record);
    // Both ways end with the original bytes: in place because the write never landed, otherwise
    // because the new file was not renamed over the old one.
    QCOMPARE(readFile(path), original);
    if (inPlace) {
        // The next try, on a file system that keeps it, writes without a word of a change.
        QCOMPARE(messageOf([] { SaveUnitFile(); }), QStringLiteral("<no failure>"));
        QCOMPARE(readFile(path), edited + original.mid(UnitRecordSize));
    }
}

void TestUnitFile::saveWithNoFileOpenWritesNothing()
{
    // A save that went ahead without a path might land in the working folder, so that folder is
    // listed before and after.
    const QStringList before = QDir::current().entryList(QDir::Files);
    QCOMPARE(messageOf([] { SaveUnitFile(); }),
             QStringLiteral("No unit file is open, so there is nowhere to write. "
                            "Open a unit file first."));
    QCOMPARE(QDir::current().entryList(QDir::Files), before);
}

void TestUnitFile::saveThroughSymlinkWritesTheTarget()
{
    const QString target = dir.filePath("target.wsa");
    const QString link = dir.filePath("link.wsa");
    writeFile(target, randomBytes(92, 12));
    // A rename over the link's own path would replace the link with a plain file and leave the
    // target as it was. The save has to find the target first and write there.
    QVERIFY(QFile::link(target, link));

    LoadUnitFile(link);
    PutRecordWord(0x0102, Offset::Attack);
    SaveUnitFile();

    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    // The target is 92 bytes long and so has no tail; the saved file is the record alone.
    QCOMPARE(readFile(target), recordBytes());
}

namespace {

// What a save may change or keep about a file.
struct FileState
{
    QByteArray bytes;
    mode_t mode = 0; // the twelve permission bits
    uid_t user = 0;
    gid_t group = 0;
    ino_t inode = 0;
};

// Gives an all-zero state when stat fails, so a file that has vanished shows up as a mismatch in
// the caller's comparisons. stat follows symbolic links, so the state is the target's.
FileState stateOf(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {readFile(path), mode_t(st.st_mode & 07777), st.st_uid, st.st_gid, st.st_ino};
}

// The ordinary user's group has the same number as the user. Anyone else gets this process's own
// group, which needs no privilege to set.
gid_t groupOf(uid_t user)
{
    return user == NobodyId ? gid_t(NobodyId) : ::getegid();
}

// A fresh folder owned by user, with the given mode.
QString makeFolder(const QTemporaryDir &parent, const QString &name, uid_t user, mode_t mode)
{
    // mkpath also succeeds when the folder exists already. The mode is set with chmod because the
    // umask would take bits away from a mode given at creation.
    const QString path = parent.filePath(name);
    const QByteArray native = QFile::encodeName(path);
    if (!QDir().mkpath(path) || ::chown(native.constData(), user, groupOf(user)) != 0
        || ::chmod(native.constData(), mode) != 0) {
        qWarning("cannot make the folder %s", native.constData());
    }
    return path;
}

bool makeFile(const QString &path, const QByteArray &bytes, uid_t user, mode_t mode)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    // QFile buffers its writes, so the file is closed before the owner and mode change; nothing is
    // left to be written afterwards.
    file.close();
    const QByteArray native = QFile::encodeName(path);
    // chown can clear the set-user and set-group bits of an executable file, even for root, so
    // chmod has to come last. A row with 04755 would otherwise start out as 0755.
    return ::chown(native.constData(), user, groupOf(user)) == 0
           && ::chmod(native.constData(), mode) == 0;
}

// Cost is the word at offset 22.
constexpr int CostOffset = 22;

// The bytes are taken by value, so the caller's original stays as it was and can be compared
// again.
QByteArray withCost(QByteArray bytes, int high, int low)
{
    bytes[CostOffset] = char(high);
    bytes[CostOffset + 1] = char(low);
    return bytes;
}

// Loads the file, sets Cost to 0x1234 and saves: "saved", or the error's message.
QString loadEditSave(const QString &path)
{
    // One messageOf goes around all three calls, so a failed load is reported as such and is not
    // followed by an edit and a save.
    const QString message = messageOf([&] {
        LoadUnitFile(path);
        PutRecordWord(0x1234, CostOffset);
        SaveUnitFile();
    });
    if (message != QLatin1String("<no failure>"))
        return message;
    // What is remembered of the file is the file as the save left it, the modes it gave back
    // included, so that which file it is stays known.
    struct stat now
    {
    };
    // This has to run in the process that saved, since UnitFileOnDisk lives in its memory. A chmod
    // moves the change time, so an identity taken before the mode was given back would be out of
    // date here. The change time is compared as whole nanoseconds, seconds times 1000000000 plus
    // the rest.
    if (::stat(QFile::encodeName(path).constData(), &now) != 0
        || UnitFileOnDisk.identity.changedNs
               != qint64(now.st_ctim.tv_sec) * 1000000000 + now.st_ctim.tv_nsec
        || UnitFileOnDisk.identity.inode != quint64(now.st_ino)) {
        return QStringLiteral("saved, but the file is remembered as it was before the save");
    }
    return QStringLiteral("saved");
}

QString octal(mode_t mode)
{
    // At least three octal digits after a leading zero: 0644 gives "0644", 022 gives "0022" and
    // 04755 gives "04755".
    return QStringLiteral("0%1").arg(mode, 3, 8, QLatin1Char('0'));
}

} // namespace

// Sixteen modes, two umasks and two users make 64 rows. A umask of 077 would cut a newly created
// 0664 down to 0600, so a save that relied on the mode given at creation would fail here.
void TestUnitFile::saveKeepsTheModeExactly_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("unprivileged");

    // With the set-user, set-group and sticky bits, which a write by an ordinary user clears.
    for (int mode : {0640,
                     0600,
                     0644,
                     0664,
                     0666,
                     0755,
                     0604,
                     0444,
                     0400,
                     0440,
                     0555,
                     04755,
                     02755,
                     06755,
                     01777,
                     02664}) {
        for (int mask : {022, 077}) {
            for (bool unprivileged : {false, true}) {
                // The tag is also the name of the row's folder, so it has to be unique and hold no
                // slash.
                QTest::addRow("%s umask %s %s",
                              qPrintable(octal(mode_t(mode))),
                              qPrintable(octal(mode_t(mask))),
                              unprivileged ? "unprivileged" : "root")
                    << mode << mask << unprivileged;
            }
        }
    }
}

void TestUnitFile::saveKeepsTheModeExactly()
{
    QFETCH(int, mode);
    QFETCH(int, mask);
    QFETCH(bool, unprivileged);
    if (!unprivileged && !runningAsRoot())
        QSKIP("saving as root needs root");

    const uid_t user = actorUser(unprivileged);
    const QString folder
        = makeFolder(dir, QString::fromLatin1(QTest::currentDataTag()), user, 0755);
    const QString path = folder + "/unit.wsa";
    const QByteArray original = randomBytes(100, 21);
    QVERIFY(makeFile(path, original, user, mode_t(mode)));

    // The umask belongs to a process, so it is set in the child and leaves this one's alone.
    const QString report
        = runInChild(unprivileged, mode_t(mask), [&] { return loadEditSave(path); });

    // The owner's write bit decides, as in 0444, 0400, 0440 and 0555. Root could write these files
    // all the same, but the save has to refuse for root too.
    const bool readOnly = (mode & 0200) == 0;
    const FileState after = stateOf(path);
    if (readOnly) {
        QCOMPARE(report, "Cannot write \"" + path + "\": The file is read-only.");
        QCOMPARE(after.bytes, original);
    } else {
        QCOMPARE(report, QStringLiteral("saved"));
        QCOMPARE(after.bytes, withCost(original, 0x12, 0x34));
    }
    // Checked after a refusal as well, since a save that lifts the mode and then gives up must not
    // leave it changed. As octal text, a mismatch prints in the usual form.
    QCOMPARE(octal(after.mode), octal(mode_t(mode)));
    QCOMPARE(after.user, user);
    QCOMPARE(after.group, groupOf(user));
    // A staged copy's name starts with a dot, so hidden entries are listed too.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"unit.wsa"});
}

// A rename puts a new inode at one name, which would cut it off from a second hard link, so linked
// files are written in place. The same goes where the saver cannot make a file in the folder or
// cannot give the new file its old owner.
void TestUnitFile::saveKeepsOwnerAndLinks_data()
{
    QTest::addColumn<bool>("unprivileged"); // who saves
    QTest::addColumn<bool>("fileIsOthers"); // the file belongs to the other of root and 65534
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<bool>("hardLink");
    QTest::addColumn<bool>("inPlace"); // the file keeps its inode

    // Root may give the replacement to the old owner, so a new inode is fine here.
    QTest::newRow("root saves another user's file")
        << false << true << 0755 << 0640 << false << false;
    QTest::newRow("two hard links, root") << false << false << 0755 << 0644 << true << true;
    QTest::newRow("two hard links, unprivileged") << true << false << 0755 << 0600 << true << true;
    // In a sticky folder a user may not rename over someone else's file, but its mode of 0666 lets
    // them write into it.
    QTest::newRow("owner cannot be kept: another's file in a sticky folder")
        << true << true << 01777 << 0666 << false << true;
    // Mode 0555 stops the saver from making a staged copy here, while the file itself stays
    // writable.
    QTest::newRow("folder not writable: in place")
        << true << false << 0555 << 0644 << false << true;
    // New files take the folder's group; the replacement is given the file's own back.
    QTest::newRow("set-group folder, unprivileged")
        << true << false << 02777 << 02664 << false << false;
    QTest::newRow("set-group folder, root saves another user's file")
        << false << true << 02777 << 0640 << false << false;
    // Writing into the file clears its set-user bit when an ordinary user does it, so the save has
    // to put 04755 back afterwards.
    QTest::newRow("set-user file with two hard links, unprivileged")
        << true << false << 0755 << 04755 << true << true;
}

void TestUnitFile::saveKeepsOwnerAndLinks()
{
    QFETCH(bool, unprivileged);
    QFETCH(bool, fileIsOthers);
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(bool, hardLink);
    QFETCH(bool, inPlace);
    // Without root, what remains is an ordinary user saving their own file; both other users and a
    // saving root need a change of identity.
    if (!runningAsRoot() && (fileIsOthers || !unprivileged))
        QSKIP("a file of another user, or saving as root, needs root");

    const uid_t saver = actorUser(unprivileged);
    // The other party is root when the ordinary user saves, and the ordinary user when root does.
    const uid_t owner = fileIsOthers ? (unprivileged ? 0 : NobodyId) : saver;
    // The folder belongs to whoever must not be its owner for the case: root for a sticky
    // shared folder or one the saver cannot write, the saver otherwise.
    const uid_t folderOwner = folderMode == 0755 ? saver : 0;
    // Starts as 0755 whatever the row asks for, because the file and its second link still have to
    // be made inside; the row's own mode follows once they exist. Without root the folder cannot
    // be given away, so the saver owns it.
    const QString folder = makeFolder(dir,
                                      QString::fromLatin1(QTest::currentDataTag()),
                                      runningAsRoot() ? folderOwner : saver,
                                      0755);
    const QString path = folder + "/unit.wsa";
    const QString link = folder + "/other name.wsa";
    const QByteArray original = randomBytes(96, 22);
    QVERIFY(makeFile(path, original, owner, mode_t(fileMode)));
    if (hardLink)
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()),
                 0);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);
    const FileState before = stateOf(path);

    const QString report = runInChild(unprivileged, 022, [&] { return loadEditSave(path); });
    // Opened up again before any check can leave the function, so that the folder can be listed
    // and removed.
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);

    QCOMPARE(report, QStringLiteral("saved"));
    const FileState after = stateOf(path);
    QCOMPARE(after.bytes, withCost(original, 0x12, 0x34));
    QCOMPARE(octal(after.mode), octal(mode_t(fileMode)));
    QCOMPARE(after.user, owner);
    QCOMPARE(after.group, groupOf(owner));
    // A rename leaves a different inode at the path and a write in place keeps it, so the inode
    // tells which way the save went.
    QCOMPARE(after.inode == before.inode, inPlace);
    // The second name has to show the new bytes, which it does only if the save wrote into the
    // file that both names share.
    if (hardLink)
        QCOMPARE(readFile(link), after.bytes);
    QStringList expected{"unit.wsa"};
    if (hardLink)
        expected.prepend("other name.wsa");
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             expected);
}

void TestUnitFile::loadNeverBlocksOnASwappedInFifo()
{
    // Another program keeps renaming a FIFO and a regular file over the path while loads run.
    // A load that judged the path and then opened it would one day open the FIFO and wait for
    // a writer forever; the loads run in a child, so that such a hang fails the test.
    QTemporaryDir raceDir(dir.filePath("race-XXXXXX"));
    QVERIFY(raceDir.isValid());
    const QByteArray path = QFile::encodeName(raceDir.filePath("swapped.wsa"));
    const QByteArray fifo = QFile::encodeName(raceDir.filePath("fifo"));
    const QByteArray regular = QFile::encodeName(raceDir.filePath("regular"));
    // A full record, so that a load which meets the regular file succeeds.
    const QByteArray contents = randomBytes(92, 24);
    // The path exists before the child starts, and rename replaces it in one step, so a load never
    // finds it missing.
    writeFile(QFile::decodeName(path), contents);

    // Both are shared between the two threads: this one sets stop, the swapper counts the swaps.
    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        while (!stop) {
            // An even count puts the FIFO in place and an odd one the regular file, so the two
            // take turns. Each has to be made afresh, because the rename before took its name
            // away.
            if (swaps % 2 == 0) {
                ::mkfifo(fifo.constData(), 0600);
                ::rename(fifo.constData(), path.constData());
            } else {
                const int fd = ::open(regular.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (fd >= 0) {
                    (void)!::write(fd, contents.constData(), size_t(contents.size()));
                    ::close(fd);
                }
                ::rename(regular.constData(), path.constData());
            }
            ++swaps;
        }
    });

    QProcess loads;
    loads.start(FILEHELPER, {"loads", QFile::decodeName(path), "3000"});
    const bool finished = loads.waitForFinished(300000); // far above the expected few seconds
    // The thread is stopped and joined before any check can return: destroying a std::thread that
    // is still joinable ends the whole program.
    stop = true;
    swapper.join();
    if (!finished) {
        // A child blocked while opening a FIFO will not end by itself, so it is killed and then
        // waited for before the test reports the failure.
        loads.kill();
        loads.waitForFinished();
        QFAIL("a load blocked on the FIFO");
    }
    // A crash is told apart from an exit code first, since the code means nothing after one.
    QCOMPARE(loads.exitStatus(), QProcess::NormalExit);
    QVERIFY2(loads.exitCode() == 0, loads.readAllStandardError().constData());
    qInfo("%s while the path was swapped %d times",
          loads.readAllStandardOutput().trimmed().constData(),
          swaps.load());
}

namespace {

// Sets a file's modification time to a fixed moment, as touch -d would.
bool touchFile(const QString &path)
{
    // Setting the times also moves the change time to now, so a touched file differs from what was
    // remembered of it in its times but not in its bytes.
    const timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace

void TestUnitFile::aChangeOnDiskIsNeverWrittenOver_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("inPlace");

    for (bool inPlace : {false, true}) {
        // The test picks its action by these exact words, so the texts here and the comparisons
        // there have to change together.
        for (const char *change : {"append",
                                   "rewrite at the same size",
                                   "rewrite at the same size, times put back",
                                   "shrink",
                                   "rename another over it"}) {
            QTest::addRow("%s%s", change, inPlace ? ", in place" : "") << change << inPlace;
        }
    }
}

void TestUnitFile::aChangeOnDiskIsNeverWrittenOver()
{
    QFETCH(QString, change);
    QFETCH(bool, inPlace);

    QTemporaryDir unitDir(dir.filePath("changed-XXXXXX"));
    QVERIFY(unitDir.isValid());
    const QString path = unitDir.filePath("trike.wsa");
    const QByteArray original = randomBytes(100, 31);
    loadEditedUnit(unitDir.path(), inPlace, original);
    const QByteArray edited = recordBytes();

    // Another program's change, made after the load.
    QByteArray theirs = original;
    // Appending makes the file longer and shrinking makes it 96 bytes, still a whole record. The
    // two rewrites keep all 100 bytes, so the size alone would not show them.
    if (change == "append") {
        theirs += "appended by another tool";
    } else if (change.startsWith("rewrite at the same size")) {
        theirs = randomBytes(100, 32);
    } else if (change == "shrink") {
        theirs.chop(4);
    } else if (change == "rename another over it") {
        theirs = randomBytes(100, 33);
        writeFile(unitDir.filePath("new.wsa"), theirs);
        // The path now leads to another inode. With a second hard link, the old file lives on
        // under hard.wsa.
        QCOMPARE(::rename(QFile::encodeName(unitDir.filePath("new.wsa")).constData(),
                          QFile::encodeName(path).constData()),
                 0);
    }
    if (change != "rename another over it") {
        struct stat before
        {
        };
        // The times are read before the write, which moves them; one row puts them back.
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite)); // over the same inode, as an editor in place
        QCOMPARE(file.write(theirs), theirs.size());
        // Opening for reading and writing does not truncate, so after a shorter write the old last
        // 4 bytes would still be there.
        QVERIFY(file.resize(theirs.size()));
        // Closed before the times are put back, because a buffered write that came later would
        // move them again.
        file.close();
        if (change.endsWith("times put back")) { // only the change time tells
            const timespec times[2] = {before.st_atim, before.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        }
    }
    QCOMPARE(readFile(path), theirs);
    // Asked on its own, before any save, the state has to show the change already.
    QCOMPARE(UnitFileDiskState(), DiskState::Changed);

    QCOMPARE(messageOf([] { SaveUnitFile(); }),
             "Cannot write \"" + path + "\": The file changed on disk since it was read.");
    QCOMPARE(readFile(path), theirs);
    QCOMPARE(recordBytes(), edited);

    // Once the user has chosen to, the window's record goes over it, with the tail as loaded.
    SaveUnitFile(theirs);
    // The tail comes from the load, not from the disk: text that was appended is gone, and a
    // shrunken file is back at 100 bytes.
    QCOMPARE(readFile(path), edited + original.mid(UnitRecordSize));
    QCOMPARE(UnitFileDiskState(), DiskState::Unchanged);
    // The forced save has to remember the new file, so that the next plain one needs no consent.
    QCOMPARE(messageOf([] { SaveUnitFile(); }), QStringLiteral("<no failure>"));
}

void TestUnitFile::aTouchOrAChmodAloneIsNoChange_data()
{
    QTest::addColumn<bool>("touch");
    QTest::addColumn<bool>("chmod");
    QTest::addColumn<bool>("inPlace");
    for (bool inPlace : {false, true}) {
        const char *way = inPlace ? ", in place" : "";
        QTest::addRow("touched%s", way) << true << false << inPlace;
        QTest::addRow("given another mode%s", way) << false << true << inPlace;
        QTest::addRow("both%s", way) << true << true << inPlace;
    }
}

void TestUnitFile::aTouchOrAChmodAloneIsNoChange()
{
    QFETCH(bool, touch);
    // This name hides the system call in the function, which is why the call below is written
    // ::chmod.
    QFETCH(bool, chmod);
    QFETCH(bool, inPlace);

    QTemporaryDir unitDir(dir.filePath("touched-XXXXXX"));
    QVERIFY(unitDir.isValid());
    const QString path = unitDir.filePath("trike.wsa");
    const QByteArray original = randomBytes(100, 37);
    loadEditedUnit(unitDir.path(), inPlace, original);
    const QByteArray native = QFile::encodeName(path);
    if (touch)
        QVERIFY(touchFile(path));
    if (chmod)
        QCOMPARE(::chmod(native.constData(), 0604), 0);
    // The change time has moved in each of these rows, so a check of times alone would say
    // Changed; the bytes on disk are the same and that decides.
    QCOMPARE(UnitFileDiskState(), DiskState::Unchanged);

    QCOMPARE(messageOf([] { SaveUnitFile(); }), QStringLiteral("<no failure>"));
    QCOMPARE(readFile(path), recordBytes() + original.mid(UnitRecordSize));
    struct stat after
    {
    };
    QCOMPARE(::stat(native.constData(), &after), 0);
    // The mode the other program gave is the one the saved file has.
    QCOMPARE(after.st_mode & 07777, chmod ? mode_t(0604) : mode_t(0644));
    // In place both names still lead to the file, so the link count stays 2. A file renamed into
    // place has a single name.
    QCOMPARE(after.st_nlink, nlink_t(inPlace ? 2 : 1));
    // What the window remembers is the file as it is now.
    QCOMPARE(UnitFileOnDisk.identity.inode, quint64(after.st_ino));
    QCOMPARE(UnitFileOnDisk.identity.changedNs,
             qint64(after.st_ctim.tv_sec) * 1000000000 + after.st_ctim.tv_nsec);
}

void TestUnitFile::aChangeBetweenStagingAndCommitIsRefused_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<bool>("sameSize");
    QTest::newRow("staged new file, appended meanwhile") << false << false;
    QTest::newRow("staged new file, rewritten meanwhile") << false << true;
    QTest::newRow("in place, appended meanwhile") << true << false;
    QTest::newRow("in place, rewritten meanwhile") << true << true;
}

// UnitSave is used directly to get between the two steps that SaveUnitFile takes in one call: the
// constructor stages and commit() puts the record in place.
void TestUnitFile::aChangeBetweenStagingAndCommitIsRefused()
{
    QFETCH(bool, inPlace);
    QFETCH(bool, sameSize);

    QTemporaryDir unitDir(dir.filePath("staged-XXXXXX"));
    QVERIFY(unitDir.isValid());
    const QString path = unitDir.filePath("trike.wsa");
    const QByteArray original = randomBytes(100, 35);
    const QStringList names = loadEditedUnit(unitDir.path(), inPlace, original);
    const UnitFileState loaded = UnitFileOnDisk;

    QString message;
    {
        UnitSave save(path, UnitRecord, UnitFileTail, UnitFileOnDisk);
        // Staging has already settled which way the save goes, so this confirms that the row tests
        // the way it names.
        QCOMPARE(save.inPlace(), inPlace);
        // Another program, between the two steps.
        const QByteArray theirs = sameSize ? randomBytes(100, 36) : original + "more";
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(theirs), theirs.size());
        file.close();
        // A copy goes to commit(), so the test can see that a refused commit leaves the remembered
        // identity as it was at the load.
        UnitFileState onDisk = UnitFileOnDisk;
        message = messageOf([&] { save.commit(onDisk); });
        QCOMPARE(readFile(path), theirs);
        QCOMPARE(onDisk.identity, loaded.identity);
    }
    QCOMPARE(message, "Cannot write \"" + path + "\": The file changed on disk since it was read.");
    // Checked once the block has destroyed the UnitSave, by which time its staged copy has to be
    // gone.
    QCOMPARE(QDir(unitDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             names);
}

void TestUnitFile::aFileGoneSinceTheLoadIsMadeAnew()
{
    const QString path = dir.filePath("gone.wsa");
    const QByteArray original = randomBytes(96, 34);
    writeFile(path, original);
    LoadUnitFile(path);
    PutRecordWord(0x0506, CostOffset);
    QVERIFY(QFile::remove(path));
    // Gone is kept apart from Changed: no one else's bytes can be lost, so the plain save below
    // goes ahead.
    QCOMPARE(UnitFileDiskState(), DiskState::Gone);

    // With 027 the new file should be 0666 less 027, which is 0640. The old umask is put back
    // right after the save, as it holds for the whole process.
    const mode_t umask = ::umask(027);
    SaveUnitFile();
    ::umask(umask);
    QCOMPARE(readFile(path), recordBytes() + original.mid(UnitRecordSize));
    QCOMPARE(UnitFileDiskState(), DiskState::Unchanged);
    // Made as any new file is made here: 0666 less the umask, not a staged copy's 0600.
    struct stat made
    {
    };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &made), 0);
    QCOMPARE(made.st_mode & 07777, mode_t(0640));
}

namespace {

// Runs one of the acl and attr tools; gives its output, or fails the test with its error.
QByteArray runTool(const QString &program, const QStringList &arguments, QString *failure)
{
    QProcess tool;
    tool.start(program, arguments);
    // The wait also fails when the program cannot be started, so a missing tool is reported like
    // one that ran and failed. The failure string is written just then, so several calls can share
    // one and be checked once.
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit
        || tool.exitCode() != 0) {
        *failure = program + ' ' + arguments.join(' ') + ": " + tool.errorString() + ' '
                   + QString::fromLocal8Bit(tool.readAllStandardError());
    }
    return tool.readAllStandardOutput();
}

// The file's access ACL and every extended attribute, as root's tools give them.
QByteArray metadataOf(const QString &path, QString *failure)
{
    // Numeric ids are needed because the test's user 4321 may have no name on the machine. The
    // pattern "-" takes in attributes of all namespaces, where getfattr would otherwise show the
    // user ones alone.
    return runTool("getfacl", {"--absolute-names", "--numeric", path}, failure)
           + runTool("getfattr", {"--absolute-names", "--dump", "--match=-", path}, failure);
}

} // namespace

void TestUnitFile::saveKeepsAclsAndAttributes_data()
{
    QTest::addColumn<QString>("piece");
    QTest::addColumn<bool>("unprivileged");
    QTest::addColumn<bool>("hardLink"); // saved in place

    for (bool unprivileged : {false, true}) {
        const char *who = unprivileged ? "unprivileged" : "root";
        QTest::addRow("access ACL, %s", who) << "acl" << unprivileged << false;
        QTest::addRow("access ACL in place, %s", who) << "acl" << unprivileged << true;
        QTest::addRow("the folder's default ACL stays out, %s", who)
            << "default acl" << unprivileged << false;
        QTest::addRow("user attribute, %s", who) << "user" << unprivileged << false;
        QTest::addRow("user attribute in place, %s", who) << "user" << unprivileged << true;
    }
    // Root alone, since an ordinary user can neither set nor see trusted attributes.
    QTest::newRow("trusted attribute, root") << "trusted" << false << false;
    QTest::newRow("security attribute, root") << "security" << false << false;
}

void TestUnitFile::saveKeepsAclsAndAttributes()
{
    QFETCH(QString, piece);
    QFETCH(bool, unprivileged);
    QFETCH(bool, hardLink);
    if (!runningAsRoot())
        QSKIP("setting another user's ACL entries and trusted attributes needs root");

    // In the build folder, whose file system keeps ACLs and attributes, unlike some /tmp.
    QTemporaryDir metaDir(QDir::current().filePath("metadata-XXXXXX"));
    QVERIFY(metaDir.isValid());
    // QTemporaryDir makes its folder for the owner alone, so the ordinary user in the child could
    // not get through it.
    QCOMPARE(::chmod(QFile::encodeName(metaDir.path()).constData(), 0755), 0);
    const uid_t user = actorUser(unprivileged);
    const QString folder = makeFolder(metaDir, "units", user, 0755);
    const QString path = folder + "/unit.wsa";
    const QByteArray original = randomBytes(100, 41);
    QVERIFY(makeFile(path, original, user, 0640));
    if (hardLink)
        QCOMPARE(::link(QFile::encodeName(path).constData(),
                        QFile::encodeName(folder + "/hard.wsa").constData()),
                 0);

    QString failure;
    if (piece == "acl") {
        // The mask cuts user 4321's rwx down to r--. On a file with an ACL the mode's group bits
        // are the mask, so a chmod that gives the mode back can change the ACL as well.
        runTool("setfacl", {"--modify=user:4321:rwx,group:4322:r--,mask::r--", path}, &failure);
    } else if (piece == "default acl") {
        // Set after the file was made, so the file has none of it. A staged copy made in the
        // folder from now on would inherit the entry.
        runTool("setfacl", {"--default", "--modify=user:4321:rwx", folder}, &failure);
    } else {
        runTool("setfattr", {"--name=" + piece + ".zarn.note", "--value=kept", path}, &failure);
        // An attribute without a value has to survive too; its name is then the whole of what
        // there is to copy.
        runTool("setfattr", {"--name=" + piece + ".zarn.empty", path}, &failure);
    }
    if (failure.contains("Operation not supported"))
        QSKIP(qPrintable("this file system keeps no such metadata: " + failure));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QByteArray before = metadataOf(path, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Makes sure that the piece is really there before the save, or two equal dumps without it
    // would pass. For the default ACL there is nothing to find in the file itself.
    QVERIFY2(before.contains(piece == "acl" ? "user:4321:rwx" : piece.toUtf8() + ".zarn.note")
                 || piece == "default acl",
             before.constData());
    const ino_t inode = stateOf(path).inode;

    const QString report = runInChild(unprivileged, 022, [&] { return loadEditSave(path); });
    // The folders above the build folder may be closed to this user, which says nothing about the
    // save.
    if (report.contains("Permission denied") && unprivileged)
        QSKIP("uid 65534 cannot reach the build folder here");
    QCOMPARE(report, QStringLiteral("saved"));
    QCOMPARE(readFile(path), withCost(original, 0x12, 0x34));
    // The row's second link decides the way: with it the inode stays, without it a new file takes
    // the path.
    QCOMPARE(stateOf(path).inode == inode, hardLink);
    const QByteArray after = metadataOf(path, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The whole dumps are compared, so an entry that was added counts as a failure just like one
    // that was lost.
    QCOMPARE(QString::fromUtf8(after), QString::fromUtf8(before));
    if (piece == "default acl") // what the folder would give a new file is not in it
        QVERIFY2(!after.contains("user:4321"), after.constData());
}

// Sets up a QCoreApplication without a window system, so the tests run where there is no display.
QTEST_GUILESS_MAIN(TestUnitFile)
#include "tst_unitfile.moc"
