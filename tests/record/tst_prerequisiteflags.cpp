/*
 * Checks how 19 prerequisite marks map to three bytes of the global unit record, in both
 * directions. Marks 0 to 7 are the low byte's bits from bit 0 up, marks 8 to 15 the middle byte's,
 * and marks 16 to 18 the lowest three bits of the high byte. Single flag bytes are tested first,
 * then showing the record as marks, then collecting marks into it. Because the record is shared
 * state, it is zeroed before each row.
 */
#include "record/PrerequisiteFlags.h"
#include "record/UnitRecord.h"
#include "support/DesignOffsets.h"

#include <QTest>

// The marks as a bit string, flag 0 first, so a failing row shows which flags differ.
static QString marksText(const PrerequisiteMarks &marks)
{
    QString text;
    for (bool m : marks)
        text += m ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

class TestPrerequisiteFlags : public QObject
{
    Q_OBJECT

private slots:
    void init() { UnitRecord.fill(0); }

    void flagByteRoundTripsEveryValue();
    void bytesShowAsTheirFlags_data();
    void bytesShowAsTheirFlags();
    void flagsAreStoredAndOtherBitsKept_data();
    void flagsAreStoredAndOtherBitsKept();
};

void TestPrerequisiteFlags::flagByteRoundTripsEveryValue()
{
    // The counter is wider than a byte on purpose: a std::uint8_t would wrap from 255 to 0 and the
    // loop would not end.
    for (unsigned b = 0; b < 256; ++b) {
        const FlagByteBits bits = UnpackFlagByte(std::uint8_t(b));
        // Element i must be bit i, lowest bit first. Packing alone could not show this, since a
        // matching mistake in both functions would cancel out.
        for (unsigned i = 0; i < 8; ++i)
            QCOMPARE(bits[i], bool((b >> i) & 1));
        QCOMPARE(unsigned(PackFlagByte(bits)), b);
    }
}

void TestPrerequisiteFlags::bytesShowAsTheirFlags_data()
{
    QTest::addColumn<int>("byte29");
    QTest::addColumn<int>("byte30");
    QTest::addColumn<int>("byte31");
    QTest::addColumn<QString>("marks");

    // 0x02 in the low byte sets mark 1, 0x81 in the middle byte sets marks 8 and 15, and 0x05 in
    // the high byte sets marks 16 and 18.
    QTest::newRow("mixed") << 0x05 << 0x81 << 0x02 << "0100000010000001101";
    // The upper five bits of the high byte are no marks, so 0xF8 there shows nothing.
    QTest::newRow("high bits only") << 0xF8 << 0x00 << 0x00 << "0000000000000000000";
    QTest::newRow("all") << 0x07 << 0xFF << 0xFF << "1111111111111111111";
    QTest::newRow("concrete only") << 0x00 << 0x00 << 0x01 << "1000000000000000000";
    QTest::newRow("outpost only") << 0x04 << 0x00 << 0x00 << "0000000000000000001";
}

void TestPrerequisiteFlags::bytesShowAsTheirFlags()
{
    QFETCH(int, byte29);
    QFETCH(int, byte30);
    QFETCH(int, byte31);
    QFETCH(QString, marks);

    UnitRecord[Offset::PrerequisitesHigh] = std::uint8_t(byte29);
    UnitRecord[Offset::PrerequisitesMid] = std::uint8_t(byte30);
    UnitRecord[Offset::PrerequisitesLow] = std::uint8_t(byte31);
    QCOMPARE(marksText(ShowPrerequisites()), marks);
}

void TestPrerequisiteFlags::flagsAreStoredAndOtherBitsKept_data()
{
    QTest::addColumn<QString>("marks");
    QTest::addColumn<int>("loaded28");
    QTest::addColumn<int>("loaded29");
    QTest::addColumn<int>("byte29");
    QTest::addColumn<int>("byte30");
    QTest::addColumn<int>("byte31");

    QTest::newRow("mixed") << "0100000010000001101" << 0x00 << 0x00 << 0x05 << 0x81 << 0x02;
    QTest::newRow("all") << "1111111111111111111" << 0x00 << 0x00 << 0x07 << 0xFF << 0xFF;
    QTest::newRow("none keeps high bits")
        << "0000000000000000000" << 0x5A << 0xF8 << 0xF8 << 0x00 << 0x00;
    // 0xAD keeps its upper five bits, 0xA8, and loses its old marks; mark 17 then adds 0x02,
    // giving 0xAA.
    QTest::newRow("clears flag bits, keeps high bits")
        << "0000000000000000010" << 0xC3 << 0xAD << 0xAA << 0x00 << 0x00;
}

void TestPrerequisiteFlags::flagsAreStoredAndOtherBitsKept()
{
    QFETCH(QString, marks);
    QFETCH(int, loaded28);
    QFETCH(int, loaded29);
    QFETCH(int, byte29);
    QFETCH(int, byte30);
    QFETCH(int, byte31);

    // Byte 28 is set so that the comparison below catches a collect that writes one byte too far.
    UnitRecord[28] = std::uint8_t(loaded28);
    UnitRecord[Offset::PrerequisitesHigh] = std::uint8_t(loaded29);
    // Stale values that no row expects back: the middle and low bytes hold marks in all eight
    // bits, so collecting must replace them whole.
    UnitRecord[Offset::PrerequisitesMid] = 0x3C;
    UnitRecord[Offset::PrerequisitesLow] = 0xC3;
    PrerequisiteMarks m{};
    // Each row's text needs at least 19 characters, as every mark reads its own.
    for (std::size_t i = 0; i < m.size(); ++i)
        m[i] = marks[int(i)] == QLatin1Char('1');

    // Collecting twice shows that nothing accumulates.
    CollectPrerequisites(m);
    CollectPrerequisites(m);

    QCOMPARE(int(UnitRecord[28]), loaded28);
    QCOMPARE(int(UnitRecord[Offset::PrerequisitesHigh]), byte29);
    QCOMPARE(int(UnitRecord[Offset::PrerequisitesMid]), byte30);
    QCOMPARE(int(UnitRecord[Offset::PrerequisitesLow]), byte31);
    QCOMPARE(marksText(ShowPrerequisites()), marks);
}

QTEST_GUILESS_MAIN(TestPrerequisiteFlags)
#include "tst_prerequisiteflags.moc"
