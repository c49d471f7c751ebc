// The editor's command line, read before any application object exists.

#include "shell/ProgramArguments.h"

#include <QTest>

// Feeds argument lists to ParseEditorArguments() and checks the action, the file and the start of
// the text it returns. No process is started and nothing is printed.
class TestProgramArguments : public QObject
{
    Q_OBJECT

private slots:
    void readsTheCommandLine_data();
    void readsTheCommandLine();
};

void TestProgramArguments::readsTheCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("file"); // for Run
    QTest::addColumn<QString>("text"); // begins what is printed, for the others

    using A = EditorArguments::Action;
    QTest::newRow("nothing") << QStringList{} << int(A::Run) << ""
                             << "";
    QTest::newRow("a file") << QStringList{"units/trike.wsa"} << int(A::Run) << "units/trike.wsa"
                            << "";
    // The URL must come back as a local path with its escapes decoded: %20 becomes a space.
    QTest::newRow("a file:// URL") << QStringList{"file:///tmp/my%20units/trike.wsa"} << int(A::Run)
                                   << "/tmp/my units/trike.wsa"
                                   << "";
    // "-platform" takes a value and "-reverse" takes none, so "offscreen" must not be counted as a
    // file, while "a.wsa" must be.
    QTest::newRow("Qt's own options pass")
        << QStringList{"-platform", "offscreen", "-reverse", "a.wsa"} << int(A::Run) << "a.wsa"
        << "";
    QTest::newRow("--help") << QStringList{"--help"} << int(A::PrintHelp) << ""
                            << "Usage: ZarnUnitEditor [FILE]\n";
    QTest::newRow("--version") << QStringList{"-v"} << int(A::PrintVersion) << ""
                               << "";
    QTest::newRow("two files") << QStringList{"a.wsa", "b.wsa"} << int(A::Usage) << ""
                               << "Open one unit file at a time; 2 were given.\nUsage: ";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << int(A::Usage) << ""
                                    << "Unknown option 'bogus'.\nUsage: ";
}

void TestProgramArguments::readsTheCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, file);
    QFETCH(QString, text);
    // The program name goes first, as in argv, so the row's own arguments start at index 1.
    const EditorArguments asked = ParseEditorArguments(QStringList{"ZarnUnitEditor"} + arguments);
    QCOMPARE(int(asked.action), action);
    // Compared in every row, so help, version and usage results must leave the file empty.
    QCOMPARE(asked.unitFile, file);
    // Only the beginning is compared, so the usage text can grow. An empty expectation accepts any
    // text, as in the "--version" row.
    QVERIFY2(text.isEmpty() || asked.text.startsWith(text), qPrintable(asked.text));
}

QTEST_GUILESS_MAIN(TestProgramArguments)
#include "tst_programarguments.moc"
