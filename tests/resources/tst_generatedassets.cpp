// The committed pictures and the sample unit file must be exactly what our generator draws, so that
// every picture in the project is reproducible from our own code.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestGeneratedAssets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void committedFileMatchesGenerator_data();
    void committedFileMatchesGenerator();
    void sampleMatchesGenerator();

private:
    QTemporaryDir generated;
};

static QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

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
    QTest::addColumn<QString>("name");
    for (int n = 1; n <= 48; ++n) {
        const QString name = QStringLiteral("BITMAP_%1.bmp").arg(n);
        QTest::newRow(qPrintable(name)) << name;
    }
    QTest::newRow("ico") << "ZarnUnitEditor.ico";
    QTest::newRow("png") << "ZarnUnitEditor.png";
}

void TestGeneratedAssets::committedFileMatchesGenerator()
{
    QFETCH(QString, name);
    QCOMPARE(readAll(QDir(RESOURCES_DIR).filePath(name)), readAll(generated.filePath(name)));
}

void TestGeneratedAssets::sampleMatchesGenerator()
{
    const QString sample = generated.filePath("sample.wsa");
    QCOMPARE(QProcess::execute(MAKESAMPLE, {sample}), 0);
    QCOMPARE(readAll(SAMPLE_FILE), readAll(sample));
}

QTEST_GUILESS_MAIN(TestGeneratedAssets)
#include "tst_generatedassets.moc"
