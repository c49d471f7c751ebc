// zarn-unit's commands in-process: each returns what it has to say and its status, and
// prints nothing; the dispatch and the help come from one table.

#include "cli/Commands.h"
#include "cli/ZarnUnit.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

// A record of zeros with Cost 300 (0x012C at offset 22) and Light Factory (byte 31, bit 3).
QByteArray fixture()
{
    QByteArray bytes(92, '\0');
    bytes[22] = 0x01;
    bytes[23] = 0x2C;
    bytes[31] = 0x08;
    return bytes + "tail";
}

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
    StdoutCapture()
    {
        std::fflush(stdout);
        saved = ::dup(STDOUT_FILENO);
        file = std::tmpfile();
        ::dup2(::fileno(file), STDOUT_FILENO);
    }
    QByteArray finish()
    {
        std::fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        std::rewind(file);
        QByteArray bytes;
        char buffer[4096];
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

class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commandsReturnWhatTheySay_data();
    void commandsReturnWhatTheySay();
    void setAndImportWriteTheRecordAndSayWhat();
    void helpComesFromTheTable();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString before;
};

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
    writeFile("b.wsa", other + "more");
}

void TestCommands::cleanup()
{
    QVERIFY(QDir::setCurrent(before));
    dir.reset();
}

void TestCommands::commandsReturnWhatTheySay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QStringList>("messages");

    const QStringList none;
    QTest::newRow("show") << QStringList{"show", "a.wsa"} << 0 << QByteArray(FixtureShown) << none;
    QTest::newRow("diff") << QStringList{"diff", "a.wsa", "b.wsa"} << 1
                          << QByteArray("Attack: 0 | 25\n"
                                        "5 other bytes differ, at offsets 40, 96, 97, 98, 99\n")
                          << none;
    QTest::newRow("diff of a file with itself")
        << QStringList{"diff", "a.wsa", "a.wsa"} << 0 << QByteArray() << none;
    QTest::newRow("export, first cells")
        << QStringList{"export", "a.wsa"} << 0 << QByteArray("file,Cost,Attack,") << none;
    QTest::newRow("missing file") << QStringList{"show", "a.wsa", "gone.wsa"} << 1 << QByteArray()
                                  << QStringList{
                                         "Cannot open \"gone.wsa\": No such file or directory."};
    QTest::newRow("no such command")
        << QStringList{"shwo"} << 2 << QByteArray() << QStringList{"There is no command \"shwo\"."};
    QTest::newRow("diff of one file")
        << QStringList{"diff", "a.wsa"} << 2 << QByteArray() << QStringList{"diff takes A B."};
    QTest::newRow("set with no assignment")
        << QStringList{"set", "a.wsa"} << 2 << QByteArray()
        << QStringList{"set needs at least one FILE and one FIELD=VALUE."};
    QTest::newRow("bad value") << QStringList{"set", "a.wsa", "Cost=70000"} << 1 << QByteArray()
                               << QStringList{"a.wsa: \"Cost\" must be a whole number from 0 to "
                                              "65535, not \"70000\"."};
}

void TestCommands::commandsReturnWhatTheySay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QStringList, messages);

    StdoutCapture capture;
    const CommandResult result = RunZarnUnit(QStringList{"zarn-unit"} + arguments);
    QCOMPARE(capture.finish(), QByteArray()); // a command prints nothing itself
    QCOMPARE(result.status, status);
    if (arguments.first() == "export")
        QVERIFY2(result.out.startsWith(out), result.out.constData());
    else
        QCOMPARE(result.out, out);
    QCOMPARE(result.messages, messages);
    QCOMPARE(readFile("a.wsa"), fixture());
}

void TestCommands::setAndImportWriteTheRecordAndSayWhat()
{
    CommandResult result = SetCommand({"a.wsa", "Cost=330", "Prerequisites+=Palace"});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.out,
             QByteArray("a.wsa: Cost: 300 -> 330\n"
                        "a.wsa: Prerequisites: Light Factory -> Palace;Light Factory\n"));
    QByteArray expected = fixture();
    expected[23] = 0x4A; // 330 = 0x014A
    expected[31] = 0x0C; // Palace is bit 2
    QCOMPARE(readFile("a.wsa"), expected);

    writeFile("units.csv", "file,Attack\na.wsa,7\nb.wsa,25\n");
    result = ImportCommand("units.csv", true);
    QCOMPARE(result.status, 0);
    QCOMPARE(result.out,
             QByteArray("a.wsa: Attack: 0 -> 7\n"
                        "Dry run: 1 of 2 files would be written; nothing was.\n"));
    QCOMPARE(readFile("a.wsa"), expected);
    result = ImportCommand("units.csv", false);
    QCOMPARE(result.status, 0);
    expected[85] = 7;
    QCOMPARE(readFile("a.wsa"), expected);
}

void TestCommands::helpComesFromTheTable()
{
    const CommandResult overview = RunZarnUnit({"zarn-unit", "help"});
    QCOMPARE(overview.status, 0);
    for (const char *line : {"  show [--json] FILE...\n",
                             "  export FILE... [-o OUT.csv]\n",
                             "  import IN.csv [--dry-run]\n",
                             "  set FILE... FIELD=VALUE...\n",
                             "  diff A B\n",
                             "  help [COMMAND]\n"}) {
        QVERIFY2(overview.out.contains(line), line);
    }
    const CommandResult show = RunZarnUnit({"zarn-unit", "help", "show"});
    QVERIFY2(show.out.startsWith("Usage: zarn-unit show [--json] FILE...\n"), show.out.constData());
    QCOMPARE(RunZarnUnit({"zarn-unit", "show", "--help"}).out, show.out);
    const CommandResult bare = RunZarnUnit({"zarn-unit"});
    QCOMPARE(bare.status, 2);
    QCOMPARE(bare.err, overview.out);
}

QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
