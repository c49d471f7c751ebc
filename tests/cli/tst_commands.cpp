// zarn-unit's commands in-process: each returns what it has to say and its status, and
// prints nothing; the dispatch and the help come from one table.

#include "cli/Commands.h"
#include "cli/ZarnUnit.h"
#include "support/ChildProcess.h"
#include "support/FaultInjection.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A record of zeros with Cost 300 (0x012C at offset 22) and Light Factory (byte 31, bit 3).
QByteArray fixture()
{
    // The record is 92 bytes, so the four letters of "tail" sit at offsets 92 to 95, and the tests
    // can tell a change in the record from one in what follows it.
    QByteArray bytes(92, '\0');
    bytes[22] = 0x01;
    bytes[23] = 0x2C;
    bytes[31] = 0x08;
    return bytes + "tail";
}

// What show must print for fixture() stored as a.wsa. A zero in a coded field still has a name
// (Attack, Carryal, Foot), while a zero icon code is shown as none.
const char FixtureShown[] = "a.wsa\n"
                            "  Cost: 300\n"
                            "  Attack: 0\n"
                            "  Health points: 0\n"
                            "  Range of shooting: 0\n"
                            "  Review Radius: 0\n"
                            "  Speed: 0\n"
                            "  Speed of shooting: 0\n"
                            "  Build Time: 0\n"
                            "  Upgardes Needed: 0\n"
                            "  Threat level for AI: 0\n"
                            "  Turn speed: 0\n"
                            "  Default AI command: Attack\n"
                            "  Projectile Type: Carryal\n"
                            "  Movement Type: Foot\n"
                            "  Prerequisites: Light Factory\n"
                            "  Icon: none (code 0)\n";

// Standard output, as the program would print it, while body runs.
class StdoutCapture
{
public:
    // Points the process's descriptor 1 at a temporary file, so output is caught whether it comes
    // through stdio or straight from write. The old descriptor is kept in saved for finish() to
    // put back.
    StdoutCapture()
    {
        // Text already buffered belongs to the real output; without this flush it would come out
        // later, into the temporary file, and be taken for the command's.
        std::fflush(stdout);
        saved = ::dup(STDOUT_FILENO);
        file = std::tmpfile();
        ::dup2(::fileno(file), STDOUT_FILENO);
    }
    // Ends the capture and gives what was caught. It has to be called once for each object, since
    // it alone restores standard output and closes both the saved descriptor and the file.
    QByteArray finish()
    {
        // Must come before descriptor 1 is switched back, or text still in the stdio buffer would
        // go to the real output and be missing from the result.
        std::fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        // The redirected descriptor shares its offset with this file, so after a write it stands
        // at the end, and a read from there would find nothing.
        std::rewind(file);
        QByteArray bytes;
        char buffer[4096];
        // Reads up to 4096 bytes a turn until fread gives 0. The count is passed to append so that
        // a zero byte in the output does not cut it short.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, qsizetype(n));
        std::fclose(file);
        return bytes;
    }

private:
    int saved = -1;
    FILE *file = nullptr;
};

} // namespace

// Qt Test calls init() and cleanup() around each test function, and around each row of one with
// data, so every case starts from a fresh a.wsa and b.wsa. The tests also change state of the
// whole process, namely the current folder, standard output and the FaultInjection statics, and
// each has to put back what it changed.
class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commandsReturnWhatTheySay_data();
    void commandsReturnWhatTheySay();
    void setAndImportWriteTheRecordAndSayWhat();
    void aBatchIsWrittenWholeOrNotAtAll_data();
    void aBatchIsWrittenWholeOrNotAtAll();
    void aRaceDuringABatchIsToldAsItHappened_data();
    void aRaceDuringABatchIsToldAsItHappened();
    void aCopyLeftByACutOffSaveIsReported_data();
    void aCopyLeftByACutOffSaveIsReported();
    void anOrdinaryUsersBatch();
    void helpComesFromTheTable();
    void manPageAndReadmeAgreeWithTheTable();

private:
    std::unique_ptr<QTemporaryDir> dir;
    // The folder the process stood in before init() moved it, to which cleanup() returns.
    QString before;
};

// Makes a temporary folder the current one, because the tests name their files without a path and
// expect messages that quote the names in that form.
void TestCommands::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir->path()));
    writeFile("a.wsa", fixture());
    QByteArray other = fixture();
    other[84] = 0x00; // Attack 25
    other[85] = 25;
    other[40] = 0x7F; // an opaque byte
    // fixture() already ends in "tail", so b.wsa ends in "tailmore": the tails agree at offsets 92
    // to 95, and b.wsa alone has bytes 96 to 99.
    writeFile("b.wsa", other + "more");
}

void TestCommands::cleanup()
{
    // Leaves the folder before it is deleted; otherwise the process would stand in a removed
    // folder, and the next init() would have no valid path to remember.
    QVERIFY(QDir::setCurrent(before));
    dir.reset();
}

// The rows also fix the meaning of the statuses: 0 for success or no difference, 1 for files that
// differ or could not be handled, 2 for a command line that makes no sense.
void TestCommands::commandsReturnWhatTheySay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QStringList>("messages");

    const QStringList none;
    QTest::newRow("show") << QStringList{"show", "a.wsa"} << 0 << QByteArray(FixtureShown) << none;
    // Attack is a named field and gets its own line, so it is not in the count of other bytes.
    // Those are byte 40 in the record and bytes 96 to 99 in the tail, 1 + 4 = 5.
    QTest::newRow("diff") << QStringList{"diff", "a.wsa", "b.wsa"} << 1
                          << QByteArray("Attack: 0 | 25\n"
                                        "byte 40 (0x28): 00 | 7f\n"
                                        "tail: 4 bytes | 8 bytes\n"
                                        "bytes 96-99 (0x60-0x63): (none) | 6d 6f 72 65\n"
                                        "5 other bytes differ: 1 in the record, 4 in the tail.\n")
                          << none;
    QTest::newRow("diff of a file with itself")
        << QStringList{"diff", "a.wsa", "a.wsa"} << 0 << QByteArray() << none;
    // Only the start of the output is given here; the test compares export by prefix and every
    // other command in full.
    QTest::newRow("export, first cells")
        << QStringList{"export", "a.wsa"} << 0 << QByteArray("file,Cost,Attack,") << none;
    // A file that cannot be opened makes the status 1 but does not stop the run: a.wsa, named
    // after it, is still shown.
    QTest::newRow("missing file") << QStringList{"show", "gone.wsa", "a.wsa"} << 1
                                  << QByteArray(FixtureShown)
                                  << QStringList{
                                         "Cannot open \"gone.wsa\": No such file or directory."};
    QTest::newRow("no such command")
        << QStringList{"shwo"} << 2 << QByteArray() << QStringList{"There is no command \"shwo\"."};
    // The line break in the name has to come back as a backslash and an n, so that the message
    // stays on one line.
    QTest::newRow("no such command, over two lines")
        << QStringList{"sh\nwo"} << 2 << QByteArray()
        << QStringList{"There is no command \"sh\\nwo\"."};
    QTest::newRow("diff of one file") << QStringList{"diff", "a.wsa"} << 2 << QByteArray()
                                      << QStringList{"diff takes [--patch] A B [-o OUT.zup]."};
    QTest::newRow("set with no assignment")
        << QStringList{"set", "a.wsa"} << 2 << QByteArray()
        << QStringList{"set needs at least one FILE and one FIELD=VALUE."};
    // Cost is stored in two bytes, so 65535 is the largest value, and 70000 must be refused rather
    // than cut to its low 16 bits.
    QTest::newRow("bad value") << QStringList{"set", "a.wsa", "Cost=70000"} << 1 << QByteArray()
                               << QStringList{"a.wsa: \"Cost\" must be a whole number from 0 to "
                                              "65535, not \"70000\".",
                                              "1 of 1 file refused; no file was written."};
}

void TestCommands::commandsReturnWhatTheySay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QStringList, messages);

    // Capturing starts just before the command, and finish() is called in the first check after
    // it, so that standard output is back before Qt Test has a failure to print.
    StdoutCapture capture;
    const CommandResult result = RunZarnUnit(QStringList{"zarn-unit"} + arguments);
    QCOMPARE(capture.finish(), QByteArray()); // a command prints nothing itself
    QCOMPARE(result.status, status);
    if (arguments.first() == "export")
        QVERIFY2(result.out.startsWith(out), result.out.constData());
    else
        QCOMPARE(result.out, out);
    QCOMPARE(result.messages, messages);
    // Holds for every row, the refused set included: none of these command lines may alter the
    // file.
    QCOMPARE(readFile("a.wsa"), fixture());
}

void TestCommands::setAndImportWriteTheRecordAndSayWhat()
{
    // Both assignments go into one record. The += adds a flag to those already set, 0x08 | 0x04 =
    // 0x0C, and the list is printed from the lower bit up, so Palace (bit 2) comes before Light
    // Factory (bit 3).
    CommandResult result = SetCommand({"a.wsa", "Cost=330", "Prerequisites+=Palace"});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.out,
             QByteArray("a.wsa: Cost: 300 -> 330\n"
                        "a.wsa: Prerequisites: Light Factory -> Palace;Light Factory\n"));
    QByteArray expected = fixture();
    // The high byte at 22 stays 0x01, because 300 is 0x012C and 330 is 0x014A; only the low byte
    // moves.
    expected[23] = 0x4A; // 330 = 0x014A
    expected[31] = 0x0C; // Palace is bit 2
    QCOMPARE(readFile("a.wsa"), expected);

    // The sheet has no Cost column, so the 330 set above must survive the import. b.wsa already
    // has Attack 25, which is why the dry run counts 1 of 2 files.
    writeFile("units.csv", "file,Attack\na.wsa,7\nb.wsa,25\n");
    result = ImportCommand("units.csv", true);
    QCOMPARE(result.status, 0);
    QCOMPARE(result.out,
             QByteArray("a.wsa: Attack: 0 -> 7\n"
                        "Dry run: 1 of 2 files would be written; nothing was.\n"));
    QCOMPARE(readFile("a.wsa"), expected);
    result = ImportCommand("units.csv", false);
    QCOMPARE(result.status, 0);
    // Attack lies at offsets 84 and 85, high byte first, so 7 changes the second of them alone.
    expected[85] = 7;
    QCOMPARE(readFile("a.wsa"), expected);
}

// Each row breaks one system call of a three-file import. The rows follow the order of a batch:
// new copies are written and synced, then renamed over their units, and last come the records
// written in place. A fault during staging leaves every file old; a later one leaves the files
// before it new.
void TestCommands::aBatchIsWrittenWholeOrNotAtAll_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("spared");    // calls the fault lets through first
    QTest::addColumn<bool>("cInPlace"); // c.wsa has a second hard link, so keeps its inode
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QString>("message");

    QTest::newRow("a failed sync while staging the first file")
        << "fsync" << 0 << false << QStringList{}
        << "Cannot write \"a.wsa\": Input/output error. No file was changed.";
    // One sync is let through, for the copy of a.wsa, and the one for b.wsa fails. No rename has
    // been made by then, so a.wsa keeps its old record too.
    QTest::newRow("a failed sync while staging the second file")
        << "fsync" << 1 << false << QStringList{}
        << "Cannot write \"b.wsa\": Input/output error. No file was changed.";
    // Shared by two rows, since a refused second rename leaves the same state whether c.wsa would
    // have been replaced or written in place.
    const QString secondOfThree
        = "Cannot write \"b.wsa\": Input/output error. 1 of 3 changed files were written "
          "(a.wsa); 2 were not (b.wsa, c.wsa). Running the same command again may meet the "
          "same failure of the file system: check the medium, or copy the folder to another file "
          "system and run the command there.";
    QTest::newRow("the second rename of three refused")
        << "rename" << 1 << false << QStringList{"a.wsa"} << secondOfThree;
    // A file written in place comes after every rename, so a refused rename spares it too.
    QTest::newRow("a rename refused before a record written in place")
        << "rename" << 1 << true << QStringList{"a.wsa"} << secondOfThree;
    // The two writes let through go to the staged copies of a.wsa and b.wsa; the third is the one
    // made straight into c.wsa.
    QTest::newRow("the record written in place refused, after the renames")
        << "pwrite" << 2 << true << QStringList{"a.wsa", "b.wsa"}
        << "Cannot write \"c.wsa\": Input/output error. 2 of 3 changed files were written "
           "(a.wsa, b.wsa); 1 was not (c.wsa). Running the same command again may meet the "
           "same failure of the file system: check the medium, or copy the folder to another "
           "file system and run the command there.";
    // What a FAT driver that drops a write made on a descriptor it read first does.
    QTest::newRow("the record written in place dropped, after the renames")
        << "drop" << 2 << true << QStringList{"a.wsa", "b.wsa"}
        << "\"c.wsa\" still holds the old record after the write: the file system did not keep "
           "it. 2 of 3 changed files were written (a.wsa, b.wsa); 1 was not (c.wsa). Running the "
           "same command again may meet the same failure of the file system: check the medium, "
           "or copy the folder to another file system and run the command there.";
    QTest::newRow("the last rename refused")
        << "rename" << 2 << false << QStringList{"a.wsa", "b.wsa"}
        << "Cannot write \"c.wsa\": Input/output error. 2 of 3 changed files were written "
           "(a.wsa, b.wsa); 1 was not (c.wsa). Running the same command again may meet the "
           "same failure of the file system: check the medium, or copy the folder to another "
           "file system and run the command there.";
}

// Runs the same import twice: first with the fault, where each file must be wholly old or wholly
// new and the message must say which, then without it, where the rest must be finished.
void TestCommands::aBatchIsWrittenWholeOrNotAtAll()
{
    QFETCH(QString, fault);
    QFETCH(int, spared);
    QFETCH(bool, cInPlace);
    QFETCH(QStringList, written);
    QFETCH(QString, message);
    writeFile("c.wsa", fixture());
    // A rename would part c.wsa from its second name, so a file with two links is saved in place.
    // This is how the row steers c.wsa to that path.
    if (cInPlace)
        QCOMPARE(::link("c.wsa", "c-link.wsa"), 0);
    writeFile("units.csv", "file,Cost\na.wsa,1\nb.wsa,2\nc.wsa,3\n");
    const QStringList names{"a.wsa", "b.wsa", "c.wsa"};
    // The files' bytes by index, not the folder path that the member of the same name holds.
    const QList<QByteArray> before{readFile("a.wsa"), readFile("b.wsa"), readFile("c.wsa")};
    // The bytes file n must have once written: its own old bytes with Cost n + 1. For c.wsa, n is
    // 2 and offsets 22 and 23 become 00 03. Everything else, such as Attack 25 in b.wsa, has to
    // stay.
    const auto after = [&](int n) {
        QByteArray bytes = before[n];
        bytes[23] = char(n + 1); // Cost n + 1
        bytes[22] = 0;
        return bytes;
    };

    CommandResult result;
    {
        // Set before the fault is put in place, so that its count is right from the first call.
        // The block confines the fault to this one import.
        FaultInjection::sparedCalls = spared;
        // A name other than the three tested here falls through to the rename fault, so a new kind
        // of fault in the data needs a branch of its own.
        FaultInjection::Fault failing(fault == "fsync"    ? FaultInjection::failFsync
                                      : fault == "pwrite" ? FaultInjection::failPwrite
                                      : fault == "drop"   ? FaultInjection::dropPwrite
                                                          : FaultInjection::failRename);
        result = ImportCommand("units.csv", false);
    }
    // The count is static and outlives this row, so it is put back to zero for whatever runs next.
    FaultInjection::sparedCalls = 0;
    QCOMPARE(result.status, 1);
    QCOMPARE(result.messages, QStringList{message});
    for (int n = 0; n < 3; ++n)
        QCOMPARE(readFile(names[n]), written.contains(names[n]) ? after(n) : before[n]);
    // Nothing staged is left behind.
    QStringList expected{"a.wsa", "b.wsa", "c.wsa", "units.csv"};
    // The list is sorted by name, and '-' sorts before '.', which puts c-link.wsa at index 2,
    // ahead of c.wsa.
    if (cInPlace)
        expected.insert(2, "c-link.wsa");
    // Hidden entries are listed because the copies a save makes have names that begin with a dot.
    QCOMPARE(QDir(".").entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);

    // The same import again finishes the batch, and leaves alone what was written.
    QList<quint64> inodes;
    // Taken between the two imports, so that a changed number can only come from the second.
    for (const QString &name : names)
        inodes << inodeOf(name);
    result = ImportCommand("units.csv", false);
    QCOMPARE(result.status, 0);
    QCOMPARE(result.messages, QStringList());
    QByteArray said;
    for (int n = 0; n < 3; ++n) {
        QCOMPARE(readFile(names[n]), after(n));
        // A replaced file gets a new inode, so an unchanged one shows that the file was skipped or
        // written in place. With the second rename refused and c.wsa linked, a.wsa is skipped,
        // b.wsa gets a new inode, and c.wsa keeps its own.
        const bool keptInode = written.contains(names[n]) || (n == 2 && cInPlace);
        QCOMPARE(inodeOf(names[n]) == inodes[n], keptInode);
        // The second run reports only what it changes itself. Each unit began at Cost 300, so
        // after a.wsa alone was written the output is the lines for b.wsa and c.wsa.
        if (!written.contains(names[n]))
            said += names[n].toUtf8() + ": Cost: 300 -> " + QByteArray::number(n + 1) + "\n";
    }
    QCOMPARE(result.out, said);
}

void TestCommands::aRaceDuringABatchIsToldAsItHappened_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("heldAt"); // the save's pwrite at which the other program acts
    // Only whether this is empty counts: empty means c-link.wsa must still hold the old record,
    // anything else that it must hold the new one.
    QTest::addColumn<QByteArray>("linkHolds");
    QTest::addColumn<QString>("message");
    // c.wsa, with a second link, is written in place after the two renames; the other program
    // renames its own file over c.wsa.
    QTest::newRow("before the record is written in place")
        << "file,Cost\nc.wsa,3\na.wsa,1\nb.wsa,2\n"
        << 1 << QByteArray()
        << "Cannot write \"c.wsa\": The file changed on disk since it was read. 2 of 3 changed "
           "files were written (a.wsa, b.wsa); 1 was not (c.wsa). Running the same command "
           "again writes the rest and leaves those written alone.";
    // With c.wsa last in the sheet, writes 1 and 2 fill the copies of a.wsa and b.wsa, and write 3
    // is the record going into c.wsa. In the row above c.wsa comes first, so write 1, for the copy
    // of a.wsa, falls after c.wsa was read and before its own write, and the change is found in
    // time.
    QTest::newRow("while the record is written in place")
        << "file,Cost\na.wsa,1\nb.wsa,2\nc.wsa,3\n"
        << 3 << QByteArray("written")
        << "Another program put a file of its own in the place of \"c.wsa\" while the save "
           "wrote it: that name now leads to the other program's file, which was left as it is, "
           "and the new record went to the file the name led to before, which \"c-link.wsa\" "
           "still names. 3 of 3 changed files were written (a.wsa, b.wsa, c.wsa). Look at both "
           "files before running the same command again: it would write the other program's "
           "file.";
}

void TestCommands::aRaceDuringABatchIsToldAsItHappened()
{
    QFETCH(QString, sheet);
    QFETCH(int, heldAt);
    QFETCH(QByteArray, linkHolds);
    QFETCH(QString, message);
    writeFile("c.wsa", fixture());
    // The second link makes the save write in place, and it also keeps the old file within reach
    // once c.wsa leads to another.
    QCOMPARE(::link("c.wsa", "c-link.wsa"), 0);
    // Cost 0x0177, which is 375, differs from both the old 300 and the new 3, so each possible
    // content of c.wsa can be told apart.
    QByteArray theirs = fixture();
    theirs[23] = 0x77;
    writeFile("theirs.wsa", theirs);
    writeFile("units.csv", sheet.toUtf8());
    QByteArray cWritten = fixture();
    cWritten[22] = 0;
    cWritten[23] = 3; // Cost 3

    int calls = 0;
    // Runs before each write of the import. The counter passes heldAt once, so the rename happens
    // a single time.
    FaultInjection::beforePwrite = [&] {
        if (++calls == heldAt)
            QCOMPARE(::rename("theirs.wsa", "c.wsa"), 0);
    };
    const CommandResult result = ImportCommand("units.csv", false);
    // The hook refers to local variables of this function, so it must be cleared before they go
    // out of scope.
    FaultInjection::beforePwrite = {};
    QCOMPARE(result.status, 1);
    QCOMPARE(result.messages, QStringList{message});
    QCOMPARE(result.out, QByteArray());  // nothing is said changed once the batch failed
    QCOMPARE(readFile("c.wsa"), theirs); // the other program's file, as it left it
    QCOMPARE(readFile("c-link.wsa"), linkHolds.isEmpty() ? fixture() : cWritten);
}

void TestCommands::aCopyLeftByACutOffSaveIsReported_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("changes"); // whether a.wsa takes a new record
    QTest::newRow("set, a changed unit") << "set" << true;
    QTest::newRow("set, a unit left as it is") << "set" << false;
    QTest::newRow("import, a changed unit") << "import" << true;
    QTest::newRow("import, a unit left as it is") << "import" << false;
    QTest::newRow("import, a dry run") << "dry run" << true;
}

// The message about a left copy has to appear whether or not the unit itself needs writing, and
// the status stays 0, since it is a notice and not a failure.
void TestCommands::aCopyLeftByACutOffSaveIsReported()
{
    QFETCH(QString, command);
    QFETCH(bool, changes);
    // What kills left: a complete hidden copy, which may hold the unit's newer bytes, and an
    // unfinished one, which holds nothing of value.
    writeFile(".a.wsa.zarn-save-Ab12Cd", fixture());
    writeFile(".a.wsa.zarn-partial-Ef34Gh", QByteArray("cut"));
    writeFile(".other.wsa.zarn-save-Ab12Cd", fixture()); // beside no file of the batch
    // 300 is the Cost a.wsa already has, so that value gives the command nothing to write.
    const QString cost = changes ? "1" : "300";
    CommandResult result;
    if (command == "set") {
        result = SetCommand({"a.wsa", "Cost=" + cost});
    } else {
        writeFile("units.csv", ("file,Cost\na.wsa," + cost + "\n").toUtf8());
        result = ImportCommand("units.csv", command == "dry run");
    }
    QCOMPARE(result.status, 0);
    // The whole list is compared, so this also shows that neither the unfinished copy nor the one
    // belonging to other.wsa is mentioned.
    QCOMPARE(result.messages,
             QStringList{"\".a.wsa.zarn-save-Ab12Cd\" is a copy that a save cut off before it "
                         "finished left beside \"a.wsa\"; the unit file is whole, and the copy "
                         "may be deleted."});
    QCOMPARE(readFile(".a.wsa.zarn-save-Ab12Cd"), fixture()); // said, never removed
    // A dry run changes nothing; any other run removes the unfinished copy.
    QCOMPARE(QFile::exists(".a.wsa.zarn-partial-Ef34Gh"), command == "dry run");
    QVERIFY(QFile::exists(".other.wsa.zarn-save-Ab12Cd"));
}

void TestCommands::anOrdinaryUsersBatch()
{
    if (!runningAsRoot())
        QSKIP("files of two owners and a folder closed to the user need root to set up");
    // As uid 65534: a.wsa in a folder of the user's own is replaced; b.wsa, the user's file in
    // root's folder, which takes no new file from the user, is written in place; c.wsa, root's
    // file, may not be written, and one row naming it stops the whole batch.
    QVERIFY(QDir().mkdir("mine") && QDir().mkdir("locked"));
    writeFile("mine/a.wsa", fixture());
    writeFile("locked/b.wsa", fixture());
    writeFile("mine/c.wsa", fixture());
    // QTemporaryDir makes a folder that only its owner may enter, so "." has to be opened for the
    // other user. With 0755, locked lets that user in but not create files, as root still owns it.
    for (const char *path : {".", "locked", "mine/c.wsa"})
        QCOMPARE(::chmod(path, 0755), 0);
    for (const char *path : {"mine", "mine/a.wsa", "locked/b.wsa"})
        QCOMPARE(::chown(path, NobodyId, NobodyId), 0);
    // Root keeps this file, so the user can read it, which the import needs, but not write it.
    QCOMPARE(::chmod("mine/c.wsa", 0644), 0);
    writeFile("all.csv", "file,Cost\nmine/a.wsa,7\nlocked/b.wsa,8\nmine/c.wsa,9\n");
    writeFile("two.csv", "file,Cost\nmine/a.wsa,7\nlocked/b.wsa,8\n");
    for (const char *path : {"all.csv", "two.csv"})
        QCOMPARE(::chmod(path, 0644), 0);
    const quint64 inodeA = inodeOf("mine/a.wsa");
    const quint64 inodeB = inodeOf("locked/b.wsa");
    // Runs the import in a child process as the other user with umask 022. The result comes back
    // as one string, the status and then the messages with bars between: "0|" means success with
    // nothing said.
    const auto import = [](const char *csv) {
        return runInChild(true, 022, [csv] {
            const CommandResult result = ImportCommand(QString::fromLatin1(csv), false);
            return QString::number(result.status) + '|' + result.messages.join('|');
        });
    };

    QCOMPARE(import("all.csv"),
             QStringLiteral("1|all.csv line 4: Cannot write \"mine/c.wsa\": Permission denied."
                            "|1 problem in all.csv; no file was written."));
    for (const char *path : {"mine/a.wsa", "locked/b.wsa", "mine/c.wsa"})
        QCOMPARE(readFile(path), fixture());

    QCOMPARE(import("two.csv"), QStringLiteral("0|"));
    QByteArray a = fixture();
    // 300 has 0x01 in its high byte, so both bytes change when the Cost becomes 7: 01 2C turns
    // into 00 07.
    a[22] = 0, a[23] = 7;
    QByteArray b = fixture();
    b[22] = 0, b[23] = 8;
    QCOMPARE(readFile("mine/a.wsa"), a);
    QCOMPARE(readFile("locked/b.wsa"), b);
    QVERIFY(inodeOf("mine/a.wsa") != inodeA);  // replaced
    QCOMPARE(inodeOf("locked/b.wsa"), inodeB); // written in place
    struct stat st
    {
    };
    QCOMPARE(::stat("mine/a.wsa", &st), 0);
    // The replacement is a new file made by the child, so it must belong to that user and, as
    // checked next, have the ordinary mode 0644.
    QCOMPARE(st.st_uid, NobodyId);
    QCOMPARE(st.st_mode & 07777, mode_t(0644));
    // Hidden files are included to show that the save in place left no copy of its own here.
    QCOMPARE(QDir("locked").entryList(QDir::Files | QDir::Hidden), QStringList{"b.wsa"});
    QCOMPARE(QDir("mine").entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"a.wsa", "c.wsa"}));
}

void TestCommands::helpComesFromTheTable()
{
    const CommandResult overview = RunZarnUnit({"zarn-unit", "help"});
    QCOMPARE(overview.status, 0);
    for (const char *line : {"  show [--json | --bytes] [--all] [--no-name] FILE...\n",
                             "  export [--separator CHAR] [--column NAME=FORMULA]... FILE... "
                             "[-o OUT.csv]\n",
                             "  import [--separator CHAR] IN.csv [--dry-run]\n",
                             "  set FILE... FIELD=VALUE...\n",
                             "  diff [--patch] A B [-o OUT.zup]\n",
                             "  apply PATCH FOLDER [--dry-run] [--reverse]\n",
                             "  merge BASE MOD... --into FOLDER [--prefer MOD]... [--resolve FILE] "
                             "[--dry-run] [-o OUT]\n",
                             "  help [COMMAND]\n"}) {
        QVERIFY2(overview.out.contains(line), line);
    }
    const CommandResult show = RunZarnUnit({"zarn-unit", "help", "show"});
    QVERIFY2(show.out.startsWith(
                 "Usage: zarn-unit show [--json | --bytes] [--all] [--no-name] FILE...\n"),
             show.out.constData());
    QCOMPARE(RunZarnUnit({"zarn-unit", "show", "--help"}).out, show.out);
    const CommandResult bare = RunZarnUnit({"zarn-unit"});
    QCOMPARE(bare.status, 2);
    QCOMPARE(bare.err, overview.out);
}

namespace {

// The synopsis lines of the overview: "show [--json | --bytes] [--all] FILE...", one a command.
QStringList overviewSynopses()
{
    QStringList synopses;
    const QString text = QString::fromUtf8(RunZarnUnit({"zarn-unit", "help"}).out);
    for (const QString &line : text.split('\n')) {
        // Exactly two spaces of indent mark a synopsis; lines indented deeper are passed over. "
        // help [COMMAND]" becomes "zarn-unit help [COMMAND]".
        if (line.startsWith("  ") && !line.startsWith("   "))
            synopses << "zarn-unit " + line.mid(2);
    }
    return synopses;
}

// One roff request as man shows it: .B and .I join their words with spaces; .RB, .IR and the
// like alternate fonts and join their words with none. "\-" is a hyphen.
QString roffText(const QString &line)
{
    // Where there is no space this is -1, and both left() and mid() below then give the whole
    // line, so a bare request comes back as its own text.
    const qsizetype space = line.indexOf(' ');
    const QString request = line.left(space);
    QStringList words;
    QString word;
    bool quoted = false;
    // The space added at the end closes the last word, which would otherwise never reach the list.
    for (const QChar c : line.mid(space + 1) + ' ') {
        // Quotes are dropped from the text and only switch the meaning of a space: inside them it
        // belongs to the word, outside it ends one.
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ' ' && !quoted) {
            if (!word.isEmpty())
                words << word;
            word.clear();
        } else {
            word += c;
        }
    }
    // The dot counts, so .B has two characters and .RB three. ".RB [ \-\-all ]" gives "[--all]",
    // while ".B zarn-unit show" keeps its space.
    const bool alternating = request.size() == 3;
    return words.join(alternating ? QString() : QStringLiteral(" ")).replace("\\-", "-");
}

} // namespace

void TestCommands::manPageAndReadmeAgreeWithTheTable()
{
    const QStringList synopses = overviewSynopses();
    QCOMPARE(synopses.size(), 8);

    // Each command's help starts with its synopsis, and names each of its options in it.
    for (const QString &synopsis : synopses) {
        const QString name = synopsis.section(' ', 1, 1);
        const QString help = QString::fromUtf8(RunZarnUnit({"zarn-unit", "help", name}).out);
        QVERIFY2(help.startsWith("Usage: " + synopsis + "\n"), qPrintable(help));
        const QString options = help.section("Options:\n", 1);
        for (const QString &line : options.split('\n', Qt::SkipEmptyParts)) {
            const QString option = line.trimmed().section(' ', 0, 0);
            QVERIFY2(synopsis.contains(option), qPrintable(synopsis + " lacks " + option));
        }
    }

    // The man page's SYNOPSIS, as man shows it.
    QFile man(SOURCE_DIR "/cli/zarn-unit.1");
    QVERIFY(man.open(QIODevice::ReadOnly));
    const QString roff = QString::fromUtf8(man.readAll());
    const QString synopsisSection = roff.section(".SH SYNOPSIS\n", 1).section("\n.SH ", 0, 0);
    QStringList manSynopses;
    for (const QString &entry : synopsisSection.split(".br\n")) {
        QStringList parts;
        for (const QString &line : entry.split('\n', Qt::SkipEmptyParts))
            parts << roffText(line);
        manSynopses << parts.join(' ');
    }
    QCOMPARE(manSynopses, synopses);

    // The README's table of commands.
    QFile readme(SOURCE_DIR "/README.md");
    QVERIFY(readme.open(QIODevice::ReadOnly));
    QStringList readmeSynopses;
    const QRegularExpression row(QStringLiteral("^\\| `(zarn-unit [^`]*)` \\|"),
                                 QRegularExpression::MultilineOption);
    const QString readmeText = QString::fromUtf8(readme.readAll());
    for (auto match = row.globalMatch(readmeText); match.hasNext();)
        readmeSynopses << match.next().captured(1);
    QCOMPARE(readmeSynopses, synopses);

    // The forms beyond the synopses: set's arithmetic and diff of two folders, in the help, in
    // the command's section of the man page and in its row of the README's table.
    const auto manSection = [&](const QString &name) {
        QStringList lines;
        for (const QString &line :
             roff.section(".B " + name + "\n", 1, 1).section("\n.TP\n", 0, 0).split('\n'))
            lines << (line.startsWith('.') ? roffText(line) : line);
        return lines.join(' ');
    };
    const auto readmeRow = [&](const QString &name) {
        return readmeText.section("| `zarn-unit " + name, 1, 1).section('\n', 0, 0);
    };
    const QList<QPair<QString, QStringList>> forms{
        {"set", {"+=", "-=", "*=", "110%", "1.1", "half away from zero", "never clamped"}},
        {"diff", {"two folders", "(+30, +10 %)", "file name", "--patch"}},
        {"apply", {"conflict", "bit by bit", "already", "all or nothing", "--reverse"}},
        {"export", {"--column", "NAME = FORMULA", "Health_points", "sqrt", "import passes over"}},
        {"merge", {"conflict", "bit by bit", "all or nothing", "--prefer", "--resolve", "order"}},
    };
    for (const auto &[name, texts] : forms) {
        const QString help = QString::fromUtf8(RunZarnUnit({"zarn-unit", "help", name}).out);
        for (const QString &text : texts) {
            QVERIFY2(help.contains(text, Qt::CaseInsensitive),
                     qPrintable(name + " help lacks " + text));
            QVERIFY2(manSection(name).contains(text, Qt::CaseInsensitive),
                     qPrintable(name + " man page lacks " + text));
            QVERIFY2(readmeRow(name).contains(text, Qt::CaseInsensitive),
                     qPrintable(name + " README lacks " + text));
        }
    }
}

// Gives a main() with a QCoreApplication, so the tests run without a display. The moc output is
// included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
