// Formulas over the number fields: precedence, captions with spaces, what a row cannot compute,
// each mistake at its place in the text as typed; and export --column, whose columns import
// passes over while it still refuses a misspelt field.

#include "batch/Formula.h"
#include "cli/ZarnUnit.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// The sample's values: Cost 300, Attack 25, Health points 120, Range of shooting 4, Speed 45.
UnitRecordBytes sampleRecord()
{
    const QByteArray bytes = readFile(QStringLiteral(SOURCE_DIR "/examples/sample.wsa"));
    UnitRecordBytes record{};
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = std::uint8_t(bytes[qsizetype(i)]);
    return record;
}

} // namespace

class TestFormula : public QObject
{
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void mistakes_data();
    void mistakes();
    void conditions_data();
    void conditions();
    void exportAddsColumnsThatImportPassesOver();
};

void TestFormula::values_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("shown"); // as a cell shows it; empty for none
    QTest::addColumn<QString>("problem");
    QTest::newRow("precedence") << "2 + 3 * 4"
                                << "14"
                                << "";
    QTest::newRow("parentheses") << "(2 + 3) * 4"
                                 << "20"
                                 << "";
    QTest::newRow("left to right") << "12 / 3 / 2"
                                   << "2"
                                   << "";
    QTest::newRow("unary minus") << "-2 * -3 - -1"
                                 << "7"
                                 << "";
    QTest::newRow("a caption in quotes") << "Cost / \"Health points\""
                                         << "2.5"
                                         << "";
    QTest::newRow("a caption with underscores") << "Attack * Range_of_shooting / Cost"
                                                << "0.33"
                                                << "";
    QTest::newRow("functions") << "max(Cost, Speed, 1) - min(Cost, Speed) + abs(-2) + sqrt(9)"
                               << "260"
                               << "";
    QTest::newRow("two decimals") << "Cost / 7"
                                  << "42.86"
                                  << "";
    QTest::newRow("division by zero") << "Cost / (Speed - 45)"
                                      << ""
                                      << "it divides by zero";
    QTest::newRow("a negative root") << "sqrt(Speed - Cost)"
                                     << ""
                                     << "it takes the square root of a negative number";
}

void TestFormula::values()
{
    QFETCH(QString, formula);
    QFETCH(QString, shown);
    QFETCH(QString, problem);
    const Formula parsed(formula);
    const Formula::Result result = parsed.evaluate(sampleRecord());
    QCOMPARE(result.value ? FormulaValueText(*result.value) : QString(), shown);
    QCOMPARE(result.problem, problem);
}

void TestFormula::mistakes_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<int>("position"); // from 0, in the text as typed
    QTest::addColumn<QString>("reason");
    QTest::newRow("a misspelt field")
        << "Cost / \"Helth points\"" << 7 << "no number field is called \"Helth points\"";
    QTest::newRow("a list field") << "2 * Movement_Type" << 4
                                  << "\"Movement Type\" is not a number field";
    QTest::newRow("another operator") << "Cost ^ 2" << 5 << "\"^\" is not part of a formula";
    QTest::newRow("a comparison in a value") << "Cost > 2" << 5 << "\">\" is not part of a formula";
    QTest::newRow("another function")
        << "sin(Cost)" << 0 << "\"sin\" is none of min, max, abs and sqrt";
    QTest::newRow("an operator missing") << "\"Health points\" 2" << 16
                                         << "a value cannot stand here: an operator is missing "
                                            "before it";
    QTest::newRow("a parenthesis too many") << "Cost)" << 4 << "a parenthesis cannot stand here";
    QTest::newRow("a cut-off formula") << "Cost +" << 6 << "the formula ends too soon";
    QTest::newRow("an unclosed quote") << "1 + \"Cost" << 4 << "the quoted caption is not closed";
    QTest::newRow("empty") << "  " << 0 << "the formula is empty";
}

void TestFormula::mistakes()
{
    QFETCH(QString, formula);
    QFETCH(int, position);
    QFETCH(QString, reason);
    try {
        const Formula parsed(formula);
        QFAIL("a formula with a mistake was read");
    } catch (const FormulaError &error) {
        QCOMPARE(error.reason, reason);
        QCOMPARE(int(error.position), position);
    }
}

void TestFormula::conditions_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<bool>("holds");
    QTest::newRow("and") << "Cost / \"Health points\" > 2 and Speed >= 20" << true;
    QTest::newRow("or") << "Cost < 100 or Speed = 45" << true;
    QTest::newRow("equality, not assignment") << "Cost = 301" << false;
    QTest::newRow("unequal") << "Cost != 300" << false;
    QTest::newRow("and before or") << "Cost = 1 and Speed = 1 or Attack = 25" << true;
}

void TestFormula::conditions()
{
    QFETCH(QString, condition);
    QFETCH(bool, holds);
    const Formula parsed(condition, Formula::Condition);
    const Formula::Result result = parsed.evaluate(sampleRecord());
    QVERIFY(result.value);
    QCOMPARE(*result.value != 0, holds);
    QVERIFY_THROWS_EXCEPTION(FormulaError, Formula(QStringLiteral("Cost + 1"), Formula::Condition));
}

void TestFormula::exportAddsColumnsThatImportPassesOver()
{
    QTemporaryDir dir;
    const QString unit = dir.filePath("trike.wsa");
    writeFile(unit, readFile(QStringLiteral(SOURCE_DIR "/examples/sample.wsa")));
    const CommandResult exported = RunZarnUnit({"zarn-unit",
                                                "export",
                                                "--column",
                                                "CpH=Cost / \"Health points\"",
                                                "--column",
                                                "Zero=Cost / (Speed - 45)",
                                                unit,
                                                "-o",
                                                dir.filePath("units.csv")});
    QCOMPARE(exported.messages, QStringList());
    QList<QByteArray> lines = readFile(dir.filePath("units.csv")).split('\n');
    QVERIFY(lines[0].endsWith(",Icon,\"CpH = Cost / \"\"Health points\"\"\",Zero = Cost / (Speed "
                              "- 45)\r"));
    QVERIFY2(lines[1].endsWith(",21,2.5,\r"), lines[1].constData());

    // A Cost changed in the sheet is imported; the computed cell, stale now, is passed over.
    writeFile(dir.filePath("units.csv"),
              readFile(dir.filePath("units.csv")).replace(".wsa,300,", ".wsa,330,"));
    const CommandResult imported = RunZarnUnit({"zarn-unit", "import", dir.filePath("units.csv")});
    QCOMPARE(imported.messages, QStringList());
    QCOMPARE(imported.status, 0);
    QCOMPARE(QString::fromUtf8(imported.out),
             QDir::toNativeSeparators(unit) + ": Cost: 300 -> 330\n");

    // A column that is neither a field nor a formula that reads is still refused.
    writeFile(dir.filePath("bad.csv"), "file,Cots\r\n" + unit.toUtf8() + ",1\r\n");
    const CommandResult refused = RunZarnUnit({"zarn-unit", "import", dir.filePath("bad.csv")});
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.messages.value(0).contains("column 2: there is no field \"Cots\""),
             qPrintable(refused.messages.join('\n')));

    const CommandResult mistake
        = RunZarnUnit({"zarn-unit", "export", "--column", "B=Cost / Helth", unit});
    QCOMPARE(mistake.status, 2);
    QCOMPARE(mistake.messages,
             QStringList{"--column \"B=Cost / Helth\": no number field is called "
                         "\"Helth\", at character 8 of the formula."});
}

QTEST_GUILESS_MAIN(TestFormula)
#include "tst_formula.moc"
