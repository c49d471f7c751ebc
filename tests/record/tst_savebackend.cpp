// The rules every platform's save keeps, whichever backend it is built with: this test is built
// once against the POSIX save and once against the Qt-only one.

#include "record/UnitFile.h"
#include "record/UnitRecord.h"
#include "support/DesignOffsets.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

// Compared word for word as the end of the refusal, after the quoted path.
const QString ChangedOnDisk = QStringLiteral("The file changed on disk since it was read.");

} // namespace

class TestSaveBackend : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every row. The record, tail and disk state are globals, so a row
    // would otherwise start from what the previous one loaded.
    void init();

    void saveWritesOnlyTheEditedRecord();
    void aFileASaveMayNotWriteIsRefused_data();
    void aFileASaveMayNotWriteIsRefused();
    void aChangeOnDiskIsRefusedUntilTheUserWritesOverIt_data();
    void aChangeOnDiskIsRefusedUntilTheUserWritesOverIt();
    void aChangeBetweenStagingAndCommitIsRefused_data();
    void aChangeBetweenStagingAndCommitIsRefused();
    void aFileGoneSinceTheLoadIsMadeAnew();
    void aFailedSaveNamesItsFileWhole();

private:
    // Writes distinct bytes to trike.wsa in the row's folder, loads it and sets Cost to 0x4321.
    void loadEditedUnit();

    std::unique_ptr<QTemporaryDir> dir; // a fresh one for each row
    QString path;
    // What the unit file held when loaded; the expected files are built from it.
    QByteArray original;
};

void TestSaveBackend::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    path = dir->filePath("trike.wsa");
    resetUnitState();
}

void TestSaveBackend::loadEditedUnit()
{
    // 100 bytes make a 92-byte record and an 8-byte tail, so a save that drops or alters the tail
    // shows up.
    original = distinctBytes(100, 0x12, 7);
    writeFile(path, original);
    LoadUnitFile(path);
    // The edit must follow the load, which fills the record from the file.
    PutRecordWord(0x4321, Offset::Cost);
}

void TestSaveBackend::saveWritesOnlyTheEditedRecord()
{
    loadEditedUnit();
    SaveUnitFile();
    QByteArray expected = original;
    // Cost is stored high byte first at bytes 22 and 23, so 0x4321 becomes 0x43, 0x21.
    expected[22] = char(0x43);
    expected[23] = char(0x21);
    QCOMPARE(readFile(path), expected);
    // A second save of the same record changes nothing, and appends nothing.
    SaveUnitFile();
    QCOMPARE(readFile(path), expected);
    // Hidden files are listed too, so a temporary copy left behind by a save fails here.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"trike.wsa"});
    // A save must also renew the remembered disk state, or its own write would count as a change
    // made by someone else.
    QCOMPARE(UnitFileDiskState(), DiskState::Unchanged);
}

void TestSaveBackend::aFileASaveMayNotWriteIsRefused_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("reason");

    QTest::newRow("read-only") << "read-only"
                               << "The file is read-only.";
    QTest::newRow("a folder in its place") << "folder"
                                           << "Is a directory.";
    QTest::newRow("a FIFO in its place") << "fifo"
                                         << "Not a regular file (a pipe, device or socket).";
}

void TestSaveBackend::aFileASaveMayNotWriteIsRefused()
{
    QFETCH(QString, what);
    QFETCH(QString, reason);

    // Loaded while it is still an ordinary writable file, so that the refusal comes from the save
    // and not from the load.
    loadEditedUnit();
    if (what == "read-only") {
        // Read-only to its owner, though root could write it anyway.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadOther));
    } else {
        QVERIFY(QFile::remove(path));
        if (what == "folder")
            QVERIFY(QDir().mkdir(path));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }

    QCOMPARE(messageOf([] { SaveUnitFile(); }), "Cannot write \"" + path + "\": " + reason);
    // Passing bytes that may be written over lifts only the refusal of a changed file, so the
    // reason here stays the same.
    QCOMPARE(messageOf([] { SaveUnitFile(QByteArray()); }),
             "Cannot write \"" + path + "\": " + reason);
    // Only this row still has a file to compare: a folder has no bytes to read, and reading the
    // FIFO would wait for a writer.
    if (what == "read-only")
        QCOMPARE(readFile(path), original);
    // QDir::System is needed for the FIFO to be listed at all. The single name shows that the
    // refused saves left nothing beside it.
    QCOMPARE(QDir(dir->path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
             QStringList{"trike.wsa"});
}

void TestSaveBackend::aChangeOnDiskIsRefusedUntilTheUserWritesOverIt_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("append") << "append";
    // This row and the rename keep the length at 100 bytes, so comparing sizes alone would miss
    // both changes.
    QTest::newRow("rewrite at the same size") << "rewrite";
    QTest::newRow("shrink") << "shrink";
    QTest::newRow("rename another over it") << "rename";
}

void TestSaveBackend::aChangeOnDiskIsRefusedUntilTheUserWritesOverIt()
{
    QFETCH(QString, change);

    loadEditedUnit();
    const QByteArray edited = recordBytes();
    // Append gives 124 bytes and shrink 96, which is still a whole record with half its tail; the
    // other two rows get 100 different bytes.
    QByteArray theirs = change == "append"   ? original + "appended by another tool"
                        : change == "shrink" ? original.left(96)
                                             : distinctBytes(100, 0x55, 7);
    if (change == "rename") {
        const QString other = dir->filePath("other.wsa");
        writeFile(other, theirs);
        // QFile::rename does not replace an existing file, so the old one has to go first.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(other, path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite)); // over the same file, as an editor in place
        QCOMPARE(file.write(theirs), theirs.size());
        // Opening for reading and writing does not truncate: in the shrink row, 96 bytes written
        // over 100 would leave the last 4 old ones in place.
        QVERIFY(file.resize(theirs.size()));
    }
    QCOMPARE(UnitFileDiskState(), DiskState::Changed);

    QCOMPARE(messageOf([] { SaveUnitFile(); }), "Cannot write \"" + path + "\": " + ChangedOnDisk);
    QCOMPARE(readFile(path), theirs);
    // A refused save must leave the user's edits in memory, ready for another try.
    QCOMPARE(recordBytes(), edited);

    // Agreed to write over bytes that are not those there now: refused as any change.
    QCOMPARE(messageOf([&] { SaveUnitFile(theirs + "x"); }),
             "Cannot write \"" + path + "\": " + ChangedOnDisk);
    QCOMPARE(readFile(path), theirs);
    // Agreed to write over what is there: the record goes over it, with the tail as loaded.
    SaveUnitFile(theirs);
    // The tail comes from memory and not from the disk: the 24 appended bytes disappear, and the 4
    // cut off by the shrink return.
    QCOMPARE(readFile(path), edited + original.mid(92));
    QCOMPARE(UnitFileDiskState(), DiskState::Unchanged);
    // The agreed save became the new known state, so a plain save needs no further agreement.
    QCOMPARE(messageOf([] { SaveUnitFile(); }), QStringLiteral("<no failure>"));
}

void TestSaveBackend::aChangeBetweenStagingAndCommitIsRefused_data()
{
    QTest::addColumn<bool>("sameSize");
    QTest::newRow("appended meanwhile") << false;
    QTest::newRow("rewritten at the same size meanwhile") << true;
}

// Constructing UnitSave and calling commit() are separate steps, which lets the test change the
// file between them. The change must be noticed at the commit, since at construction the file
// still matched its remembered state.
void TestSaveBackend::aChangeBetweenStagingAndCommitIsRefused()
{
    QFETCH(bool, sameSize);

    loadEditedUnit();
    const UnitFileState loaded = UnitFileOnDisk;
    const QByteArray theirs = sameSize ? distinctBytes(100, 0x66, 7) : original + "more";
    QString message;
    {
        // The enclosing block ends this object before the folder is listed below, so anything it
        // staged must be gone by then.
        UnitSave save(path, UnitRecord, UnitFileTail, UnitFileOnDisk);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(theirs), theirs.size());
        // Closing flushes QFile's buffer; without it the new bytes might not be in the file when
        // commit() looks.
        file.close();
        // commit() takes the state by reference, so it gets a copy; a refusal must leave the
        // identity in it as loaded.
        UnitFileState onDisk = UnitFileOnDisk;
        message = messageOf([&] { save.commit(onDisk); });
        QCOMPARE(onDisk.identity, loaded.identity);
    }
    QCOMPARE(message, "Cannot write \"" + path + "\": " + ChangedOnDisk);
    QCOMPARE(readFile(path), theirs);
    QCOMPARE(QDir(dir->path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
             QStringList{"trike.wsa"});
}

// A missing file counts as Gone and not as Changed: there is nothing to overwrite, so the save
// needs no agreement and writes the edited record and the loaded tail from memory.
void TestSaveBackend::aFileGoneSinceTheLoadIsMadeAnew()
{
    loadEditedUnit();
    QVERIFY(QFile::remove(path));
    QCOMPARE(UnitFileDiskState(), DiskState::Gone);

    SaveUnitFile();
    QCOMPARE(readFile(path), recordBytes() + original.mid(92));
    QCOMPARE(UnitFileDiskState(), DiskState::Unchanged);
}

void TestSaveBackend::aFailedSaveNamesItsFileWhole()
{
    // Game folders are deep; the part of a path that tells two files apart is often its end.
    const QString folder = dir->filePath(QString(200, 'f'));
    // The folder's name has 200 characters and the file's 53: a long path, though each name stays
    // within the usual limit of 255 bytes.
    QVERIFY(QDir().mkdir(folder));
    const QString deep = folder + "/a unit file whose name alone is longer than forty.wsa";
    QVERIFY(deep.size() > 250);
    writeFile(deep, distinctBytes(100, 0x21, 7));
    QVERIFY(QFile::setPermissions(deep, QFileDevice::ReadOwner));
    // Read permission for the owner is enough to load, so only the save is refused.
    LoadUnitFile(deep);
    QCOMPARE(messageOf([] { SaveUnitFile(); }),
             "Cannot write \"" + deep + "\": The file is read-only.");
}

QTEST_GUILESS_MAIN(TestSaveBackend)
#include "tst_savebackend.moc"
