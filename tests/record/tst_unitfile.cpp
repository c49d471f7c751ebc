#include "record/UnitFile.h"

#include "record/UnitRecord.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// Caps the size of any file this process writes, as a full disk would, until it goes away.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit saved{};
    void (*previousHandler)(int) = nullptr;
};

} // namespace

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
    void readOnlyFileLoads();
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
    void saveWithNoFileOpenWritesNothing();
    void saveKeepsPermissions();
    void saveThroughSymlinkWritesTheTarget();
    void killedSaveLeavesOldOrNewFile();

private:
    // A loaded, known state that a failing call must leave untouched.
    void loadKnownFile();

    QTemporaryDir dir;
    QString knownPath;
    QByteArray knownBytes;
};

void TestUnitFile::init()
{
    QVERIFY(dir.isValid());
    UnitRecord.fill(0);
    UnitFileName.clear();
    UnitFileTail.clear();
}

void TestUnitFile::loadKnownFile()
{
    knownPath = dir.filePath("known.wsa");
    knownBytes = randomBytes(96, 7);
    writeFile(knownPath, knownBytes);
    LoadUnitFile(knownPath);
}

void TestUnitFile::loadThenSaveReproducesTheFile_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<quint32>("seed");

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
    QCOMPARE(recordBytes(), original.left(UnitRecordSize));

    // Saving twice must not append.
    SaveUnitFile();
    SaveUnitFile();
    QCOMPARE(readFile(path), original);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter(path.section('/', -1)).size(), 1);
}

void TestUnitFile::saveWritesTheEditedRecordAndKeepsTheTail()
{
    const QString path = dir.filePath("edit.wsa");
    const QByteArray original = randomBytes(100, 11);
    writeFile(path, original);
    LoadUnitFile(path);

    PutRecordWord(0x1234, Field::Cost.offset);
    SaveUnitFile();

    QByteArray expected = original;
    expected[int(Field::Cost.offset)] = char(0x12);
    expected[int(Field::Cost.offset) + 1] = char(0x34);
    QCOMPARE(readFile(path), expected);
}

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

    QString path = dir.filePath("bad " + kind.section(':', 0, 0) + ".wsa");
    if (kind == "missing") {
        // Nothing to create.
    } else if (kind.startsWith("short:")) {
        writeFile(path, randomBytes(kind.section(':', 1).toInt(), 5));
    } else if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir(path.section('/', -1)));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "device") {
        path = "/dev/null";
    } else if (kind == "dangling") {
        QVERIFY(QFile::link(dir.filePath("nowhere.wsa"), path));
    } else if (kind == "unreadable") {
        if (runningAsRoot())
            QSKIP("root reads any file; an unreadable file cannot be made here");
        writeFile(path, randomBytes(92, 6));
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    }

    try {
        LoadUnitFile(path);
        QFAIL("the load should have failed");
    } catch (const UnitFileError &error) {
        const QString message = QString::fromStdString(error.what());
        QVERIFY2(message.contains('"' + QDir::toNativeSeparators(path) + '"'), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
    }
    QCOMPARE(recordBytes(), recordBefore);
    QCOMPARE(UnitFileTail, tailBefore);
    QCOMPARE(UnitFileName, knownPath);
}

void TestUnitFile::readOnlyFileLoads()
{
    const QString path = dir.filePath("readonly.wsa");
    const QByteArray original = randomBytes(92, 8);
    writeFile(path, original);
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));

    LoadUnitFile(path);
    QCOMPARE(recordBytes(), original);

    if (runningAsRoot())
        QSKIP("root may write a read-only file; failedSaveKeepsTheOldFile covers failing saves");
    PutRecordWord(1, Field::Cost.offset);
    QVERIFY_THROWS_EXCEPTION(UnitFileError, SaveUnitFile());
    QCOMPARE(readFile(path), original);
}

void TestUnitFile::failedSaveKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");

    QTest::newRow("disk full") << "disk full"
                               << "File too large";
    QTest::newRow("folder removed") << "folder removed"
                                    << "";
    QTest::newRow("file became a folder") << "file became a folder"
                                          << "directory";
}

void TestUnitFile::failedSaveKeepsTheOldFile()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);

    QTemporaryDir unitDir(dir.filePath("units-XXXXXX"));
    QVERIFY(unitDir.isValid());
    const QString path = unitDir.filePath("trike.wsa");
    const QByteArray original = randomBytes(100, 9);
    writeFile(path, original);
    LoadUnitFile(path);
    PutRecordWord(0x4321, Field::Cost.offset);
    const QByteArray edited = recordBytes();

    QString message;
    auto save = [&] {
        try {
            SaveUnitFile();
        } catch (const UnitFileError &error) {
            message = QString::fromStdString(error.what());
        }
    };
    if (fault == "disk full") {
        FileSizeLimit limit(50);
        save();
    } else if (fault == "folder removed") {
        QVERIFY(unitDir.remove());
        save();
    } else if (fault == "file became a folder") {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
        save();
    }

    QVERIFY2(!message.isEmpty(), "the save should have failed");
    QVERIFY2(message.startsWith("Cannot write \"" + QDir::toNativeSeparators(path) + "\": "),
             qPrintable(message));
    QVERIFY2(message.contains(reason, Qt::CaseInsensitive), qPrintable(message));
    // The user's edit is still in memory, ready for another try.
    QCOMPARE(recordBytes(), edited);
    if (fault == "disk full") {
        QCOMPARE(readFile(path), original);
        QCOMPARE(QDir(unitDir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"trike.wsa"});
        // Once there is room again, the same record is written.
        SaveUnitFile();
        QCOMPARE(readFile(path), edited + original.mid(UnitRecordSize));
    }
}

void TestUnitFile::saveWithNoFileOpenWritesNothing()
{
    const QStringList before = QDir::current().entryList(QDir::Files);
    try {
        SaveUnitFile();
        QFAIL("the save should have failed");
    } catch (const UnitFileError &error) {
        QVERIFY2(QString(error.what()).contains("No unit file is open"), error.what());
    }
    QCOMPARE(QDir::current().entryList(QDir::Files), before);
}

void TestUnitFile::saveKeepsPermissions()
{
    const QString path = dir.filePath("perm.wsa");
    writeFile(path, randomBytes(92, 10));
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                             | QFileDevice::ReadGroup | QFileDevice::ReadOther
                             | QFileDevice::ExeOwner;
    QVERIFY(QFile::setPermissions(path, permissions));

    LoadUnitFile(path);
    SaveUnitFile();
    QCOMPARE(QFile::permissions(path)
                 & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
             permissions);
}

void TestUnitFile::saveThroughSymlinkWritesTheTarget()
{
    const QString target = dir.filePath("target.wsa");
    const QString link = dir.filePath("link.wsa");
    writeFile(target, randomBytes(92, 12));
    QVERIFY(QFile::link(target, link));

    LoadUnitFile(link);
    PutRecordWord(0x0102, Field::Attack.offset);
    SaveUnitFile();

    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    QCOMPARE(readFile(target), recordBytes());
}

// A whole save of the save loop: the record all one non-zero byte value, then the tail.
static bool isWholeSave(const QByteArray &bytes, const QByteArray &tail)
{
    if (bytes.size() != qsizetype(UnitRecordSize) + tail.size() || !bytes.endsWith(tail))
        return false;
    const char value = bytes[0];
    return value != 0 && bytes.count(value) >= qsizetype(UnitRecordSize);
}

void TestUnitFile::killedSaveLeavesOldOrNewFile()
{
    // A process saving in a loop is killed at random moments; whenever it dies, the file must hold
    // one whole save, never a mix or a short file. The temporary file has no name while it is
    // written, so the only thing a kill can leave beside the unit file is a finished copy, in
    // the instant between giving it a name and renaming it over the unit file.
    QTemporaryDir killDir(dir.filePath("kills-XXXXXX"));
    QVERIFY(killDir.isValid());
    const QString path = killDir.filePath("killed.wsa");
    const QByteArray tail("--tail bytes--");
    writeFile(path, QByteArray(UnitRecordSize, 0x11) + tail);

    QRandomGenerator random(4242);
    const int rounds = 300;
    int changed = 0; // rounds in which a save completed before the kill
    int leftovers = 0;
    for (int round = 0; round < rounds; ++round) {
        const QByteArray before = readFile(path);
        QProcess child;
        child.start(SAVELOOP, {path, QString::number(round * 37)});
        QVERIFY(child.waitForReadyRead(10000));
        QCOMPARE(child.readLine(), QByteArray("loaded\n"));
        ::usleep(random.bounded(5000u));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QByteArray after = readFile(path);
        QVERIFY2(
            isWholeSave(after, tail),
            qPrintable(
                QStringLiteral("round %1: %2 bytes, mixed or short").arg(round).arg(after.size())));
        changed += after != before;
        const QStringList left
            = QDir(killDir.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString &name : left) {
            if (name == "killed.wsa")
                continue;
            // Only the moment between linking the finished temporary file under a name and
            // renaming it over the unit file can leave one; it holds a whole save.
            QVERIFY2(name.startsWith("killed.wsa."), qPrintable(name));
            QVERIFY(isWholeSave(readFile(killDir.filePath(name)), tail));
            QVERIFY(QFile::remove(killDir.filePath(name)));
            ++leftovers;
        }
    }
    // Enough kills must land while saves are under way, or the test proves little.
    QVERIFY2(changed > rounds / 4, qPrintable(QString::number(changed)));
    qInfo("%d of %d kills came after one save or more; %d left a finished temporary file",
          changed,
          rounds,
          leftovers);
}

QTEST_GUILESS_MAIN(TestUnitFile)
#include "tst_unitfile.moc"
