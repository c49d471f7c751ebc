/*
 * Checks the transfer between the global 92-byte unit record and ControlValues, the plain values
 * the window's controls show. ShowRecord reads the record into such values and CollectRecord
 * writes them back, throwing BoxValueError before it stores anything if a box text is unusable.
 * The tests fill the record, run one or both functions and look at the bytes. The record is shared
 * by all tests, so init clears it before each run.
 */
#include "support/DesignOffsets.h"
#include "support/TestFiles.h"
#include "ui/RecordTransfer.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Distinct bytes everywhere, so that a field written to the wrong place shows.
QByteArray patternRecord()
{
    return distinctBytes(92, 0x11, 13);
}

// Values that CollectRecord accepts: "0" is in range for both word and byte boxes. A test then
// changes only the members it is about.
ControlValues validValues()
{
    ControlValues values;
    values.boxTexts.fill(QStringLiteral("0"));
    return values;
}

// Reads a field at its own width. Reading a byte field as a word would mix in the neighbouring
// byte.
unsigned fieldValue(RecordField field)
{
    return field.width == FieldWidth::Word ? GetRecordWord(field.offset)
                                           : GetRecordByte(field.offset);
}

} // namespace

// Lets the data tables carry std::optional<int> as a column type.
Q_DECLARE_METATYPE(std::optional<int>)

class TestRecordTransfer : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every data row as well, so no row sees what the one before it stored.
    void init() { UnitRecord.fill(0); }

    void boxTextIsStoredOrRefused_data();
    void boxTextIsStoredOrRefused();
    void everyValueInRangeIsAccepted();
    void failedCollectChangesNothing();
    void showsEveryBoxInDecimal();
    void listsAndMovement_data();
    void listsAndMovement();
    void collectsChosenEntries_data();
    void collectsChosenEntries();
    void showThenCollectKeepsEveryByte_data();
    void showThenCollectKeepsEveryByte();
};

void TestRecordTransfer::boxTextIsStoredOrRefused_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored"); // -1: the text is refused

    const int cost = 0;
    const int upgrades = 8;
    QTest::newRow("plain") << cost << "300" << 300;
    QTest::newRow("leading zeros") << cost << "00300" << 300;
    QTest::newRow("a hex cost") << cost << "$12C" << -1;
    QTest::newRow("plus 300") << cost << "+300" << -1;
    // These characters are the digits 3, 0, 0 in another script. Refusing them shows that only the
    // ASCII digits count.
    QTest::newRow("Arabic-Indic digits") << cost << "\u0663\u0660\u0660" << -1;
    QTest::newRow("largest word") << cost << "65535" << 65535;
    QTest::newRow("word too large") << cost << "65536" << -1;
    // Cut to 16 bits, 70000 would become 4464 and 131071 would become 65535, both in range. The
    // range has to be checked before the value is narrowed.
    QTest::newRow("70000") << cost << "70000" << -1;
    QTest::newRow("131071") << cost << "131071" << -1;
    QTest::newRow("minus one") << cost << "-1" << -1;
    QTest::newRow("minus two") << cost << "-2" << -1;
    QTest::newRow("minus zero") << cost << "-0" << -1;
    QTest::newRow("plus five") << cost << "+5" << -1;
    QTest::newRow("leading spaces") << cost << "  12" << -1;
    QTest::newRow("trailing space") << cost << "12 " << -1;
    QTest::newRow("leading tab") << cost << "\t12" << -1;
    QTest::newRow("empty") << cost << "" << -1;
    QTest::newRow("sign only") << cost << "-" << -1;
    QTest::newRow("letters after digits") << cost << "1a" << -1;
    QTest::newRow("dollar hex") << cost << "$FFFF" << -1;
    QTest::newRow("0x hex") << cost << "0x1F" << -1;
    QTest::newRow("0X hex") << cost << "0X1f" << -1;
    QTest::newRow("x hex") << cost << "x10" << -1;
    QTest::newRow("X hex") << cost << "Xff" << -1;
    QTest::newRow("prefix only") << cost << "$" << -1;
    QTest::newRow("nine hex digits") << cost << "$000000001" << -1;
    // As a 32-bit two's complement number this would be -1; the $ prefix alone already rules it
    // out.
    QTest::newRow("hex two's complement") << cost << "$FFFFFFFF" << -1;
    QTest::newRow("negated hex") << cost << "-$10" << -1;
    QTest::newRow("int32 max") << cost << "2147483647" << -1;
    QTest::newRow("past int32") << cost << "2147483648" << -1;
    // Twenty digits exceed even 64 bits, so the conversion must report overflow as a refusal and
    // not wrap.
    QTest::newRow("long digits") << cost << "99999999999999999999" << -1;
    QTest::newRow("upgrades 254") << upgrades << "254" << 254;
    QTest::newRow("upgrades 255") << upgrades << "255" << 255;
    QTest::newRow("upgrades 256") << upgrades << "256" << -1;
    // The low byte of 65536 is 0, so a value cut to the field's width would pass as valid.
    QTest::newRow("upgrades 65536") << upgrades << "65536" << -1;
    // 4660 is 0x1234, whose two bytes differ, so storing them in the wrong order would show.
    QTest::newRow("last box") << 10 << "4660" << 4660;
}

void TestRecordTransfer::boxTextIsStoredOrRefused()
{
    QFETCH(int, box);
    QFETCH(QString, text);
    QFETCH(int, stored);

    setRecordBytes(patternRecord());
    // Starting from the shown record keeps every other box valid, so only the text under test can
    // be refused.
    ControlValues values = ShowRecord();
    values.boxTexts[box] = text;
    const RecordField field = NumberBoxes[box].field;

    // An accepted text is judged by the field alone; a refused one goes on to the message and the
    // untouched record.
    if (stored >= 0) {
        CollectRecord(values);
        QCOMPARE(fieldValue(field), unsigned(stored));
        return;
    }
    try {
        CollectRecord(values);
        QFAIL("the text should have been refused");
    } catch (const BoxValueError &error) {
        QCOMPARE(error.box, box);
        // The three boxes of the table, as the design names them.
        const QString expected = box == 0 ? "\"Cost\" must be a whole number from 0 to 65535"
                                 : box == 8
                                     ? "\"Upgardes Needed\" must be a whole number from 0 to 255"
                                     : "\"Turn speed\" must be a whole number from 0 to 65535";
        // The message quotes the refused text with a tab written as \t, so the expected text needs
        // the same replacement.
        QCOMPARE(QString(error.what()),
                 expected + ", not \"" + QString(text).replace("\t", "\\t") + "\".");
    }
    // Only refused rows get here: the exception must leave all 92 bytes as they were.
    QCOMPARE(recordBytes(), patternRecord());
}

void TestRecordTransfer::everyValueInRangeIsAccepted()
{
    // "Cost", a word, takes 0 to 65535; "Upgardes Needed", a byte, 0 to 255; one past is not.
    for (const auto &[box, maximum] : {std::pair<std::size_t, std::uint32_t>{0, 65535}, {8, 255}}) {
        // The counter is wider than the largest field. A 16-bit one would wrap from 65535 to 0 and
        // the loop would never end.
        for (std::uint32_t v = 0; v <= maximum; ++v) {
            if (BoxValue(box, QString::number(v)) != v)
                QFAIL(qPrintable(QStringLiteral("%1 in box %2").arg(v).arg(box)));
        }
        // An empty problem text means the box text is accepted, so one past the maximum, 65536 or
        // 256, must give a non-empty one.
        QVERIFY(!BoxTextProblem(box, QString::number(maximum + 1)).isEmpty());
    }
}

// Mixes valid changes with two bad boxes. The lowest bad box is the one reported, and none of the
// valid changes may reach the record.
void TestRecordTransfer::failedCollectChangesNothing()
{
    setRecordBytes(patternRecord());
    ControlValues values = validValues();
    values.boxTexts[0] = "1234"; // "Cost" is valid
    values.boxTexts[1] = "";     // "Attack" is the first that fails
    values.boxTexts[5] = "not a number";
    // These are valid changes, set so that anything stored before the boxes are checked shows in
    // the final comparison.
    values.commandEntry = 3;
    values.prerequisites.fill(true);

    try {
        CollectRecord(values);
        QFAIL("the collect should have failed");
    } catch (const BoxValueError &error) {
        QCOMPARE(error.box, 1);
        QVERIFY(QString(error.what()).startsWith("\"Attack\" must be"));
    }
    QCOMPARE(recordBytes(), patternRecord());
}

void TestRecordTransfer::showsEveryBoxInDecimal()
{
    // The boxes in window order, at the design's offsets; box 9 alone is a byte.
    const std::size_t offsets[] = {Offset::Cost,
                                   Offset::Attack,
                                   Offset::HealthPoints,
                                   Offset::ShootingRange,
                                   Offset::ReviewRadius,
                                   Offset::Speed,
                                   Offset::ShootingSpeed,
                                   Offset::BuildTime,
                                   Offset::UpgradesNeeded,
                                   Offset::ThreatLevel,
                                   Offset::TurnSpeed};
    // Every box gets its own number, so two boxes with swapped fields would show. Index 8 is the
    // byte field and gets 208, which fits; the others get 1000 to 1010, which need a word.
    for (std::size_t i = 0; i < std::size(offsets); ++i) {
        if (i == 8)
            PutRecordByte(std::uint8_t(200 + i), offsets[i]);
        else
            PutRecordWord(std::uint16_t(1000 + i), offsets[i]);
    }
    const ControlValues values = ShowRecord();
    for (std::size_t i = 0; i < std::size(offsets); ++i)
        QCOMPARE(values.boxTexts[i], QString::number(i == 8 ? 200 + i : 1000 + i));
}

// In the two lists entry 0 stands for 0xFFFF and entry n + 1 for the value n, so command 13 is
// entry 14. Movement has no such shift: its choice is the stored value, 0 to 5.
void TestRecordTransfer::listsAndMovement_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("projectile");
    QTest::addColumn<int>("movement");
    QTest::addColumn<std::optional<int>>("commandEntry");
    QTest::addColumn<std::optional<int>>("projectileEntry");
    QTest::addColumn<std::optional<int>>("movementChoice");

    const std::optional<int> none;
    QTest::newRow("fresh record") << 0 << 0 << 0 << std::optional(1) << std::optional(1)
                                  << std::optional(0);
    QTest::newRow("none") << 0xFFFF << 0xFFFF << 5 << std::optional(0) << std::optional(0)
                          << std::optional(5);
    QTest::newRow("last entries") << 13 << 26 << 4 << std::optional(14) << std::optional(27)
                                  << std::optional(4);
    // One past each last value: no entry matches, so the optionals stay empty.
    QTest::newRow("just past the ends") << 14 << 27 << 6 << none << none << none;
    QTest::newRow("far past the ends") << 0xFFFE << 0x1234 << 9 << none << none << none;
}

void TestRecordTransfer::listsAndMovement()
{
    QFETCH(int, command);
    QFETCH(int, projectile);
    QFETCH(int, movement);
    QFETCH(std::optional<int>, commandEntry);
    QFETCH(std::optional<int>, projectileEntry);
    QFETCH(std::optional<int>, movementChoice);

    PutRecordWord(std::uint16_t(command), Offset::DefaultAiCommand);
    PutRecordWord(std::uint16_t(projectile), Offset::ProjectileType);
    PutRecordWord(std::uint16_t(movement), Offset::MovementType);

    // An empty optional tells CollectRecord to leave that field alone. That is how command 14,
    // which no entry names, is shown as "value 14" and is still 14 after collecting.
    const ControlValues values = ShowRecord();
    QCOMPARE(values.commandEntry, commandEntry);
    QCOMPARE(values.projectileEntry, projectileEntry);
    QCOMPARE(values.movementChoice, movementChoice);
    // Whatever no entry names is still shown, as the raw value.
    QCOMPARE(values.commandPlaceholder,
             commandEntry ? QString() : QStringLiteral("value %1").arg(command));
    QCOMPARE(values.projectilePlaceholder,
             projectileEntry ? QString() : QStringLiteral("value %1").arg(projectile));

    // Collected with no edit, each field keeps its value, named by an entry or not.
    CollectRecord(values);
    QCOMPARE(int(GetRecordWord(Offset::DefaultAiCommand)), command);
    QCOMPARE(int(GetRecordWord(Offset::ProjectileType)), projectile);
    QCOMPARE(int(GetRecordWord(Offset::MovementType)), movement);
}

// The reverse of the table above, from chosen entry to stored word: entry 0 gives 0xFFFF, and
// projectile entry 27 gives 26.
void TestRecordTransfer::collectsChosenEntries_data()
{
    QTest::addColumn<int>("commandEntry");
    QTest::addColumn<int>("projectileEntry");
    QTest::addColumn<int>("movementChoice");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("projectile");

    QTest::newRow("none") << 0 << 0 << 0 << 0xFFFF << 0xFFFF;
    QTest::newRow("first") << 1 << 1 << 1 << 0 << 0;
    QTest::newRow("last") << 14 << 27 << 5 << 13 << 26;
}

void TestRecordTransfer::collectsChosenEntries()
{
    QFETCH(int, commandEntry);
    QFETCH(int, projectileEntry);
    QFETCH(int, movementChoice);
    QFETCH(int, command);
    QFETCH(int, projectile);

    // Start from values that no entry names, so that a kept value would show.
    PutRecordWord(0x4242, Offset::DefaultAiCommand);
    PutRecordWord(0x4242, Offset::ProjectileType);
    PutRecordWord(0x4242, Offset::MovementType);
    ControlValues values = validValues();
    values.commandEntry = commandEntry;
    values.projectileEntry = projectileEntry;
    values.movementChoice = movementChoice;

    CollectRecord(values);
    QCOMPARE(int(GetRecordWord(Offset::DefaultAiCommand)), command);
    QCOMPARE(int(GetRecordWord(Offset::ProjectileType)), projectile);
    // The choice is stored as it is, without the shift by one the two lists have.
    QCOMPARE(int(GetRecordWord(Offset::MovementType)), movementChoice);
}

void TestRecordTransfer::showThenCollectKeepsEveryByte_data()
{
    QTest::addColumn<QByteArray>("record");

    QTest::newRow("zeros") << QByteArray(UnitRecordSize, 0);
    // Each box shows its maximum here, 65535 or 255, both lists are at entry 0, and movement
    // 0xFFFF matches no choice and has to be kept.
    QTest::newRow("all ones") << QByteArray(UnitRecordSize, char(0xFF));
    QTest::newRow("pattern") << patternRecord();
    QTest::newRow("0x55") << QByteArray(UnitRecordSize, char(0x55));
    // The fixed seed gives the same 500 records on every run, so a failing row can be repeated by
    // its name.
    QRandomGenerator random(20261216);
    for (int i = 0; i < 500; ++i) {
        // The bytes start uninitialized because the loop below sets each of them.
        QByteArray bytes(UnitRecordSize, Qt::Uninitialized);
        for (char &c : bytes)
            c = char(random.bounded(256));
        QTest::newRow(qPrintable(QStringLiteral("random %1").arg(i))) << bytes;
    }
}

// Showing and collecting without an edit must give back the same record. This covers values no
// entry names and also bytes that no control shows, which CollectRecord must not disturb.
void TestRecordTransfer::showThenCollectKeepsEveryByte()
{
    QFETCH(QByteArray, record);

    setRecordBytes(record);
    // ShowRecord finishes reading before CollectRecord starts to write, since its result is the
    // argument.
    CollectRecord(ShowRecord());
    QCOMPARE(recordBytes(), record);
}

// ControlValues needs no widgets, so these tests run without a GUI application.
QTEST_GUILESS_MAIN(TestRecordTransfer)
#include "tst_recordtransfer.moc"
