// zarn-unit, run as a user runs it: the built program in a child process, with no display.
// Expected texts and offsets are written out here from the design.

#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

struct Result
{
    // No program ends with -1 here unless it never ended properly: run returns an empty Result
    // when the child does not start, crashes or takes too long, and then no expected status
    // matches.
    int status = -1;
    QString out;
    QString err;
};

// A record of distinct bytes (0x30 + offset) whose lists, movement, prerequisites and icon hold
// known values, then a tail.
QByteArray fixture()
{
    // Each byte tells its own offset, so a field read from the wrong place gives a visibly wrong
    // number. Cost at 22 and 23, for instance, is 0x46 0x47, which is 17991.
    QByteArray bytes = distinctBytes(92);
    bytes[74] = 0x00, bytes[75] = 0x03; // "Guard"
    bytes[88] = 0x00, bytes[89] = 30;   // no projectile entry: value 30
    bytes[62] = 0x00, bytes[63] = 0x03; // "Wheeled"
    // 0xFC has bit 2 set, which is Outpost, and bits 3 to 7, which are 0xF8. Those five belong to
    // no structure, and every command that writes prerequisites must leave them set.
    bytes[29] = char(0xFC);             // Outpost, and bits that carry no flag
    bytes[30] = 0x02;                   // Windtrap
    bytes[31] = 0x09;                   // Concrete, Light Factory
    // In these tests a picture's code is its number plus 63, so 84 is picture 21; picture 44 is
    // the exception and has code 64.
    bytes[20] = 0x00, bytes[21] = 84;   // picture 21
    return bytes + "TAIL";
}

// These are the cells after the file name, in the header's order and not the order of the offsets.
// The name and the line end are left to the tests, which put different ones around it.
const char FixtureRow[] = "17991,33925,16449,33411,16963,29299,32897,18505,81,24673,29813,"
                          "Guard,30,Wheeled,Concrete;Light Factory;Windtrap;Outpost,21";
// The captions are part of the format: import finds its columns by them, and set and the patches
// use the same spelling. The line ends with a carriage return and a line feed, as every exported
// row does.
const char Header[] = "file,Cost,Attack,Health points,Range of shooting,Review Radius,Speed,"
                      "Speed of shooting,Build Time,Upgardes Needed,Threat level for AI,"
                      "Turn speed,Default AI command,Projectile Type,Movement Type,"
                      "Prerequisites,Icon\r\n";

// Words are stored high byte first: 300 is 0x012C and becomes 01 2C. The array comes in by value
// and goes out changed, so calls can be nested to set several fields and the caller's bytes stay
// as they were.
QByteArray withWord(QByteArray bytes, int offset, int value)
{
    bytes[offset] = char(value >> 8);
    bytes[offset + 1] = char(value & 0xFF);
    return bytes;
}

// The modification time to the nanosecond: a file that was rewritten shows a new one.
qint64 modifiedNs(const QString &path)
{
    struct stat st
    {
    };
    // A missing file gives -1, which no file written during a test has as its time.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace

// Qt Test calls init before each test and before each row of a test with data, so each starts in
// an empty folder of its own. The helpers write into that folder and run starts the program in it,
// which is why they need init to have run.
class TestZarnUnit : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void usageAndHelp_data();
    void usageAndHelp();
    void showPrintsTheFields();
    void showAsJson();
    void showBytesDumpsTheRecordAndTail();
    void showAndExportReportEveryUnreadableFile();
    void exportWritesOneRowAFile();
    void exportThenImportRewritesNothing();
    void importChangesExactlyTheCellsChanged_data();
    void importChangesExactlyTheCellsChanged();
    void importRefusesBadInputAndWritesNothing_data();
    void importRefusesBadInputAndWritesNothing();
    void importReportsEveryMistakeInOneRun();
    void importTakesAnotherSeparator_data();
    void importTakesAnotherSeparator();
    void importDryRunWritesNothing();
    void setChangesTheNamedFields_data();
    void setChangesTheNamedFields();
    void setWritesNothingWhenOneFileFails();
    void setWritesEveryFileItChanges();
    void setRefusesEveryResultOutOfRange();
    void theSameFileUnderTwoNamesIsRefused_data();
    void theSameFileUnderTwoNamesIsRefused();
    void diffNamesFieldsAndOtherBytes();
    void diffComparesTwoFoldersUnitByUnit();

private:
    Result run(const QStringList &arguments);
    QString unit(const QString &name, const QByteArray &bytes = fixture());
    QString csv(const QByteArray &text);

    // Held by pointer so that init can put a new folder in place of the old one.
    std::unique_ptr<QTemporaryDir> dir;
};

void TestZarnUnit::init()
{
    // The assignment destroys the previous QTemporaryDir, which removes its folder with everything
    // the last test or row wrote.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

Result TestZarnUnit::run(const QStringList &arguments)
{
    QProcess process;
    // The child gets the environment of the test without the variables that would lead it to a
    // display, so a command that tried to open a window would fail here even on a desktop.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    process.setProcessEnvironment(environment);
    // With the folder as working directory, tests can use bare names such as a.wsa, and the
    // messages they expect do not depend on where the temporary folder lies.
    process.setWorkingDirectory(dir->path());
    process.start(ZARN_UNIT, arguments);
    // A child that cannot be started, that crashes or that runs for more than two minutes gives
    // the empty Result, whose status is -1.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    // Output and errors are kept apart, since many tests check that one of them is empty. Both are
    // read as UTF-8 whatever the locale.
    return {process.exitCode(),
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The name comes back unchanged, so a file can be made in the middle of an argument list: the list
// is complete, and the file written, before run starts the program.
QString TestZarnUnit::unit(const QString &name, const QByteArray &bytes)
{
    writeFile(dir->filePath(name), bytes);
    return name;
}

// There is one sheet, units.csv, and each call overwrites it. Messages about a row start with that
// name and its line.
QString TestZarnUnit::csv(const QByteArray &text)
{
    writeFile(dir->filePath("units.csv"), text);
    return QStringLiteral("units.csv");
}

void TestZarnUnit::usageAndHelp_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // Both texts are looked for as parts of the output. An empty one is stricter: that stream must
    // then hold nothing at all.
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    // Help that was asked for goes to standard output with status 0. The same usage text shown
    // because of a mistake goes to standard error with status 2.
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: zarn-unit COMMAND"
                            << "";
    QTest::newRow("help") << QStringList{"help"} << 0
                          << "  import [--separator CHAR] IN.csv [--dry-run]\n"
                          << "";
    QTest::newRow("help export lists its options")
        << QStringList{"help", "export"} << 0
        << "  --separator CHAR    the cells' separator: \",\" (the default), \";\" or tab\n"
        << "";
    QTest::newRow("help set") << QStringList{"help", "set"} << 0
                              << "Usage: zarn-unit set FILE... FIELD=VALUE..."
                              << "";
    QTest::newRow("diff --help") << QStringList{"diff", "--help"} << 0
                                 << "Usage: zarn-unit diff [--patch] A B [-o OUT.zup]"
                                 << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "zarn-unit 1.0.0\n"
                               << "";
    QTest::newRow("nothing") << QStringList{} << 2 << ""
                             << "Usage: zarn-unit COMMAND";
    QTest::newRow("unknown command") << QStringList{"frob"} << 2 << ""
                                     << "zarn-unit: There is no command \"frob\".\n";
    QTest::newRow("unknown option") << QStringList{"show", "--bogus", "a.wsa"} << 2 << ""
                                    << "zarn-unit: show: Unknown option 'bogus'.\n";
    QTest::newRow("an unknown command over two lines")
        << QStringList{"fr\nob\u202E"} << 2 << ""
        << "zarn-unit: There is no command \"fr\\nob\\u{202E}\".\n";
    QTest::newRow("an unknown option over two lines")
        << QStringList{"show", "--bo\ngus", "a.wsa"} << 2 << ""
        << "zarn-unit: show: Unknown option 'bo\\ngus'.\n";
    QTest::newRow("help for no command") << QStringList{"help", "frob"} << 2 << ""
                                         << "There is no command \"frob\".";
    QTest::newRow("missing arguments") << QStringList{"diff", "a.wsa"} << 2 << ""
                                       << "zarn-unit: diff takes [--patch] A B [-o OUT.zup].\n";
    QTest::newRow("a separator of no kind")
        << QStringList{"import", "--separator", "|", "units.csv"} << 2 << ""
        << "zarn-unit: import: --separator takes \",\", \";\" or tab, not \"|\".\n";
    // Plain show prints no bytes of a tail, so --all has nothing to lengthen there and is refused,
    // although the file named is also too short to be read.
    QTest::newRow("--all on its own") << QStringList{"show", "--all", "short.wsa"} << 2 << ""
                                      << "zarn-unit: show takes --all with --bytes or --json.\n";
    QTest::newRow("set without a field") << QStringList{"set", "a.wsa"} << 2 << ""
                                         << "set needs at least one FILE and one FIELD=VALUE.";
    // From here on the command line is well formed and the file is at fault, so the status is 1
    // and not 2.
    QTest::newRow("missing file") << QStringList{"show", "missing.wsa"} << 1 << ""
                                  << "zarn-unit: Cannot open \"missing.wsa\": No such file or "
                                     "directory.\n";
    QTest::newRow("short file") << QStringList{"show", "short.wsa"} << 1 << ""
                                << "zarn-unit: Cannot open \"short.wsa\": The file is 10 bytes "
                                   "long, but a unit file holds at least 92 bytes.\n";
}

void TestZarnUnit::usageAndHelp()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // Written for every row, though few name it. The files a.wsa and missing.wsa are never made,
    // so the rows that name a.wsa must be refused for their arguments before any file is opened.
    unit("short.wsa", QByteArray(10, 'x'));

    const Result result = run(arguments);
    QCOMPARE(result.status, status);
    QVERIFY2(out.isEmpty() ? result.out.isEmpty() : result.out.contains(out),
             qPrintable(result.out));
    QVERIFY2(err.isEmpty() ? result.err.isEmpty() : result.err.contains(err),
             qPrintable(result.err));
}

void TestZarnUnit::showPrintsTheFields()
{
    // Code 107 would be 44 + 63, but picture 44 has code 64, so no picture has this code. Show
    // must give the code itself and not guess a picture.
    QByteArray other = withWord(fixture(), 20, 107); // an icon code that names no picture
    // The commands count from 0 for Attack to 13 for Destruct, which makes 14 the first value
    // without a name.
    other = withWord(other, 74, 14);                 // past the command list
    const Result result = run({"show", unit("a.wsa"), unit("b.wsa", other)});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.err, QString());
    // Each number is the word at the field's offset: Attack at 84 is 0x8485, which is 33925, and
    // Upgardes Needed is the single byte 33, 0x51, which is 81.
    const QString a = "a.wsa\n"
                      "  Cost: 17991\n"
                      "  Attack: 33925\n"
                      "  Health points: 16449\n"
                      "  Range of shooting: 33411\n"
                      "  Review Radius: 16963\n"
                      "  Speed: 29299\n"
                      "  Speed of shooting: 32897\n"
                      "  Build Time: 18505\n"
                      "  Upgardes Needed: 81\n"
                      "  Threat level for AI: 24673\n"
                      "  Turn speed: 29813\n"
                      "  Default AI command: Guard\n"
                      "  Projectile Type: value 30\n"
                      "  Movement Type: Wheeled\n"
                      "  Prerequisites: Concrete, Light Factory, Windtrap, Outpost\n"
                      "  Icon: picture 21 (code 84)\n";
    QString b = a;
    // The two units differ in two fields and in the name, so the second text is made from the
    // first; all other lines must be the same.
    b.replace("a.wsa", "b.wsa")
        .replace("Guard", "value 14")
        .replace("picture 21 (code 84)", "none (code 107)");
    // A blank line separates two units, and there is none before the first or after the last.
    QCOMPARE(result.out, a + "\n" + b);
}

void TestZarnUnit::showAsJson()
{
    const Result result = run({"show", "--json", unit("a.wsa")});
    QCOMPARE(result.status, 0);
    // Text that is not valid JSON gives an empty array here, so the count that follows also
    // catches output that cannot be parsed.
    const QJsonArray all = QJsonDocument::fromJson(result.out.toUtf8()).array();
    QCOMPARE(all.size(), 1);
    const QJsonObject a = all[0].toObject();
    QCOMPARE(a["file"].toString(), QStringLiteral("a.wsa"));
    // Numeric fields must be JSON numbers, because toInt gives 0 for a string. Fields with a list
    // are strings, with the stored value spelled out when no entry has it.
    QCOMPARE(a["Cost"].toInt(), 17991);
    QCOMPARE(a["Upgardes Needed"].toInt(), 81);
    QCOMPARE(a["Default AI command"].toString(), QStringLiteral("Guard"));
    QCOMPARE(a["Projectile Type"].toString(), QStringLiteral("value 30"));
    // The structures come in the order of their flags: Concrete 0, Light Factory 3, Windtrap 9 and
    // Outpost 18, which is why Outpost is at index 3.
    QCOMPARE(a["Prerequisites"].toArray().size(), 4);
    QCOMPARE(a["Prerequisites"].toArray()[3].toString(), QStringLiteral("Outpost"));
    QCOMPARE(a["Icon"].toObject()["picture"].toInt(), 21);
    QCOMPARE(a["Icon"].toObject()["code"].toInt(), 84);
    // The bytes no field shows: ten opaque runs and the flagless bits of byte 29.
    const QJsonArray opaque = a["opaque"].toArray();
    // Each run is folded into one string, offset, bytes and, where only some bits are opaque, the
    // mask, so that a failed comparison shows it at a glance.
    QStringList runs;
    for (const QJsonValue &run : opaque) {
        const QJsonObject o = run.toObject();
        runs << QString::number(o["offset"].toInt()) + ":" + o["bytes"].toString()
                    + (o.contains("mask") ? "&" + o["mask"].toString() : QString());
    }
    // Together with the fields these runs account for all 92 bytes. Byte 29 is given whole as fc
    // with the mask f8, since its bits 0 to 2 already appear as prerequisites.
    QCOMPARE(runs,
             (QStringList{"0:303132333435363738393a3b3c3d3e3f",
                          "26:4a4b4c",
                          "29:fc&f8",
                          "32:50",
                          "34:52535455565758595a5b5c5d5e5f",
                          "50:62636465666768696a6b6c6d",
                          "64:7071",
                          "70:76777879",
                          "76:7c7d7e7f",
                          "86:8687",
                          "90:8a8b"}));
    QCOMPARE(a["tail"].toObject()["length"].toInt(), 4);
    QCOMPARE(a["tail"].toObject()["bytes"].toString(), QStringLiteral("5441494c"));

    // A long tail is cut at 64 bytes unless --all is given.
    unit("long.wsa", fixture() + QByteArray(100, '\x01'));
    for (const bool all : {false, true}) {
        const QStringList arguments = all ? QStringList{"show", "--json", "--all", "long.wsa"}
                                          : QStringList{"show", "--json", "long.wsa"};
        const QJsonObject tail = QJsonDocument::fromJson(run(arguments).out.toUtf8())
                                     .array()[0]
                                     .toObject()["tail"]
                                     .toObject();
        // The length is that of the whole tail even when the bytes are cut, so a reader can tell
        // that some are left out.
        QCOMPARE(tail["length"].toInt(), 104);
        QCOMPARE(tail["bytes"].toString(),
                 QString("5441494c" + QString("01").repeated(all ? 100 : 60)));
    }
}

void TestZarnUnit::showBytesDumpsTheRecordAndTail()
{
    Result result = run({"show", "--bytes", unit("a.wsa")});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.err, QString());
    // Rows start at offsets written in hexadecimal, while the captions beside them use decimal
    // ones, and each row names the fields and opaque runs it holds. Byte 29 is named twice, once
    // for its flag bits and once for the rest. The last row has 12 bytes, as 92 is 5 × 16 + 12,
    // and is padded to keep the captions in line.
    QCOMPARE(result.out,
             QStringLiteral(
                 "a.wsa\n"
                 "record, 92 bytes:\n"
                 "  0000  30 31 32 33 34 35 36 37  38 39 3a 3b 3c 3d 3e 3f  opaque 0-15\n"
                 "  0010  40 41 42 43 00 54 46 47  48 49 4a 4b 4c fc 02 09  Health points 16-17, "
                 "Review Radius 18-19, Icon 20-21, Cost 22-23, Build Time 24-25, opaque 26-28, "
                 "Prerequisites 29-31 (bits 0-2 of 29), opaque 29 bits 3-7\n"
                 "  0020  50 51 52 53 54 55 56 57  58 59 5a 5b 5c 5d 5e 5f  opaque 32, Upgardes "
                 "Needed 33, opaque 34-47\n"
                 "  0030  60 61 62 63 64 65 66 67  68 69 6a 6b 6c 6d 00 03  Threat level for AI "
                 "48-49, opaque 50-61, Movement Type 62-63\n"
                 "  0040  70 71 72 73 74 75 76 77  78 79 00 03 7c 7d 7e 7f  opaque 64-65, Speed "
                 "66-67, Turn speed 68-69, opaque 70-73, Default AI command 74-75, opaque 76-79\n"
                 "  0050  80 81 82 83 84 85 86 87  00 1e 8a 8b              Speed of shooting "
                 "80-81, Range of shooting 82-83, Attack 84-85, opaque 86-87, Projectile Type "
                 "88-89, opaque 90-91\n"
                 "tail, 4 bytes:\n"
                 "  005c  54 41 49 4c\n"));

    // The tail's first 64 bytes, or all of it with --all.
    unit("long.wsa", fixture().left(92) + QByteArray(70, '\x01'));
    result = run({"show", "--bytes", "long.wsa"});
    const QString row = "01 01 01 01 01 01 01 01  01 01 01 01 01 01 01 01\n";
    QVERIFY2(result.out.endsWith("tail, 70 bytes:\n  005c  " + row + "  006c  " + row + "  007c  "
                                 + row + "  008c  " + row
                                 + "  ...and 6 more bytes; --all shows them.\n"),
             qPrintable(result.out));
    result = run({"show", "--bytes", "--all", "long.wsa"});
    QVERIFY2(result.out.endsWith("  008c  " + row + "  009c  01 01 01 01 01 01\n"),
             qPrintable(result.out));
}

void TestZarnUnit::showAndExportReportEveryUnreadableFile()
{
    unit("a.wsa");
    // Its own Cost tells this unit's output from that of a.wsa.
    unit("b.wsa", withWord(fixture(), 22, 300));
    unit("short.wsa", QByteArray(10, 'x'));
    // The two bad files stand between two good ones, so the test sees both that the good file
    // after them is still shown and that the second bad one is still reported.
    const QStringList files{"a.wsa", "missing.wsa", "short.wsa", "b.wsa"};
    const QString unreadable
        = "zarn-unit: Cannot open \"missing.wsa\": No such file or directory.\n"
          "zarn-unit: Cannot open \"short.wsa\": The file is 10 bytes long, "
          "but a unit file holds at least 92 bytes.\n";

    // show, as cat does: every file it can read, then exit status 1.
    Result result = run(QStringList{"show"} + files);
    QCOMPARE(result.status, 1);
    QCOMPARE(result.err, unreadable);
    QVERIFY2(result.out.startsWith("a.wsa\n  Cost: 17991\n"), qPrintable(result.out));
    QVERIFY2(result.out.contains("\nb.wsa\n  Cost: 300\n"), qPrintable(result.out));

    // export: no sheet at all, since one that lacks rows would mislead.
    for (const QStringList &out : {QStringList{}, QStringList{"-o", "out.csv"}}) {
        // The same failure is tried with the sheet going to standard output and to a file. Neither
        // may get even the rows that could be read, and out.csv must not be made.
        result = run(QStringList{"export"} + files + out);
        QCOMPARE(result.status, 1);
        QCOMPARE(result.out, QString());
        QCOMPARE(result.err,
                 unreadable + "zarn-unit: No CSV was written: 2 of 4 files could not be read.\n");
        QVERIFY(!QFileInfo::exists(dir->filePath("out.csv")));
    }
}

void TestZarnUnit::exportWritesOneRowAFile()
{
    // The name holds a comma, a space and quotes, all of which a CSV cell may hold only when
    // quoted, with each quote doubled. The icon word 0x0140 is 320, which names no picture, so the
    // cell must say "code 320" for import to tell it from picture number 320.
    const QString odd = unit("we,ird \"x\".wsa", withWord(fixture(), 20, 0x0140));
    Result result = run({"export", unit("a.wsa"), odd});
    QCOMPARE(result.status, 0);
    QString rowOdd = QString::fromLatin1(FixtureRow);
    rowOdd.replace(",21", ",code 320");
    const QString expected = QString::fromLatin1(Header) + "a.wsa," + FixtureRow + "\r\n"
                             + "\"we,ird \"\"x\"\".wsa\"," + rowOdd + "\r\n";
    QCOMPARE(result.out, expected);

    result = run({"export", "a.wsa", "-o", "out.csv"});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.out, QString());
    // The bytes are read from the file directly, which shows that the carriage returns are stored
    // there and were not changed on the way.
    QCOMPARE(readFile(dir->filePath("out.csv")),
             QByteArray(Header) + "a.wsa," + FixtureRow + "\r\n");
}

void TestZarnUnit::exportThenImportRewritesNothing()
{
    // Values no entry names, an icon code that names no picture, and high bits in byte 29 must
    // all come back as they are.
    const QByteArray b = withWord(withWord(fixture(), 20, 0x0140), 62, 9);
    const QStringList files{unit("a.wsa"), unit("b.wsa", b)};
    QCOMPARE(run(QStringList{"export", "-o", "all.csv"} + files).status, 0);
    const qint64 before = modifiedNs(dir->filePath("b.wsa"));
    // Import refuses a read-only file when it has a change for it, so status 0 also proves that
    // the row was found to hold nothing new before any check of write permission.
    QFile::setPermissions(dir->filePath("b.wsa"), QFileDevice::ReadOwner); // no write is tried

    const Result result = run({"import", "all.csv"});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.err, QString());
    QCOMPARE(readFile(dir->filePath("a.wsa")), fixture());
    QCOMPARE(readFile(dir->filePath("b.wsa")), b);
    // Equal bytes alone would not show a file rewritten with the same contents; the time does.
    QCOMPARE(modifiedNs(dir->filePath("b.wsa")), before);
}

void TestZarnUnit::importChangesExactlyTheCellsChanged_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("cells");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray f = fixture();
    QTest::newRow("Cost") << QByteArray("file,Cost") << QByteArray("310") << withWord(f, 22, 310);
    // The only numeric field of one byte. Writing it as a word would also change byte 32 or 34,
    // which the comparison of the whole file would show.
    QTest::newRow("Upgardes Needed, a byte")
        << QByteArray("file,Upgardes Needed") << QByteArray("254") << [&] {
               QByteArray e = f;
               e[33] = char(254);
               return e;
           }();
    QTest::newRow("command by name")
        << QByteArray("file,Default AI command") << QByteArray("Ambush") << withWord(f, 74, 8);
    // None is stored as 0xFFFF, not as 0, which is Attack.
    QTest::newRow("command None") << QByteArray("file,Default AI command") << QByteArray("None")
                                  << withWord(f, 74, 0xFFFF);
    // A list field also takes a stored number that no entry names, since units may hold such
    // values and must keep them through an export and an import.
    QTest::newRow("projectile by number")
        << QByteArray("file,Projectile Type") << QByteArray("500") << withWord(f, 88, 500);
    QTest::newRow("projectile by name")
        << QByteArray("file,Projectile Type") << QByteArray("'Thopter") << withWord(f, 88, 1);
    QTest::newRow("movement") << QByteArray("file,Movement Type") << QByteArray("Slither")
                              << withWord(f, 62, 5);
    // The cell replaces the whole set: one structure is bit 1 of byte 29, the other bit 2 of byte
    // 30, and the old four flags go. Byte 29 becomes 0xF8 with 0x02, which is 0xFA, so the bits
    // without a flag are kept.
    QTest::newRow("prerequisites, quoted with a comma-free list")
        << QByteArray("file,Prerequisites") << QByteArray("\"Barracks;Spice silo\"") << [&] {
               QByteArray e = f;
               e[29] = char(0xFA), e[30] = 0x04, e[31] = 0x00;
               return e;
           }();
    // An empty cell is a value here and clears every prerequisite. It does not mean that the field
    // is to be left alone, which is what a missing column means.
    QTest::newRow("no prerequisites") << QByteArray("file,Prerequisites") << QByteArray("") << [&] {
        QByteArray e = f;
        e[29] = char(0xF8), e[30] = 0, e[31] = 0;
        return e;
    }();
    QTest::newRow("icon picture 43")
        << QByteArray("file,Icon") << QByteArray("43") << withWord(f, 20, 106);
    // By the rule of number plus 63 this would be 107, a code that names no picture.
    QTest::newRow("icon picture 44 is the placeholder")
        << QByteArray("file,Icon") << QByteArray("44") << withWord(f, 20, 64);
    // 4660 is 0x1234, so the word is taken as it stands, with no picture looked up.
    QTest::newRow("icon code") << QByteArray("file,Icon") << QByteArray("code 4660")
                               << withWord(f, 20, 0x1234);
    // A byte order mark before the header is skipped, and columns are found by caption, so 1 goes
    // to Turn speed at 68 and 2 to Speed at 66. The literal is split after \xBF because the f of
    // "file" is a hexadecimal digit and would be read as part of the escape.
    QTest::newRow("columns in another order")
        << QByteArray("\xEF\xBB\xBF"
                      "file,Turn speed,Speed")
        << QByteArray("1,2") << withWord(withWord(f, 68, 1), 66, 2);
}

void TestZarnUnit::importChangesExactlyTheCellsChanged()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, cells);
    QFETCH(QByteArray, expected);
    unit("a.wsa");
    // The file name is quoted although it need not be, and lines end in a bare line feed, so the
    // rows also show that import accepts both.
    const Result result = run({"import", csv(header + "\n\"a.wsa\"," + cells + "\n")});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);
    // The whole file is compared, so a change to another field, an opaque byte or the tail fails
    // as well as a wrong value.
    QCOMPARE(readFile(dir->filePath("a.wsa")), expected);
}

void TestZarnUnit::importRefusesBadInputAndWritesNothing_data()
{
    QTest::addColumn<QByteArray>("text"); // the rows after a good first row for a.wsa
    QTest::addColumn<QString>("message");
    // Whether the run ends by counting its problems: text that is not UTF-8 stops the reading
    // of the whole sheet at once, and is said alone.
    QTest::addColumn<bool>("counted");

    QTest::newRow("bad number") << QByteArray("b.wsa,x,Guard\n")
                                << "units.csv line 3: column \"Cost\" of \"b.wsa\": \"Cost\" must "
                                   "be a whole number from 0 to 65535, not \"x\"."
                                << true;
    // One more than a word can hold. Cut down to 16 bits it would be stored as 0.
    QTest::newRow("out of range") << QByteArray("b.wsa,65536,Guard\n")
                                  << "units.csv line 3: column \"Cost\" of \"b.wsa\": \"Cost\" "
                                     "must be a whole number from 0 to 65535, not \"65536\"."
                                  << true;
    QTest::newRow("entry in another case")
        << QByteArray("b.wsa,1,guard\n")
        << "units.csv line 3: column \"Default AI command\" of \"b.wsa\": \"Default AI "
           "command\" cannot be \"guard\"; it takes an entry as the list spells it (None, "
           "Attack,"
        << true;
    // The cell is shown by its beginning, with its full length after it, so one damaged cell
    // cannot fill the screen with its text.
    QTest::newRow("a long cell, cut")
        << "b.wsa," + QByteArray(100000, 'x') + ",Guard\n"
        << "units.csv line 3: column \"Cost\" of \"b.wsa\": \"Cost\" must be a whole number "
           "from 0 to 65535, not \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…\" (100000 "
           "characters).\n"
        << true;
    // A carriage return with no line feed after it does not end the row. It stays in the cell, and
    // the message shows it escaped, where printed raw it would send the terminal back to the start
    // of the line.
    QTest::newRow("a lone carriage return, escaped")
        << QByteArray("b.wsa,1\r2,Guard\n")
        << "units.csv line 3: column \"Cost\" of \"b.wsa\": \"Cost\" must be a whole number "
           "from 0 to 65535, not \"1\\r2\".\n"
        << true;
    // A line feed inside quotes belongs to the cell, here to the file's name, and the message
    // gives the line on which the row starts.
    QTest::newRow("quoted cell spanning lines")
        << QByteArray("\"b\n.wsa\",1,Guard\n") << "units.csv line 3: Cannot open \"b\\n.wsa\""
        << true;
    QTest::newRow("missing file") << QByteArray("gone.wsa,1,Guard\n")
                                  << "units.csv line 3: Cannot open \"gone.wsa\": No such file "
                                     "or directory."
                                  << true;
    // Ninety-one bytes is the longest file that is still too short.
    QTest::newRow("short file") << QByteArray("short.wsa,1,Guard\n")
                                << "units.csv line 3: Cannot open \"short.wsa\": The file is 91 "
                                   "bytes long"
                                << true;
    // The Cost of 1 differs from what the file holds, so this row does call for a write. A row
    // that changed nothing would be accepted for a read-only file.
    QTest::newRow("read-only file") << QByteArray("readonly.wsa,1,Guard\n")
                                    << "units.csv line 3: Cannot write \"readonly.wsa\": The "
                                       "file is read-only."
                                    << true;
    QTest::newRow("too few cells") << QByteArray("b.wsa,1\n")
                                   << "units.csv line 3: the row has 2 cells, but line 1 names 3 "
                                      "columns."
                                   << true;
    // The two names differ as text but lead to one file, and the second row would undo the first.
    QTest::newRow("a file twice") << QByteArray("./a.wsa,1,Guard\n")
                                  << "units.csv line 3: \"./a.wsa\" is the same file as \"a.wsa\" "
                                     "on line 2."
                                  << true;
    // The ten characters "b.wsa,1,Gu" come before the bad byte, which puts it in column 11.
    QTest::newRow("not UTF-8, on its line") << QByteArray("b.wsa,1,Gu\xE4rd\n")
                                            << "units.csv line 3, column 11: the text is not "
                                               "UTF-8 (byte 0xe4).\n"
                                            << false;
    QTest::newRow("quote not closed") << QByteArray("b.wsa,1,\"Guard\n")
                                      << "units.csv line 3: a quoted cell is not closed." << true;
    QTest::newRow("text after a quote") << QByteArray("b.wsa,\"1\"2,Guard\n")
                                        << "units.csv line 3: a closing quote is followed by "
                                           "more than a separator."
                                        << true;
}

void TestZarnUnit::importRefusesBadInputAndWritesNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    QFETCH(bool, counted);
    unit("a.wsa");
    unit("b.wsa");
    unit("short.wsa", fixture().left(91));
    unit("readonly.wsa");
    QFile::setPermissions(dir->filePath("readonly.wsa"), QFileDevice::ReadOwner);

    // The row for a.wsa is good and changes two fields, so that file would be written if import
    // did not check the whole sheet first.
    const Result result
        = run({"import", csv("file,Cost,Default AI command\r\na.wsa,1,Move\r\n" + text)});
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.startsWith("zarn-unit: " + message), qPrintable(result.err));
    // Compared with the flag, so it checks both ways: the closing count must be there for most
    // rows and must be absent for text that is not UTF-8. The number 1 also shows that the bad row
    // led to no further message.
    QCOMPARE(result.err.endsWith("\nzarn-unit: 1 problem in units.csv; no file was written.\n"),
             counted);
    QCOMPARE(result.out, QString());
    // a.wsa matters most here, as its own row had nothing wrong. short.wsa is left out because it
    // never held a full record.
    for (const char *name : {"a.wsa", "b.wsa", "readonly.wsa"})
        QCOMPARE(readFile(dir->filePath(name)), fixture());
}

void TestZarnUnit::importReportsEveryMistakeInOneRun()
{
    const QStringList files{unit("a.wsa"), unit("b.wsa"), unit("c.wsa")};
    QByteArray text = "file,Cost,Default AI command,Movement Type\n"
                      "a.wsa,1,Gaurd,Wheeled\n"
                      "b.wsa,2,Move,Wheeld\n"
                      "gone.wsa,x,Move,Foot\n"
                      "c.wsa,3,Retreat,Tracked\n";
    for (int i = 0; i < 60; ++i)
        text += "c.wsa,70000,Move,Foot\n"; // each a bad cell, and c.wsa again
    const Result result = run({"import", csv(text)});
    QCOMPARE(result.status, 1);
    QCOMPARE(result.out, QString());
    const QStringList lines = result.err.split('\n', Qt::SkipEmptyParts);
    // At most 50 problems are printed, followed by a line with the number of the rest and a line
    // with the outcome.
    QCOMPARE(lines.size(), 50 + 2);
    QCOMPARE(lines[0],
             QStringLiteral("zarn-unit: units.csv line 2: column \"Default AI command\" of "
                            "\"a.wsa\": \"Default AI command\" cannot be \"Gaurd\"; it takes an "
                            "entry as the list spells it (None, Attack, Move, Retreat, Guard, "
                            "Area Guard, Harvest, Return, Stop, Ambush, Sabotage, Die, Hunt, "
                            "Deploy, Destruct) or a stored number from 0 to 65535."));
    QVERIFY2(lines[1].startsWith("zarn-unit: units.csv line 3: column \"Movement Type\" of "
                                 "\"b.wsa\": \"Movement Type\" cannot be \"Wheeld\"; it takes"),
             qPrintable(lines[1]));
    // The missing file does not stop its row from being checked: the bad Cost on the same line is
    // the next message. Both mistakes can then be mended after one run.
    QCOMPARE(lines[2],
             QStringLiteral("zarn-unit: units.csv line 4: Cannot open \"gone.wsa\": No such file "
                            "or directory."));
    QCOMPARE(lines[3],
             QStringLiteral("zarn-unit: units.csv line 4: column \"Cost\" of \"gone.wsa\": "
                            "\"Cost\" must be a whole number from 0 to 65535, not \"x\"."));
    // The problems come in the order of the sheet, and within this row the bad cell comes before
    // the repeated file.
    QCOMPARE(lines[4],
             QStringLiteral("zarn-unit: units.csv line 6: column \"Cost\" of \"c.wsa\": \"Cost\" "
                            "must be a whole number from 0 to 65535, not \"70000\"."));
    QCOMPARE(lines[5],
             QStringLiteral("zarn-unit: units.csv line 6: \"c.wsa\" is the same file as "
                            "\"c.wsa\" on line 5."));
    // 4 + 2 x 60 problems: the first 50, then a count of the rest and the outcome.
    QCOMPARE(lines[50], QStringLiteral("zarn-unit: ...and 74 more."));
    QCOMPARE(lines[51],
             QStringLiteral("zarn-unit: 124 problems in units.csv; no file was written."));
    for (const QString &file : files)
        QCOMPARE(readFile(dir->filePath(file)), fixture());
}

void TestZarnUnit::importTakesAnotherSeparator_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("err"); // empty: the import succeeds and Cost becomes 310

    QTest::newRow("semicolons") << QStringList{"--separator", ";"}
                                << QByteArray("file;Cost\na.wsa;310\n") << "";
    QTest::newRow("tabs") << QStringList{"--separator", "tab"}
                          << QByteArray("file\tCost\na.wsa\t310\n") << "";
    // Read with commas, this header is a single cell that begins with "file". Import recognizes
    // the other separator in it and names the option to give, where a complaint about an unknown
    // first column would not help.
    QTest::newRow("semicolons read as commas")
        << QStringList{} << QByteArray("file;Cost\na.wsa;310\n")
        << "zarn-unit: units.csv line 1: the columns look separated by \";\", not by \",\"; give "
           "--separator \";\".\n";
    QTest::newRow("tabs read as commas")
        << QStringList{} << QByteArray("file\tCost\na.wsa\t310\n")
        << "zarn-unit: units.csv line 1: the columns look separated by tab, not by \",\"; give "
           "--separator tab.\n";
    QTest::newRow("commas read as semicolons")
        << QStringList{"--separator", ";"} << QByteArray("file,Cost\na.wsa,310\n")
        << "zarn-unit: units.csv line 1: the columns look separated by \",\", not by \";\"; leave "
           "out --separator.\n";
    // The separator is right here, so the message is about the caption and offers no option.
    QTest::newRow("no file column") << QStringList{} << QByteArray("name,Cost\na.wsa,310\n")
                                    << "zarn-unit: units.csv line 1: the first column must be "
                                       "\"file\", not \"name\".\n";
}

void TestZarnUnit::importTakesAnotherSeparator()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, text);
    QFETCH(QString, err);
    unit("a.wsa");
    const Result result = run(QStringList{"import"} + options + QStringList{csv(text)});
    QCOMPARE(result.err, err);
    QCOMPARE(result.status, err.isEmpty() ? 0 : 1);
    // One check for both kinds of row: a refused sheet must leave the file as it was, and an
    // accepted one must change Cost alone.
    QCOMPARE(readFile(dir->filePath("a.wsa")),
             err.isEmpty() ? withWord(fixture(), 22, 310) : fixture());

    // export writes what import reads with the same separator.
    if (err.isEmpty()) {
        const Result exported = run(QStringList{"export"} + options + QStringList{"a.wsa"});
        QCOMPARE(exported.status, 0);
        // Reading options[1] relies on every row that succeeds having given a separator; the rows
        // with no options all expect an error and do not get here. The word tab has to be turned
        // into the character.
        const QString separator = options[1] == "tab" ? "\t" : options[1];
        QVERIFY2(exported.out.startsWith("file" + separator + "Cost" + separator + "Attack"),
                 qPrintable(exported.out));
        // The Cost of 310 was stored by the import just before, so this cell also shows that the
        // exported value came from the file.
        QVERIFY2(exported.out.contains("\r\na.wsa" + separator + "310" + separator),
                 qPrintable(exported.out));
    }
}

void TestZarnUnit::importDryRunWritesNothing()
{
    unit("a.wsa");
    const Result result
        = run({"import", "--dry-run", csv("file,Cost,Movement Type\na.wsa,17991,Foot\n")});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.out,
             QStringLiteral("a.wsa: Movement Type: Wheeled -> Foot\n"
                            "Dry run: 1 of 1 files would be written; nothing was.\n"));
    QCOMPARE(readFile(dir->filePath("a.wsa")), fixture());
}

void TestZarnUnit::setChangesTheNamedFields_data()
{
    QTest::addColumn<QStringList>("assignments");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray f = fixture();
    QTest::newRow("Cost") << QStringList{"Cost=300"} << withWord(f, 22, 300);
    // The file already holds Guard, so the second assignment changes nothing and only the movement
    // word differs.
    QTest::newRow("movement and command")
        << QStringList{"Movement Type=Tracked", "Default AI command=Guard"} << withWord(f, 62, 1);
    // Picture 21 is what the fixture has. This is the row for which the test checks that the file
    // is not written at all.
    QTest::newRow("icon 21") << QStringList{"Icon=21"} << f;
    QTest::newRow("add to Cost") << QStringList{"Cost+=50"} << withWord(f, 22, 18041);
    QTest::newRow("subtract from Cost") << QStringList{"Cost-=10"} << withWord(f, 22, 17981);
    // 17991 × 110 % is 19790.1; then 19790 + 5 % more is 20779.5, which rounds up.
    QTest::newRow("multiply Cost")
        << QStringList{"Cost*=110%", "Cost*=1.05"} << withWord(f, 22, 20780);
    QTest::newRow("icon 22") << QStringList{"Icon=22"} << withWord(f, 20, 85);
    // Byte 31 goes from 0x09 to 0x0C: Palace adds 0x04 and Concrete takes away 0x01. Wall is 0x40
    // in byte 30, beside the 0x02 of Windtrap. Byte 29 is not touched, so Outpost and the bits
    // without a flag remain.
    QTest::newRow("add and remove prerequisites")
        << QStringList{"Prerequisites+=Palace;Wall", "Prerequisites-=Concrete"} << [&] {
               QByteArray e = f;
               e[30] = char(0x42), e[31] = char(0x0C);
               return e;
           }();
}

void TestZarnUnit::setChangesTheNamedFields()
{
    QFETCH(QStringList, assignments);
    QFETCH(QByteArray, expected);
    unit("a.wsa");
    // Taken after the file is written and before the program runs, so any write by set would show
    // as a later time.
    const qint64 before = modifiedNs(dir->filePath("a.wsa"));
    const Result result = run(QStringList{"set", "a.wsa"} + assignments);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);
    QCOMPARE(readFile(dir->filePath("a.wsa")), expected);
    if (expected == fixture()) // nothing changed, so nothing was written
        QCOMPARE(modifiedNs(dir->filePath("a.wsa")), before);
}

void TestZarnUnit::setWritesNothingWhenOneFileFails()
{
    unit("a.wsa");
    unit("readonly.wsa");
    QFile::setPermissions(dir->filePath("readonly.wsa"), QFileDevice::ReadOwner);
    // The file that can be written comes first, so it would have changed already if set wrote each
    // file before looking at the next.
    Result result = run({"set", "a.wsa", "readonly.wsa", "Cost=1"});
    QCOMPARE(result.status, 1);
    QCOMPARE(result.err,
             QStringLiteral("zarn-unit: Cannot write \"readonly.wsa\": The file is read-only.\n"
                            "zarn-unit: 1 of 2 files refused; no file was written.\n"));
    QCOMPARE(readFile(dir->filePath("a.wsa")), fixture());

    // Every file refused is reported, not only the first.
    result = run({"set", "missing.wsa", "a.wsa", "readonly.wsa", "Cost=1"});
    QCOMPARE(result.status, 1);
    QCOMPARE(result.err,
             QStringLiteral("zarn-unit: Cannot open \"missing.wsa\": No such file or directory.\n"
                            "zarn-unit: Cannot write \"readonly.wsa\": The file is read-only.\n"
                            "zarn-unit: 2 of 3 files refused; no file was written.\n"));
    QCOMPARE(readFile(dir->filePath("a.wsa")), fixture());

    // A wrong structure name is reported under the file's name, and the good Cost before it is not
    // stored either.
    result = run({"set", "a.wsa", "Cost=1", "Prerequisites+=Palce"});
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.startsWith("zarn-unit: a.wsa: \"Prerequisites\" has no structure named "
                                   "\"Palce\"; the names are Concrete, Concrete4,"),
             qPrintable(result.err));
    QCOMPARE(readFile(dir->filePath("a.wsa")), fixture());

    // An unknown field is wrong for every file, so this message names the assignment and no file.
    // It ends with status 1, unlike a set that has no assignment at all.
    result = run({"set", "a.wsa", "Colour=red"});
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.startsWith("zarn-unit: \"Colour\" names no field; the fields are Cost,"),
             qPrintable(result.err));
}

void TestZarnUnit::setWritesEveryFileItChanges()
{
    const QStringList files{unit("a.wsa"), unit("b.wsa"), unit("c.wsa")};
    // The file list ends at the first argument with an equals sign, so any number of files can
    // share one assignment.
    const Result result = run(QStringList{"set"} + files + QStringList{"Cost=300"});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);
    for (const QString &file : files)
        QCOMPARE(readFile(dir->filePath(file)), withWord(fixture(), 22, 300));
}

void TestZarnUnit::setRefusesEveryResultOutOfRange()
{
    // Each file has its own result under the same assignment: 65535 gives 72088.5, rounded to
    // 72089, and 60000 gives 66000, both above 65535, while 95 gives 105 and would be accepted.
    const QStringList files{unit("a.wsa", withWord(fixture(), 22, 65535)),
                            unit("b.wsa", withWord(fixture(), 22, 95)),
                            unit("c.wsa", withWord(fixture(), 22, 60000))};
    Result result = run(QStringList{"set"} + files + QStringList{"Cost*=110%"});
    QCOMPARE(result.status, 1);
    // The message shows the result that was refused and how it came about, and b.wsa between the
    // two has no line. A result too large is not cut to 65535.
    QCOMPARE(result.err,
             QStringLiteral("zarn-unit: a.wsa: \"Cost\" cannot become 72089 (65535 × 110%); it "
                            "takes a whole number from 0 to 65535.\n"
                            "zarn-unit: c.wsa: \"Cost\" cannot become 66000 (60000 × 110%); it "
                            "takes a whole number from 0 to 65535.\n"
                            "zarn-unit: 2 of 3 files refused; no file was written.\n"));
    QCOMPARE(result.out, QString());
    QCOMPARE(readFile(dir->filePath("b.wsa")), withWord(fixture(), 22, 95));

    // The table's rounding: 95 × 110 % is 104.5, which is 105.
    result = run({"set", "b.wsa", "Cost*=110%"});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.out, QStringLiteral("b.wsa: Cost: 95 -> 105\n"));
    QCOMPARE(readFile(dir->filePath("b.wsa")), withWord(fixture(), 22, 105));
}

void TestZarnUnit::theSameFileUnderTwoNamesIsRefused_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a symbolic link") << "symlink";
    QTest::newRow("a hard link") << "hard link";
    QTest::newRow("another spelling of the path") << "spelling";
    // Game folders are deep: the message names both files whole, however long.
    QTest::newRow("a spelling 200 characters long") << "long";
}

void TestZarnUnit::theSameFileUnderTwoNamesIsRefused()
{
    // Written under both names, the second write would undo the first; the batch is refused.
    QFETCH(QString, how);
    unit("a.wsa");
    // Both folders must exist, because the system looks up each part of a path such as
    // sub/../a.wsa and would not find the file otherwise.
    QDir(dir->path()).mkdir("sub");
    QDir(dir->path()).mkdir(QString(191, 'd'));
    const QByteArray target = QFile::encodeName(dir->filePath("a.wsa"));
    const QByteArray link = QFile::encodeName(dir->filePath("link.wsa"));
    QString other = "link.wsa";
    // The symbolic link names its target relative to the folder the link is in. A hard link is an
    // equal second name with no path leading to the first, so comparing resolved paths would not
    // find it; the files themselves have to be compared.
    if (how == "symlink")
        QCOMPARE(::symlink("a.wsa", link.constData()), 0);
    else if (how == "hard link")
        QCOMPARE(::link(target.constData(), link.constData()), 0);
    else if (how == "spelling")
        other = "sub/../a.wsa";
    else
        other = QString(191, 'd') + "/../a.wsa"; // 200 characters

    // The two rows ask for different values, 300 and 301, so the file's contents would show which
    // of them had been written if the sheet were accepted.
    Result result = run({"import", csv("file,Cost\na.wsa,300\n" + other.toUtf8() + ",301\n")});
    QCOMPARE(result.status, 1);
    QCOMPARE(result.err,
             QStringLiteral("zarn-unit: units.csv line 3: \"%1\" is the same file as \"a.wsa\" on "
                            "line 2.\nzarn-unit: 1 problem in units.csv; no file was written.\n")
                 .arg(other));
    QCOMPARE(readFile(dir->filePath("a.wsa")), fixture());

    // Set refuses the pair even though both names would get the same value; with an assignment
    // such as Cost+=50 the change would be made twice. Only the second name counts as refused,
    // which gives 1 of 2.
    result = run({"set", "a.wsa", other, "Cost=300"});
    QCOMPARE(result.status, 1);
    QCOMPARE(result.err,
             QStringLiteral("zarn-unit: \"%1\" is the same file as \"a.wsa\".\n"
                            "zarn-unit: 1 of 2 files refused; no file was written.\n")
                 .arg(other));
    QCOMPARE(readFile(dir->filePath("a.wsa")), fixture());
}

void TestZarnUnit::diffNamesFieldsAndOtherBytes()
{
    unit("a.wsa");
    // As with the usual diff, status 0 means alike and 1 means that differences were found, so the
    // 1 expected below is no error.
    QCOMPARE(run({"diff", "a.wsa", unit("same.wsa")}).status, 0);

    QByteArray b = withWord(fixture(), 22, 300);
    b[5] = 0;                           // an opaque byte
    b[28] = 0;                          // read with the flags, but no flag
    // 0xFC becomes 0x7C. The output shows f8 and 78 because bit 2, Outpost, belongs to a field and
    // is masked out, so that a byte with two uses is not reported for the wrong one.
    b[29] = char(uchar(b[29]) & ~0x80); // a bit of byte 29 that carries no flag
    b[30] = 0;                          // Windtrap gone
    b += "MORE";                        // a longer tail
    const Result result = run({"diff", "a.wsa", unit("b.wsa", b)});
    QCOMPARE(result.status, 1);
    // Fields come first by caption, then other bytes by offset in decimal and hexadecimal. The
    // seven counted are bytes 5, 28 and 29 in the record and the four added to the tail; the line
    // with the two lengths is not counted, and a side that has no such bytes shows (none).
    QCOMPARE(result.out,
             QStringLiteral("Cost: 17991 | 300\n"
                            "Prerequisites: Concrete;Light Factory;Windtrap;Outpost | "
                            "Concrete;Light Factory;Outpost\n"
                            "byte 5 (0x05): 35 | 00\n"
                            "byte 28 (0x1c): 4c | 00\n"
                            "byte 29 (0x1d), bits 3-7: f8 | 78\n"
                            "tail: 4 bytes | 8 bytes\n"
                            "bytes 96-99 (0x60-0x63): (none) | 4d 4f 52 45\n"
                            "7 other bytes differ: 3 in the record, 4 in the tail.\n"));

    // Runs of neighbouring bytes, within the opaque ranges and in a tail of the same length.
    QByteArray c = fixture();
    // Neighbouring changed bytes are joined into one line, but a run must stop where a field
    // begins, as at 15 before Health points. Three, one and two bytes make the six in the record.
    c[0] = 1, c[1] = 2, c[2] = 3; // opaque 0 to 2
    c[15] = 0;                    // the last of the first opaque run; 16 is Health points
    c[90] = 0, c[91] = 0;         // the record's last two bytes
    c[93] = 'a', c[94] = 'i';     // "TaiL"
    QCOMPARE(run({"diff", "a.wsa", unit("c.wsa", c)}).out,
             QStringLiteral("bytes 0-2 (0x00-0x02): 30 31 32 | 01 02 03\n"
                            "byte 15 (0x0f): 3f | 00\n"
                            "bytes 90-91 (0x5a-0x5b): 8a 8b | 00 00\n"
                            "bytes 93-94 (0x5d-0x5e): 41 49 | 61 69\n"
                            "8 other bytes differ: 6 in the record, 2 in the tail.\n"));
}

void TestZarnUnit::diffComparesTwoFoldersUnitByUnit()
{
    QVERIFY(QDir(dir->path()).mkpath("mod"));
    QVERIFY(QDir(dir->path()).mkpath("game"));
    // The two folders cover each case: trike differs in fields and tail, tank10 is alike in both,
    // tank2 is only in the game and quad only in the mod.
    unit("game/trike.wsa", withWord(fixture(), 22, 250));
    unit("mod/trike.wsa", withWord(withWord(fixture(), 22, 300), 62, 1) + "!");
    unit("game/tank10.wsa");
    unit("mod/tank10.wsa");
    unit("game/tank2.wsa");
    unit("mod/quad.wsa");
    Result result = run({"diff", "mod", "game"});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 1);
    // The first folder is on the left, and the difference is reckoned from the right: 300 against
    // 250 is 50 more, which is 20 % of 250. An entry from a list gets no such figure. tank10 is
    // not mentioned, and bytes outside the fields are only counted, where a diff of two files
    // lists them.
    QCOMPARE(result.out,
             QStringLiteral("Left of each \"|\": \"mod\"; right: \"game\".\n"
                            "quad.wsa: only in \"mod\"\n"
                            "tank2.wsa: only in \"game\"\n"
                            "trike.wsa: Cost: 300 | 250 (+50, +20 %)\n"
                            "trike.wsa: Movement Type: Tracked | Wheeled\n"
                            "trike.wsa: 1 other byte differs: 0 in the record, 1 in the tail.\n"));

    // With the two single units gone and trike made equal, only matching pairs remain. The output
    // must then be empty, without even the line that explains the sides.
    QVERIFY(QFile::remove(dir->filePath("mod/quad.wsa")));
    QVERIFY(QFile::remove(dir->filePath("game/tank2.wsa")));
    unit("mod/trike.wsa", withWord(fixture(), 22, 250));
    result = run({"diff", "mod", "game"});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.out, QString());

    // A unit that cannot be read is said, and nothing is left out quietly.
    unit("mod/tank10.wsa", "short");
    result = run({"diff", "mod", "game"});
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains("tank10.wsa"), qPrintable(result.err));
    QVERIFY2(result.err.endsWith("zarn-unit: 1 unit could not be compared.\n"),
             qPrintable(result.err));

    // A unit named in another case in the game's folder is its reference, as in the table.
    unit("mod/tank10.wsa");
    QVERIFY(QFile::rename(dir->filePath("game/trike.wsa"), dir->filePath("game/TRIKE.WSA")));
    unit("mod/trike.wsa", withWord(fixture(), 22, 300));
    result = run({"diff", "mod", "game"});
    // Were the names matched by exact case, there would be two lines saying that a unit is only on
    // one side. The pair is reported under the name it has in the left folder.
    QCOMPARE(result.out,
             QStringLiteral("Left of each \"|\": \"mod\"; right: \"game\".\n"
                            "trike.wsa: Cost: 300 | 250 (+50, +20 %)\n"));
}

// The test program needs no display either. It makes a QCoreApplication, which is enough for
// QProcess to start the command and wait for it.
QTEST_GUILESS_MAIN(TestZarnUnit)
#include "tst_zarnunit.moc"
