// The arithmetic that zarn-unit set and the table's bulk edits share: the parse of an
// assignment, the rounding of a product, the refusal of a result out of range, and how a value
// differs from its reference.

#include "batch/FieldChange.h"
#include "record/RecordError.h"
#include "support/DesignOffsets.h"

#include <QTest>

#include <optional>

// The tests follow an assignment through its stages: ParseFieldChange finds the field and the
// operation, AdjustedNumber does the arithmetic, and applyTo puts the result into a record or
// throws RecordError. DifferenceText is tested on its own.
class TestFieldChange : public QObject
{
    Q_OBJECT

private slots:
    void changesANumberOrRefusesIt_data();
    void changesANumberOrRefusesIt();
    void roundsHalfAwayFromZero();
    void readsEveryFormOfAssignment_data();
    void readsEveryFormOfAssignment();
    void saysTheDifferenceFromTheReference_data();
    void saysTheDifferenceFromTheReference();
};

namespace {

// A record whose bytes are distinct, with the field at its big-endian offset holding old.
UnitRecordBytes recordWith(int offset, int width, unsigned old)
{
    UnitRecordBytes record{};
    // Bytes that differ from their neighbours make a write at the wrong offset show up when whole
    // records are compared.
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = std::uint8_t(0x30 + i);
    // High byte first: 300 is 0x012C and is stored as 01 2C. Any other width is treated as a
    // single byte, so old must then be at most 255.
    if (width == 2) {
        record[std::size_t(offset)] = std::uint8_t(old >> 8);
        record[std::size_t(offset) + 1] = std::uint8_t(old & 0xFF);
    } else {
        record[std::size_t(offset)] = std::uint8_t(old);
    }
    return record;
}

} // namespace

void TestFieldChange::changesANumberOrRefusesIt_data()
{
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<int>("offset"); // of the field
    QTest::addColumn<int>("width");
    QTest::addColumn<unsigned>("old");
    // No field takes a negative number, so -1 is free to mark a refusal.
    QTest::addColumn<int>("expected"); // -1: refused
    QTest::addColumn<QString>("refusal");

    QTest::newRow("add") << "Cost+=50" << int(Offset::Cost) << 2 << 250u << 300 << "";
    QTest::newRow("subtract") << "Cost-=10" << int(Offset::Cost) << 2 << 300u << 290 << "";
    QTest::newRow("a percentage") << "Cost*=110%" << int(Offset::Cost) << 2 << 300u << 330 << "";
    QTest::newRow("a factor") << "Cost*=1.1" << int(Offset::Cost) << 2 << 300u << 330 << "";
    // 95 × 110% is 104.5, a half, which goes up to 105. The next row reaches the same half with
    // 1.1, a factor that binary floating point cannot hold exactly.
    QTest::newRow("104.5 is 105") << "Cost*=110%" << int(Offset::Cost) << 2 << 95u << 105 << "";
    QTest::newRow("104.5 as a factor is 105")
        << "Cost*=1.1" << int(Offset::Cost) << 2 << 95u << 105 << "";
    // A space before the percent sign is accepted; 5 × 50% is 2.5 and becomes 3.
    QTest::newRow("2.5 is 3") << "Attack*=50 %" << int(Offset::Attack) << 2 << 5u << 3 << "";
    QTest::newRow("2.4 is 2") << "Attack*=0.8" << int(Offset::Attack) << 2 << 3u << 2 << "";
    // 200 + 55 is just the highest value one byte holds; the row further down with 56 goes one
    // past it.
    QTest::newRow("the byte field to 255")
        << "Upgardes Needed+=55" << int(Offset::UpgradesNeeded) << 1 << 200u << 255 << "";
    // The product is 72088.5. It is rounded to 72089 first and checked against the range
    // afterwards, so the message shows the rounded number.
    QTest::newRow("65535 by 110 %")
        << "Cost*=110%" << int(Offset::Cost) << 2 << 65535u << -1
        << "\"Cost\" cannot become 72089 (65535 × 110%); it takes a whole number from 0 to 65535.";
    // Cut to 16 bits, 70000 would turn into 4464, and clamped it would be 65535; the change must
    // be refused instead.
    QTest::newRow("70000 is not clamped")
        << "Build Time+=10000" << int(Offset::BuildTime) << 2 << 60000u << -1
        << "\"Build Time\" cannot become 70000 (60000 + 10000); it takes a whole number from 0 "
           "to 65535.";
    // Going below 0 must not wrap round to 65535.
    QTest::newRow("-1")
        << "Speed-=1" << int(Offset::Speed) << 2 << 0u << -1
        << "\"Speed\" cannot become -1 (0 - 1); it takes a whole number from 0 to 65535.";
    QTest::newRow("256 in the byte field")
        << "Upgardes Needed+=56" << int(Offset::UpgradesNeeded) << 1 << 200u << -1
        << "\"Upgardes Needed\" cannot become 256 (200 + 56); it takes a whole number from 0 to "
           "255.";
    QTest::newRow("a negative factor")
        << "Cost*=-50%" << int(Offset::Cost) << 2 << 10u << -1
        << "\"Cost\" cannot become -5 (10 × -50%); it takes a whole number from 0 to 65535.";
    QTest::newRow("no factor") << "Cost*=ten" << int(Offset::Cost) << 2 << 10u << -1
                               << "\"Cost\": \"ten\" is no factor; give a percentage such as 110% "
                                  "or a number such as 1.1.";
    QTest::newRow("no number") << "Cost+=1.5" << int(Offset::Cost) << 2 << 10u << -1
                               << "\"Cost\": \"1.5\" is no whole number to add or subtract.";
}

void TestFieldChange::changesANumberOrRefusesIt()
{
    QFETCH(QString, assignment);
    QFETCH(int, offset);
    QFETCH(int, width);
    QFETCH(unsigned, old);
    QFETCH(int, expected);
    QFETCH(QString, refusal);

    // The parse stands outside the try block: even "Cost*=ten" and "Cost+=1.5" must parse, as
    // their values are refused only when the change is applied.
    const std::optional<FieldChange> change = ParseFieldChange(assignment);
    QVERIFY(change);
    const UnitRecordBytes before = recordWith(offset, width, old);
    UnitRecordBytes record = before;
    try {
        change->applyTo(record);
        // Reached when applyTo did not throw, so a row that expects a refusal fails here.
        QVERIFY2(expected >= 0, "a result out of range was taken");
    } catch (const RecordError &error) {
        // Should a row with a good result throw, its empty refusal text does not match the message
        // and the test fails.
        QCOMPARE(error.message(), refusal);
        QCOMPARE(record, before); // nothing changed: no clamp, no wrap
        return;
    }
    // The whole record is compared, so a change to any byte outside the field fails as well.
    QCOMPARE(record, recordWith(offset, width, unsigned(expected)));
}

// Halves go away from zero on both sides: 1.5 becomes 2, -1.5 becomes -2 and -3.5 becomes -4.
// Negative results come back as they are, since AdjustedNumber leaves the field's range to its
// caller.
void TestFieldChange::roundsHalfAwayFromZero()
{
    QCOMPARE(AdjustedNumber(3, FieldChange::Multiply, "50%"), 2);
    QCOMPARE(AdjustedNumber(3, FieldChange::Multiply, "-50%"), -2);
    QCOMPARE(AdjustedNumber(7, FieldChange::Multiply, "-0.5"), -4);
    // The exact product is 65534999999.934465, which rounds to 65535000000. That does not fit in
    // 32 bits, hence the LL.
    QCOMPARE(AdjustedNumber(65535, FieldChange::Multiply, "999999.999999"),
             65535 * 999999LL + 65535);
    // The amount may carry its own sign: 10 - (-5) is 15.
    QCOMPARE(AdjustedNumber(10, FieldChange::Subtract, "-5"), 15);
}

void TestFieldChange::readsEveryFormOfAssignment_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("caption"); // empty: no field
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("value");

    QTest::newRow("set") << "Cost=300"
                         << "Cost" << int(FieldChange::Set) << "300";
    QTest::newRow("a caption with spaces") << "Movement Type=Wheeled"
                                           << "Movement Type" << int(FieldChange::Set) << "Wheeled";
    QTest::newRow("add") << "Cost+=50"
                         << "Cost" << int(FieldChange::Add) << "50";
    QTest::newRow("subtract") << "Cost-=10"
                              << "Cost" << int(FieldChange::Subtract) << "10";
    QTest::newRow("multiply") << "Cost*=110%"
                              << "Cost" << int(FieldChange::Multiply) << "110%";
    // The field decides what the operator means: "+=" adds a number to Cost but adds names to
    // Prerequisites, and the list of names is kept as one unsplit value.
    QTest::newRow("add structures")
        << "Prerequisites+=Wall;Palace"
        << "Prerequisites" << int(FieldChange::AddNames) << "Wall;Palace";
    QTest::newRow("remove structures")
        << "Prerequisites-=Wall"
        << "Prerequisites" << int(FieldChange::RemoveNames) << "Wall";
    // An unknown field gives an empty result and no exception, which leaves the caller free to
    // treat the argument as something else. The last two columns are not looked at in such rows.
    QTest::newRow("no field") << "Colour=red"
                              << "" << 0 << "";
    QTest::newRow("no field to add to") << "Colour+=1"
                                        << "" << 0 << "";
    QTest::newRow("no equals sign") << "Cost"
                                    << "" << 0 << "";
}

void TestFieldChange::readsEveryFormOfAssignment()
{
    QFETCH(QString, argument);
    QFETCH(QString, caption);
    QFETCH(int, how);
    QFETCH(QString, value);
    const std::optional<FieldChange> change = ParseFieldChange(argument);
    if (caption.isEmpty()) {
        QVERIFY(!change);
        return;
    }
    QVERIFY(change);
    QCOMPARE(change->column->caption, caption);
    QCOMPARE(int(change->how), how);
    QCOMPARE(change->value, value);

    // Arithmetic is for numbers, and names for the prerequisites.
    for (const char *wrong : {"Movement Type*=2", "Projectile Type+=1", "Prerequisites*=2"}) {
        try {
            ParseFieldChange(QLatin1String(wrong));
            // Reached when the parse accepted the assignment; the text printed is the assignment
            // itself.
            QFAIL(wrong);
        } catch (const RecordError &error) {
            QVERIFY2(error.message().contains("\"+=\", \"-=\" and \"*=\" are for numbers"),
                     qPrintable(error.message()));
        }
    }
}

// The percentage is taken of the reference, not of the value: from 250 to 300 is 50 / 250, or 20
// %.
void TestFieldChange::saysTheDifferenceFromTheReference_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("reference");
    QTest::addColumn<QString>("text");
    QTest::newRow("20 % more") << 300 << 250 << "+50, +20 %";
    QTest::newRow("12 % less") << 220 << 250 << "-30, -12 %";
    // 1 / 250 is 0.4 %. One decimal is shown when it is needed, and whole percentages such as 20
    // have none.
    QTest::newRow("a tenth of a percent") << 251 << 250 << "+1, +0.4 %";
    QTest::newRow("less than one percent less") << 249 << 250 << "-1, -0.4 %";
    // -2 / 3 is -66.67 %, rounded to one decimal.
    QTest::newRow("two thirds less") << 1 << 3 << "-2, -66.7 %";
    // No percentage can be taken of 0, so the plain difference stands alone.
    QTest::newRow("a reference of 0") << 50 << 0 << "+50";
    QTest::newRow("twice") << 600 << 300 << "+300, +100 %";
}

void TestFieldChange::saysTheDifferenceFromTheReference()
{
    QFETCH(int, value);
    QFETCH(int, reference);
    QFETCH(QString, text);
    // The order of the arguments matters: the value comes first, and a value below its reference
    // gives the minus sign.
    QCOMPARE(DifferenceText(value, reference), text);
}

QTEST_GUILESS_MAIN(TestFieldChange)
#include "tst_fieldchange.moc"
