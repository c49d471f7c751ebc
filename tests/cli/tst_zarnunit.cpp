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
    int status = -1;
    QString out;
    QString err;
};

// A record of distinct bytes (0x30 + offset) whose lists, movement, prerequisites and icon hold
// known values, then a tail.
QByteArray fixture()
{
    QByteArray bytes(92, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(0x30 + i);
    bytes[74] = 0x00, bytes[75] = 0x03; // "Guard"
    bytes[88] = 0x00, bytes[89] = 30;   // no projectile entry: value 30
    bytes[62] = 0x00, bytes[63] = 0x03; // "Wheeled"
    bytes[29] = char(0xFC);             // Outpost, and bits that carry no flag
    bytes[30] = 0x02;                   // Windtrap
    bytes[31] = 0x09;                   // Concrete, Light Factory
    bytes[20] = 0x00, bytes[21] = 84;   // picture 21
    return bytes + "TAIL";
}

const char FixtureRow[] = "17991,33925,16449,33411,16963,29299,32897,18505,81,24673,29813,"
                          "Guard,30,Wheeled,Concrete;Light Factory;Windtrap;Outpost,21";
const char Header[] = "file,Cost,Attack,Health points,Range of shooting,Review Radius,Speed,"
                      "Speed of shooting,Build Time,Upgardes Needed,Threat level for AI,"
                      "Turn speed,Default AI command,Projectile Type,Movement Type,"
                      "Prerequisites,Icon\r\n";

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
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace

class TestZarnUnit : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void usageAndHelp_data();
    void usageAndHelp();
    void showPrintsTheFields();
    void showAsJson();
    void exportWritesOneRowAFile();
    void exportThenImportRewritesNothing();
    void importChangesExactlyTheCellsChanged_data();
    void importChangesExactlyTheCellsChanged();
    void importRefusesBadInputAndWritesNothing_data();
    void importRefusesBadInputAndWritesNothing();
    void importDryRunWritesNothing();
    void setChangesTheNamedFields_data();
    void setChangesTheNamedFields();
    void setWritesNothingWhenOneFileFails();
    void setWritesEveryFileItChanges();
    void aFileChangedSinceItWasReadIsNotWrittenOver();
    void diffNamesFieldsAndOtherBytes();

private:
    Result run(const QStringList &arguments);
    QString unit(const QString &name, const QByteArray &bytes = fixture());
    QString csv(const QByteArray &text);

    std::unique_ptr<QTemporaryDir> dir;
};

void TestZarnUnit::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

Result TestZarnUnit::run(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir->path());
    process.start(ZARN_UNIT, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(),
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString TestZarnUnit::unit(const QString &name, const QByteArray &bytes)
{
    writeFile(dir->filePath(name), bytes);
    return name;
}

QString TestZarnUnit::csv(const QByteArray &text)
{
    writeFile(dir->filePath("units.csv"), text);
    return QStringLiteral("units.csv");
}

void TestZarnUnit::usageAndHelp_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: zarn-unit COMMAND"
                            << "";
    QTest::newRow("help") << QStringList{"help"} << 0 << "  import IN.csv [--dry-run]"
                          << "";
    QTest::newRow("help set") << QStringList{"help", "set"} << 0
                              << "Usage: zarn-unit set FILE... FIELD=VALUE..."
                              << "";
    QTest::newRow("diff --help") << QStringList{"diff", "--help"} << 0
                                 << "Usage: zarn-unit diff A B"
                                 << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "zarn-unit 1.0.0\n"
                               << "";
    QTest::newRow("nothing") << QStringList{} << 2 << ""
                             << "Usage: zarn-unit COMMAND";
    QTest::newRow("unknown command") << QStringList{"frob"} << 2 << ""
                                     << "zarn-unit: There is no command \"frob\".\n";
    QTest::newRow("unknown option") << QStringList{"show", "--bogus", "a.wsa"} << 2 << ""
                                    << "zarn-unit: show: Unknown option 'bogus'.\n";
    QTest::newRow("help for no command") << QStringList{"help", "frob"} << 2 << ""
                                         << "There is no command \"frob\".";
    QTest::newRow("missing arguments") << QStringList{"diff", "a.wsa"} << 2 << ""
                                       << "zarn-unit: diff takes A B.\n";
    QTest::newRow("set without a field") << QStringList{"set", "a.wsa"} << 2 << ""
                                         << "set needs at least one FILE and one FIELD=VALUE.";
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
    QByteArray other = withWord(fixture(), 20, 107); // an icon code that names no picture
    other = withWord(other, 74, 14);                 // past the command list
    const Result result = run({"show", unit("a.wsa"), unit("b.wsa", other)});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.err, QString());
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
    b.replace("a.wsa", "b.wsa")
        .replace("Guard", "value 14")
        .replace("picture 21 (code 84)", "none (code 107)");
    QCOMPARE(result.out, a + "\n" + b);
}

void TestZarnUnit::showAsJson()
{
    const Result result = run({"show", "--json", unit("a.wsa")});
    QCOMPARE(result.status, 0);
    const QJsonArray all = QJsonDocument::fromJson(result.out.toUtf8()).array();
    QCOMPARE(all.size(), 1);
    const QJsonObject a = all[0].toObject();
    QCOMPARE(a["file"].toString(), QStringLiteral("a.wsa"));
    QCOMPARE(a["Cost"].toInt(), 17991);
    QCOMPARE(a["Upgardes Needed"].toInt(), 81);
    QCOMPARE(a["Default AI command"].toString(), QStringLiteral("Guard"));
    QCOMPARE(a["Projectile Type"].toString(), QStringLiteral("value 30"));
    QCOMPARE(a["Prerequisites"].toArray().size(), 4);
    QCOMPARE(a["Prerequisites"].toArray()[3].toString(), QStringLiteral("Outpost"));
    QCOMPARE(a["Icon"].toObject()["picture"].toInt(), 21);
    QCOMPARE(a["Icon"].toObject()["code"].toInt(), 84);
}

void TestZarnUnit::exportWritesOneRowAFile()
{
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
    QFile::setPermissions(dir->filePath("b.wsa"), QFileDevice::ReadOwner); // no write is tried

    const Result result = run({"import", "all.csv"});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.err, QString());
    QCOMPARE(readFile(dir->filePath("a.wsa")), fixture());
    QCOMPARE(readFile(dir->filePath("b.wsa")), b);
    QCOMPARE(modifiedNs(dir->filePath("b.wsa")), before);
}

void TestZarnUnit::importChangesExactlyTheCellsChanged_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("cells");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray f = fixture();
    QTest::newRow("Cost") << QByteArray("file,Cost") << QByteArray("310") << withWord(f, 22, 310);
    QTest::newRow("Upgardes Needed, a byte")
        << QByteArray("file,Upgardes Needed") << QByteArray("254") << [&] {
               QByteArray e = f;
               e[33] = char(254);
               return e;
           }();
    QTest::newRow("command by name")
        << QByteArray("file,Default AI command") << QByteArray("Ambush") << withWord(f, 74, 8);
    QTest::newRow("command None") << QByteArray("file,Default AI command") << QByteArray("None")
                                  << withWord(f, 74, 0xFFFF);
    QTest::newRow("projectile by number")
        << QByteArray("file,Projectile Type") << QByteArray("500") << withWord(f, 88, 500);
    QTest::newRow("projectile by name")
        << QByteArray("file,Projectile Type") << QByteArray("'Thopter") << withWord(f, 88, 1);
    QTest::newRow("movement") << QByteArray("file,Movement Type") << QByteArray("Slither")
                              << withWord(f, 62, 5);
    QTest::newRow("prerequisites, quoted with a comma-free list")
        << QByteArray("file,Prerequisites") << QByteArray("\"Barracks;Spice silo\"") << [&] {
               QByteArray e = f;
               e[29] = char(0xFA), e[30] = 0x04, e[31] = 0x00;
               return e;
           }();
    QTest::newRow("no prerequisites") << QByteArray("file,Prerequisites") << QByteArray("") << [&] {
        QByteArray e = f;
        e[29] = char(0xF8), e[30] = 0, e[31] = 0;
        return e;
    }();
    QTest::newRow("icon picture 43")
        << QByteArray("file,Icon") << QByteArray("43") << withWord(f, 20, 106);
    QTest::newRow("icon picture 44 is the placeholder")
        << QByteArray("file,Icon") << QByteArray("44") << withWord(f, 20, 64);
    QTest::newRow("icon code") << QByteArray("file,Icon") << QByteArray("code 4660")
                               << withWord(f, 20, 0x1234);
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
    const Result result = run({"import", csv(header + "\n\"a.wsa\"," + cells + "\n")});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);
    QCOMPARE(readFile(dir->filePath("a.wsa")), expected);
}

void TestZarnUnit::importRefusesBadInputAndWritesNothing_data()
{
    QTest::addColumn<QByteArray>("text"); // the rows after a good first row for a.wsa
    QTest::addColumn<QString>("message");

    QTest::newRow("bad number") << QByteArray("b.wsa,x,Guard\n")
                                << "units.csv line 3: \"Cost\" must be a whole number from 0 to "
                                   "65535, not \"x\".";
    QTest::newRow("out of range") << QByteArray("b.wsa,65536,Guard\n")
                                  << "units.csv line 3: \"Cost\" must be a whole number from 0 "
                                     "to 65535, not \"65536\".";
    QTest::newRow("entry in another case") << QByteArray("b.wsa,1,guard\n")
                                           << "units.csv line 3: \"Default AI command\" cannot "
                                              "be \"guard\"; it takes an entry as the list "
                                              "spells it (None, Attack,";
    QTest::newRow("quoted cell spanning lines")
        << QByteArray("\"b\n.wsa\",1,Guard\n") << "units.csv line 3: Cannot open \"b\n.wsa\"";
    QTest::newRow("missing file") << QByteArray("gone.wsa,1,Guard\n")
                                  << "units.csv line 3: Cannot open \"gone.wsa\": No such file "
                                     "or directory.";
    QTest::newRow("short file") << QByteArray("short.wsa,1,Guard\n")
                                << "units.csv line 3: Cannot open \"short.wsa\": The file is 91 "
                                   "bytes long";
    QTest::newRow("read-only file") << QByteArray("readonly.wsa,1,Guard\n")
                                    << "units.csv line 3: Cannot write \"readonly.wsa\": The "
                                       "file is read-only.";
    QTest::newRow("too few cells") << QByteArray("b.wsa,1\n")
                                   << "units.csv line 3: the row has 2 cells, but line 1 names 3 "
                                      "columns.";
    QTest::newRow("a file twice") << QByteArray("./a.wsa,1,Guard\n")
                                  << "units.csv line 3: \"./a.wsa\" already has a row, on line 2.";
    QTest::newRow("quote not closed")
        << QByteArray("b.wsa,1,\"Guard\n") << "units.csv line 3: a quoted cell is not closed.";
    QTest::newRow("text after a quote") << QByteArray("b.wsa,\"1\"2,Guard\n")
                                        << "units.csv line 3: a closing quote is followed by "
                                           "more than a comma.";
}

void TestZarnUnit::importRefusesBadInputAndWritesNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    unit("a.wsa");
    unit("b.wsa");
    unit("short.wsa", fixture().left(91));
    unit("readonly.wsa");
    QFile::setPermissions(dir->filePath("readonly.wsa"), QFileDevice::ReadOwner);

    const Result result
        = run({"import", csv("file,Cost,Default AI command\r\na.wsa,1,Move\r\n" + text)});
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.startsWith("zarn-unit: " + message), qPrintable(result.err));
    QCOMPARE(result.out, QString());
    for (const char *name : {"a.wsa", "b.wsa", "readonly.wsa"})
        QCOMPARE(readFile(dir->filePath(name)), fixture());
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
    QTest::newRow("movement and command")
        << QStringList{"Movement Type=Tracked", "Default AI command=Guard"} << withWord(f, 62, 1);
    QTest::newRow("icon 21") << QStringList{"Icon=21"} << f;
    QTest::newRow("icon 22") << QStringList{"Icon=22"} << withWord(f, 20, 85);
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
    Result result = run({"set", "a.wsa", "readonly.wsa", "Cost=1"});
    QCOMPARE(result.status, 1);
    QCOMPARE(result.err,
             QStringLiteral("zarn-unit: Cannot write \"readonly.wsa\": The file is read-only.\n"));
    QCOMPARE(readFile(dir->filePath("a.wsa")), fixture());

    result = run({"set", "a.wsa", "Cost=1", "Prerequisites+=Palce"});
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.startsWith("zarn-unit: a.wsa: \"Prerequisites\" has no structure named "
                                   "\"Palce\"; the names are Concrete, Concrete4,"),
             qPrintable(result.err));
    QCOMPARE(readFile(dir->filePath("a.wsa")), fixture());

    result = run({"set", "a.wsa", "Colour=red"});
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.startsWith("zarn-unit: \"Colour\" names no field; the fields are Cost,"),
             qPrintable(result.err));
}

void TestZarnUnit::setWritesEveryFileItChanges()
{
    const QStringList files{unit("a.wsa"), unit("b.wsa"), unit("c.wsa")};
    const Result result = run(QStringList{"set"} + files + QStringList{"Cost=300"});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);
    for (const QString &file : files)
        QCOMPARE(readFile(dir->filePath(file)), withWord(fixture(), 22, 300));
}

void TestZarnUnit::aFileChangedSinceItWasReadIsNotWrittenOver()
{
    // One file under two names: once the first name is written, the second is no longer the
    // file that was read, and its write would undo the first.
    unit("a.wsa");
    QCOMPARE(::link(QFile::encodeName(dir->filePath("a.wsa")).constData(),
                    QFile::encodeName(dir->filePath("link.wsa")).constData()),
             0);
    const Result result = run({"set", "a.wsa", "link.wsa", "Cost=300"});
    QCOMPARE(result.status, 1);
    QCOMPARE(result.err,
             QStringLiteral("zarn-unit: Cannot write \"link.wsa\": The file changed on disk since "
                            "it was read. 1 of 2 changed files were written before it.\n"));
    QCOMPARE(readFile(dir->filePath("a.wsa")), withWord(fixture(), 22, 300));
}

void TestZarnUnit::diffNamesFieldsAndOtherBytes()
{
    unit("a.wsa");
    QCOMPARE(run({"diff", "a.wsa", unit("same.wsa")}).status, 0);

    QByteArray b = withWord(fixture(), 22, 300);
    b[5] = 0;                           // an opaque byte
    b[28] = 0;                          // read with the flags, but no flag
    b[29] = char(uchar(b[29]) & ~0x80); // a bit of byte 29 that carries no flag
    b[30] = 0;                          // Windtrap gone
    b += "MORE";                        // a longer tail
    const Result result = run({"diff", "a.wsa", unit("b.wsa", b)});
    QCOMPARE(result.status, 1);
    QCOMPARE(result.out,
             QStringLiteral("Cost: 17991 | 300\n"
                            "Prerequisites: Concrete, Light Factory, Windtrap, Outpost | "
                            "Concrete, Light Factory, Outpost\n"
                            "7 other bytes differ, at offsets 5, 28, 29, 96, 97, 98, 99\n"));
}

QTEST_GUILESS_MAIN(TestZarnUnit)
#include "tst_zarnunit.moc"
