// A staged copy's name, as a save makes it and as zarn-unit and the window read it back to name
// or remove what a cut-off save left.

#include "record/StagedCopy.h"

#include <QDir>
#include <QTest>

// The two directions are tested apart: StagedCopyPath takes a path with its folder,
// ParseStagedCopyName a bare file name, so the folder is no part of what is read back.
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
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("copy");
    // The copy stays in the unit file's folder, with a dot before the file's name and the mark and
    // suffix after it: units/trike.wsa with ab12cd becomes units/.trike.wsa.zarn-save-ab12cd.
    QTest::newRow("in a folder") << "units/trike.wsa" << true
                                 << "units/.trike.wsa.zarn-save-ab12cd";
    // A path without a folder gets an explicit "./" in front.
    QTest::newRow("here") << "trike.wsa" << true << "./.trike.wsa.zarn-save-ab12cd";
    QTest::newRow("absolute") << "/games/units/TRIKE.WSA" << true
                              << "/games/units/.TRIKE.WSA.zarn-save-ab12cd";
    // The state alone picks the mark: zarn-save for a complete copy, zarn-partial for an
    // unfinished one.
    QTest::newRow("unfinished") << "units/trike.wsa" << false
                                << "units/.trike.wsa.zarn-partial-ab12cd";
}

void TestStagedCopy::aCopyIsNamedBesideItsUnitFile()
{
    QFETCH(QString, unitFile);
    QFETCH(bool, complete);
    QFETCH(QString, copy);
    QCOMPARE(
        StagedCopyPath(unitFile, "ab12cd", complete ? CopyState::Complete : CopyState::Partial),
        copy);
}

void TestStagedCopy::aCopysNameGivesBackItsUnitFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unitFile"); // empty: not a staged copy's name
    QTest::addColumn<bool>("complete");
    QTest::newRow("a copy") << ".trike.wsa.zarn-save-ab12cd"
                            << "trike.wsa" << true;
    QTest::newRow("an unfinished copy") << ".trike.wsa.zarn-partial-ab12cd"
                                        << "trike.wsa" << false;
    QTest::newRow("a name with dots") << ".a.b.wsa.zarn-save-000000"
                                      << "a.b.wsa" << true;
    // The last mark is the one that counts. The earlier zarn-save inside the unit's own name stays
    // part of that name, and the state comes from zarn-partial.
    QTest::newRow("a unit named like a mark") << ".x.zarn-save-.wsa.zarn-partial-000000"
                                              << "x.zarn-save-.wsa" << false;
    QTest::newRow("a unit file") << "trike.wsa"
                                 << "" << false;
    // The suffix is exactly six characters, so five and seven are both refused.
    QTest::newRow("five letters") << ".trike.wsa.zarn-save-ab12c"
                                  << "" << false;
    QTest::newRow("seven letters") << ".trike.wsa.zarn-save-ab12cde"
                                   << "" << false;
    QTest::newRow("not hidden") << "trike.wsa.zarn-save-ab12cd"
                                << "" << false;
    // Between the leading dot and the mark nothing remains, so there is no unit to name.
    QTest::newRow("no unit name") << "..zarn-save-ab12cd"
                                  << "" << false;
    QTest::newRow("another mark") << ".trike.wsa.zarn-keep-ab12cd"
                                  << "" << false;
}

void TestStagedCopy::aCopysNameGivesBackItsUnitFile()
{
    QFETCH(QString, name);
    QFETCH(QString, unitFile);
    QFETCH(bool, complete);
    const StagedCopyName parsed = ParseStagedCopyName(name);
    QCOMPARE(parsed.unitFileName, unitFile);
    // The state is compared just for names that parse; for the others the complete column is a
    // filler.
    if (!unitFile.isEmpty()) {
        QCOMPARE(parsed.state == CopyState::Complete, complete);
        // The listing's pattern takes every name that is read back as a copy's.
        QVERIFY(QDir::match(StagedCopyPattern(), name));
    }
}

QTEST_GUILESS_MAIN(TestStagedCopy)
#include "tst_stagedcopy.moc"
