// The staged write of many units: every file compared with what was read before any is
// replaced, the changes said only once they are on disk, and the copies a cut-off save left.

#include "batch/BatchWrite.h"
#include "batch/WriteSession.h"
#include "record/RecordError.h"
#include "support/DesignOffsets.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

// QtTest calls init() before each test function and again before each data row, so a row starts
// from a new folder holding an unedited a.wsa and b.wsa. No row can build on files that an earlier
// one left.
class TestBatchWrite : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void aChangeOnDiskBeforeStagingWritesNoFile();
    void theChangesAreSaidOnceWritten_data();
    void theChangesAreSaidOnceWritten();
    void unfinishedCopiesGoAndCompleteOnesAreNamed();
    void aFileChangedAfterTheAnswerIsAskedAboutAgain_data();
    void aFileChangedAfterTheAnswerIsAskedAboutAgain();
    void aWriteOfMoreUnitsThanTheSoftLimitOnOpenFiles();
    void oneFileIsOneFileUnderAnyName_data();
    void oneFileIsOneFileUnderAnyName();

private:
    // Two units, a.wsa and b.wsa, each with its Cost set to cost, in one batch.
    Batch editedBatch(quint16 cost);

    // Owns the folder of the current row; QTemporaryDir deletes the folder with its contents when
    // init() replaces this pointer or the test object goes.
    std::unique_ptr<QTemporaryDir> dir;
    // The bytes that init() put on disk. The tests compare against them to show that a file was
    // left alone, and copy them to make another program's version.
    QByteArray a, b;
};

void TestBatchWrite::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    a = distinctBytes(100, 0x30);
    b = distinctBytes(100, 0x50);
    // The Costs 300 and 500 come back as the old values in the expected change lines, so they must
    // stay in step with those texts.
    putWord(a, Offset::Cost, 300);
    putWord(b, Offset::Cost, 500);
    writeFile(dir->filePath("a.wsa"), a);
    writeFile(dir->filePath("b.wsa"), b);
}

// The new Cost goes into the edited record in memory while the files keep 300 and 500. A test that
// rewrites a file after this call therefore plays another program that changed it between reading
// and writing.
Batch TestBatchWrite::editedBatch(quint16 cost)
{
    Batch batch;
    for (const char *name : {"a.wsa", "b.wsa"}) {
        Unit unit = LoadUnit(dir->filePath(name));
        // The edit has to come before the add, which moves the unit away.
        PutRecordWord(unit.edited, cost, Offset::Cost);
        batch.add(std::move(unit));
    }
    return batch;
}

void TestBatchWrite::aChangeOnDiskBeforeStagingWritesNoFile()
{
    Batch batch = editedBatch(1234);
    // Another program rewrites the second file after it was read, before the write begins.
    QByteArray theirs = b;
    putWord(theirs, Offset::Cost, 999);
    writeFile(dir->filePath("b.wsa"), theirs);

    QByteArray out;
    QString message;
    // a.wsa stands first in the batch and is still as it was read, so a writer that checked and
    // replaced file by file would already have changed it before reaching b.wsa.
    try {
        WriteChanges(std::move(batch), false, out);
    } catch (const RecordError &error) {
        // If nothing is thrown, message stays empty and the comparison below fails.
        message = error.message();
    }
    QCOMPARE(message,
             "Cannot write \"" + dir->filePath("b.wsa")
                 + "\": The file changed on disk since it was read. No file was changed.");
    QCOMPARE(readFile(dir->filePath("a.wsa")), a);
    QCOMPARE(readFile(dir->filePath("b.wsa")), theirs);
    QCOMPARE(out, QByteArray());
    // Hidden entries are listed too, because the copies a save makes beside a unit have names that
    // begin with a dot.
    QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"a.wsa", "b.wsa"}));
}

void TestBatchWrite::theChangesAreSaidOnceWritten_data()
{
    QTest::addColumn<bool>("dryRun");
    QTest::addColumn<bool>("fails");
    QTest::newRow("written") << false << false;
    QTest::newRow("a dry run") << true << false;
    QTest::newRow("refused while staging") << false << true;
}

void TestBatchWrite::theChangesAreSaidOnceWritten()
{
    QFETCH(bool, dryRun);
    QFETCH(bool, fails);
    // The units are loaded before b.wsa gives way to a folder of the same name, since afterwards
    // there would be no file to read.
    Batch batch = editedBatch(1234);
    if (fails) // the second file can no longer be replaced nor written in place
        QVERIFY(QFile::remove(dir->filePath("b.wsa")) && QDir().mkdir(dir->filePath("b.wsa")));

    // Passed by reference and declared outside the try block, so that what was said can still be
    // examined after a throw.
    QByteArray out;
    bool failed = false;
    try {
        WriteChanges(std::move(batch), dryRun, out);
    } catch (const RecordError &) {
        failed = true;
    }
    QCOMPARE(failed, fails);
    // One line per changed field, in the order the units were added, with the value read from disk
    // before the arrow: 300 for a.wsa and 500 for b.wsa.
    const QString lines = dir->filePath("a.wsa") + ": Cost: 300 -> 1234\n" + dir->filePath("b.wsa")
                          + ": Cost: 500 -> 1234\n";
    if (fails)
        QCOMPARE(out, QByteArray()); // nothing happened, so nothing is said to have
    else if (dryRun)
        QCOMPARE(QString::fromUtf8(out),
                 lines + "Dry run: 2 of 2 files would be written; nothing was.\n");
    else
        QCOMPARE(QString::fromUtf8(out), lines);
}

void TestBatchWrite::unfinishedCopiesGoAndCompleteOnesAreNamed()
{
    // The names differ in two places: "partial" marks an unfinished copy and "save" a complete
    // one, and the part before that names the unit it belongs to.
    const QString partial = dir->filePath(".a.wsa.zarn-partial-ab12cd");
    const QString complete = dir->filePath(".a.wsa.zarn-save-ab12cd");
    const QString otherUnits = dir->filePath(".c.wsa.zarn-partial-ab12cd");
    writeFile(partial, QByteArray());
    writeFile(complete, a);
    writeFile(otherUnits, QByteArray());
    const Batch batch = editedBatch(1);

    // A dry run changes nothing, the unfinished copy included.
    QCOMPARE(LeftoverCopies(batch, false).size(), 1);
    // This look without deletion must come before the plain call below, which removes the partial
    // copy.
    QVERIFY(QFile::exists(partial));

    // The partial copy is deleted without a word, while the complete one is reported and kept, so
    // the list has a single entry.
    QCOMPARE(LeftoverCopies(batch),
             QStringList{"\"" + complete
                         + "\" is a copy that a save cut off before it finished left beside \""
                         + dir->filePath("a.wsa")
                         + "\"; the unit file is whole, and the copy may be deleted."});
    QVERIFY(!QFile::exists(partial));
    QVERIFY(QFile::exists(complete));
    QVERIFY(QFile::exists(otherUnits)); // not a unit of this batch
}

void TestBatchWrite::aFileChangedAfterTheAnswerIsAskedAboutAgain_data()
{
    QTest::addColumn<bool>("secondAnswer");
    QTest::newRow("declined the second time") << false;
    QTest::newRow("agreed the second time") << true;
}

// Consent covers the contents that were on disk when the question was put. b.wsa holds 999 at the
// first question and 777 once it is answered, so that yes no longer fits and a second question
// must follow.
void TestBatchWrite::aFileChangedAfterTheAnswerIsAskedAboutAgain()
{
    QFETCH(bool, secondAnswer);
    std::deque<Unit> units = editedBatch(1234).changed;
    // These pointers refer to elements of the deque above, which must outlive the write and keep
    // its elements.
    std::vector<Unit *> toWrite{&units[0], &units[1]};
    QByteArray theirs = b;
    putWord(theirs, Offset::Cost, 999);
    writeFile(dir->filePath("b.wsa"), theirs);
    QByteArray later = b;
    putWord(later, Offset::Cost, 777);

    // While the first question is open, the other program writes b.wsa again.
    QList<QStringList> asked;
    const bool written = WriteAskingAboutDiskChanges(toWrite, [&](const QStringList &paths) {
        asked << paths;
        // The first answer is yes in both rows, but the file changes just before it is given; from
        // the second question on, the row's own answer counts.
        if (asked.size() == 1) {
            writeFile(dir->filePath("b.wsa"), later);
            return true;
        }
        return secondAnswer;
    });
    // From here to the end of the function b is this list of paths and hides the member with the
    // file's bytes, which is why theirs and later are made above.
    const QStringList b = {dir->filePath("b.wsa")};
    // Both questions name b.wsa alone, as a.wsa did not change on disk.
    QCOMPARE(asked, QList<QStringList>({b, b}));
    QCOMPARE(written, secondAnswer);
    QByteArray oursA = a;
    putWord(oursA, Offset::Cost, 1234);
    // Declining stops the whole write: a.wsa keeps its old bytes although nothing was wrong with
    // it.
    QCOMPARE(readFile(dir->filePath("a.wsa")), secondAnswer ? oursA : a);
    // Words are stored high byte first: 1234 is 0x04D2 and 777 is 0x0309. After a refusal the
    // other program's latest value is still there.
    QCOMPARE(readFile(dir->filePath("b.wsa")).mid(Offset::Cost, 2),
             secondAnswer ? QByteArray("\x04\xd2", 2) : QByteArray("\x03\x09", 2));
}

void TestBatchWrite::aWriteOfMoreUnitsThanTheSoftLimitOnOpenFiles()
{
    // As on most desktops: a soft limit of 1024 open files under a higher hard one. Each unit
    // has a second hard link, so that its save writes in place and holds its file open.
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // The 2000 units may all be open at once; a hard limit above 2100 leaves some room for the
    // descriptors the process needs besides.
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max <= 2100)
        QSKIP("the hard limit on open files leaves no room above a soft limit of 1024");
    rlimit low = saved;
    low.rlim_cur = 1024;
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
    // The limit holds for the whole process, and a failing QCOMPARE or QVERIFY returns from the
    // function at once. The guard puts the old limit back on each of these ways out.
    const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &saved); });
    QVERIFY(QDir(dir->path()).mkdir("many") && QDir(dir->path()).mkdir("links"));
    // A deque leaves its elements where they are when it grows at the end, so the pointers
    // collected in toWrite stay valid. A vector could move the units and leave them dangling.
    std::deque<Unit> units;
    std::vector<Unit *> toWrite;
    for (int k = 0; k < 2000; ++k) {
        const QString path = dir->filePath(QStringLiteral("many/u%1.wsa").arg(k));
        writeFile(path, a);
        QCOMPARE(::link(QFile::encodeName(path).constData(),
                        QFile::encodeName(dir->filePath(QStringLiteral("links/u%1.wsa").arg(k)))
                            .constData()),
                 0);
        units.push_back(LoadUnit(path));
        PutRecordWord(units.back().edited, 1234, Offset::Cost);
        toWrite.push_back(&units.back());
    }

    WriteUnits(toWrite);
    // The last of the 2000 units lies well past the soft limit of 1024, so its new Cost shows that
    // the write did not stop there.
    QCOMPARE(readFile(dir->filePath("many/u1999.wsa")).mid(Offset::Cost, 2),
             QByteArray("\x04\xd2", 2));
}

void TestBatchWrite::oneFileIsOneFileUnderAnyName_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");
    QTest::newRow("another file") << "b.wsa" << false;
    QTest::newRow("another spelling") << "./a.wsa" << true;
    QTest::newRow("through a folder and back") << "sub/../a.wsa" << true;
    QTest::newRow("a symbolic link") << "link.wsa" << true;
#ifndef ZARN_QT_FILES // Qt names no inode: there a hard link is a file of its own
    QTest::newRow("a hard link") << "hard.wsa" << true;
#endif
}

// The first file given to SameFiles is a.wsa, and the row's second name is then looked up against
// it. The links are made for all rows, whether a row uses them or not.
void TestBatchWrite::oneFileIsOneFileUnderAnyName()
{
    QFETCH(QString, second);
    QFETCH(bool, same);
    // The folder must exist for "sub/../a.wsa" to lead back to the file.
    QVERIFY(QDir(dir->path()).mkdir("sub"));
    QVERIFY(QFile::link(dir->filePath("a.wsa"), dir->filePath("link.wsa")));
    // Same bytes, but a file of its own: it must not be taken for a.wsa, so equal contents do not
    // make two names one file.
    QVERIFY(QFile::copy(dir->filePath("a.wsa"), dir->filePath("copy.wsa")));
    QCOMPARE(::link(QFile::encodeName(dir->filePath("a.wsa")).constData(),
                    QFile::encodeName(dir->filePath("hard.wsa")).constData()),
             0);

    SameFiles files;
    // Nothing came before the first unit, hence null. The call also remembers the unit, which is
    // how the third call can find it.
    QCOMPARE(files.earlier(LoadUnit(dir->filePath("a.wsa"))), nullptr);
    QCOMPARE(files.earlier(LoadUnit(dir->filePath("copy.wsa"))), nullptr);
    const SameFiles::Place *earlier = files.earlier(LoadUnit(dir->path() + "/" + second), 7);
    QCOMPARE(earlier != nullptr, same);
    // The place found carries the path under which the file was first given, not the second name.
    if (same)
        QCOMPARE(earlier->path, dir->filePath("a.wsa"));
}

// This main makes a QCoreApplication, so the test needs no display. The .moc file is included
// below because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestBatchWrite)
#include "tst_batchwrite.moc"
