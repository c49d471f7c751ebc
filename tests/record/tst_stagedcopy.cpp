// A staged copy's name, as a save makes it and as zarn-unit reads it back to name what a cut-off
// save left.

#include "record/StagedCopy.h"

#include <QDir>
#include <QTest>

class TestStagedCopy : public QObject
{
    Q_OBJECT

private slots:
    void aCopyIsNamedBesideItsUnitFile_data();
    void aCopyIsNamedBesideItsUnitFile();
    void aCopysNameGivesBackItsUnitFile_data();
    void aCopysNameGivesBackItsUnitFile();
};

void TestStagedCopy::aCopyIsNamedBesideItsUnitFile_data()
{
    QTest::addColumn<QString>("unitFile");
    QTest::addColumn<QString>("copy");
    QTest::newRow("in a folder") << "units/trike.wsa"
                                 << "units/.trike.wsa.zarn-save-ab12cd";
    QTest::newRow("here") << "trike.wsa"
                          << "./.trike.wsa.zarn-save-ab12cd";
    QTest::newRow("absolute") << "/games/units/TRIKE.WSA"
                              << "/games/units/.TRIKE.WSA.zarn-save-ab12cd";
}

void TestStagedCopy::aCopyIsNamedBesideItsUnitFile()
{
    QFETCH(QString, unitFile);
    QFETCH(QString, copy);
    QCOMPARE(StagedCopyPath(unitFile, "ab12cd"), copy);
}

void TestStagedCopy::aCopysNameGivesBackItsUnitFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unitFile"); // empty: not a staged copy's name
    QTest::newRow("a copy") << ".trike.wsa.zarn-save-ab12cd"
                            << "trike.wsa";
    QTest::newRow("a name with dots") << ".a.b.wsa.zarn-save-000000"
                                      << "a.b.wsa";
    QTest::newRow("a unit file") << "trike.wsa"
                                 << "";
    QTest::newRow("five letters") << ".trike.wsa.zarn-save-ab12c"
                                  << "";
    QTest::newRow("seven letters") << ".trike.wsa.zarn-save-ab12cde"
                                   << "";
    QTest::newRow("not hidden") << "trike.wsa.zarn-save-ab12cd"
                                << "";
    QTest::newRow("no unit name") << "..zarn-save-ab12cd"
                                  << "";
    QTest::newRow("another mark") << ".trike.wsa.zarn-keep-ab12cd"
                                  << "";
}

void TestStagedCopy::aCopysNameGivesBackItsUnitFile()
{
    QFETCH(QString, name);
    QFETCH(QString, unitFile);
    QCOMPARE(UnitFileNameOfStagedCopy(name), unitFile);
    // The listing's pattern takes every name that is read back as a copy's, and only those.
    QCOMPARE(QDir::match(StagedCopyPattern(), name), !unitFile.isEmpty());
}

QTEST_GUILESS_MAIN(TestStagedCopy)
#include "tst_stagedcopy.moc"
