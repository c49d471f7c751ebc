// The committed pictures and the sample unit file must be exactly what our generator draws, so that
// every picture in the project is reproducible from our own code.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Each test makes its files in one temporary folder and compares them byte for byte with the
// committed ones. The pictures are made once, in initTestCase(); the sample and the army are made
// by the tests that need them, so any test can be run alone.
class TestGeneratedAssets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void committedFileMatchesGenerator_data();
    void committedFileMatchesGenerator();
    void sampleMatchesGenerator();
    void armyMatchesGenerator_data();
    void armyMatchesGenerator();

private:
    // Shared by all the tests, and deleted with its contents when the test object is destroyed.
    QTemporaryDir generated;
};

// A file that can't be opened reads as the nine bytes "<missing>", so a lost committed file is
// reported as 9 bytes long instead of needing an error path of its own.
static QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Empty when the committed file is what the program makes; otherwise one line that says which
// file differs, where, and how to restore or remake it.
static QString difference(const QString &committed,
                          const QString &made,
                          const QString &shownName,
                          const QString &remake)
{
    const QByteArray expected = readAll(made);
    const QByteArray actual = readAll(committed);
    if (actual == expected)
        return QString();
    qsizetype at = 0;
    // Stops at the end of the shorter file, so if 100 committed bytes match the start of 120 made
    // ones, the difference is reported at byte 100, counted from zero.
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return QStringLiteral("%1 is not what the program makes (%2 bytes, %3 expected; first "
                          "difference at byte %4). Restore it with \"git checkout -- %1\", or, "
                          "if the change is meant, remake it with \"%5\".")
        .arg(shownName)
        .arg(actual.size())
        .arg(expected.size())
        .arg(at)
        .arg(remake);
}

// Qt Test runs this once before the other tests and skips them if it fails, so no picture is
// compared with a half-made set.
void TestGeneratedAssets::initTestCase()
{
    QVERIFY(generated.isValid());
    QProcess makeicons;
    makeicons.start(MAKEICONS, {generated.path()});
    QVERIFY(makeicons.waitForFinished());
    QCOMPARE(makeicons.exitCode(), 0);
}

void TestGeneratedAssets::committedFileMatchesGenerator_data()
{
    // The name is a path relative to both the resources folder and the generated one, so one
    // column finds both files.
    QTest::addColumn<QString>("name");
    for (int n = 1; n <= 48; ++n) {
        const QString name = QStringLiteral("BITMAP_%1.bmp").arg(n);
        QTest::newRow(qPrintable(name)) << name;
    }
    QTest::newRow("ico") << "ZarnUnitEditor.ico";
    QTest::newRow("png") << "ZarnUnitEditor.png";
    // Both %1 marks take the same size, so 16 gives "hicolor/16x16/". Eight sizes with three
    // pictures each add 24 rows to the 50 above.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("hicolor/%1x%1/").arg(size);
        for (const char *name : {"apps/net.zarn.uniteditor.png",
                                 "apps/net.zarn.unittable.png",
                                 "mimetypes/application-x-zarn-unit.png"}) {
            QTest::newRow(qPrintable(folder + name)) << folder + name;
        }
    }
}

void TestGeneratedAssets::committedFileMatchesGenerator()
{
    QFETCH(QString, name);
    const QString problem = difference(QDir(RESOURCES_DIR).filePath(name),
                                       generated.filePath(name),
                                       "resources/" + name,
                                       "build/tools/makeicons resources");
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestGeneratedAssets::sampleMatchesGenerator()
{
    const QString sample = generated.filePath("sample.wsa");
    // execute() waits for the program and returns its exit code, or a negative number if it can't
    // start or crashes, so comparing with 0 catches all three failures.
    QCOMPARE(QProcess::execute(MAKESAMPLE, {sample}), 0);
    const QString problem = difference(
        SAMPLE_FILE, sample, "examples/sample.wsa", "build/tools/makesample examples/sample.wsa");
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestGeneratedAssets::armyMatchesGenerator_data()
{
    QTest::addColumn<QString>("name");
    // These eight names must agree with the file count checked in armyMatchesGenerator(); a new
    // unit needs a row here and a higher count there.
    for (const char *name : {"harvester.wsa",
                             "infantry.wsa",
                             "launcher.wsa",
                             "quad.wsa",
                             "raider-trike.wsa",
                             "siege-tank.wsa",
                             "tank.wsa",
                             "trike.wsa"})
        QTest::newRow(name) << name;
}

void TestGeneratedAssets::armyMatchesGenerator()
{
    QFETCH(QString, name);
    const QString army = generated.filePath("army");
    // Runs once per row, but one run of the program makes the whole army. The first row to get
    // here creates the folder and later rows reuse it, whichever row is run first.
    if (!QFileInfo::exists(army))
        QCOMPARE(QProcess::execute(MAKESAMPLE, {"--army", army}), 0);
    const QString problem = difference(QFileInfo(SAMPLE_FILE).dir().filePath("army/" + name),
                                       army + '/' + name,
                                       "examples/army/" + name,
                                       "build/tools/makesample --army examples/army");
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Nothing else is made there.
    QCOMPARE(QDir(army).entryList(QDir::Files).size(), 8);
}

QTEST_GUILESS_MAIN(TestGeneratedAssets)
#include "tst_generatedassets.moc"
