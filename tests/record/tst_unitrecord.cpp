/*
 * Checks that GetRecordWord and PutRecordWord treat two bytes of the global UnitRecord as one
 * 16-bit word, high byte first. Every test works on that one shared array, so init() zeroes it
 * before each test function and data row. Separate tests cover the byte order, the untouched
 * neighbours and the full value range.
 */
#include "record/UnitRecord.h"
#include "support/DesignOffsets.h"

#include <QTest>

class TestUnitRecord : public QObject
{
    Q_OBJECT

private slots:
    void init() { UnitRecord.fill(0); }

    void wordsAreBigEndian_data();
    void wordsAreBigEndian();
    void putTouchesOnlyItsTwoBytes();
    void everyWordValueRoundTrips();
};

void TestUnitRecord::wordsAreBigEndian_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("value");

    QTest::newRow("cost 300") << int(Offset::Cost) << 0x01 << 0x2C << 300;
    QTest::newRow("distinct bytes") << int(Offset::Speed) << 0x12 << 0x34 << 0x1234;
    QTest::newRow("command 65534") << int(Offset::DefaultAiCommand) << 0xFF << 0xFE << 65534;
    QTest::newRow("command none") << int(Offset::DefaultAiCommand) << 0xFF << 0xFF << 65535;
    QTest::newRow("icon 320") << int(Offset::IconCode) << 0x01 << 0x40 << 320;
    // With the top bit set, 0x8001 must read back as 32769; a sign-extended read would give
    // -32767.
    QTest::newRow("last word") << int(Offset::ProjectileType) << 0x80 << 0x01 << 0x8001;
}

void TestUnitRecord::wordsAreBigEndian()
{
    QFETCH(int, offset);
    QFETCH(int, high);
    QFETCH(int, low);
    QFETCH(int, value);

    UnitRecord[offset] = std::uint8_t(high);
    UnitRecord[offset + 1] = std::uint8_t(low);
    QCOMPARE(int(GetRecordWord(offset)), value);

    // The array already holds the expected bytes, so without this a PutRecordWord that wrote
    // nothing would pass.
    UnitRecord.fill(0);
    PutRecordWord(std::uint16_t(value), offset);
    QCOMPARE(int(UnitRecord[offset]), high);
    QCOMPARE(int(UnitRecord[offset + 1]), low);
}

void TestUnitRecord::putTouchesOnlyItsTwoBytes()
{
    // Adjacent bytes differ by 7, wrapping at 256 (i = 37 gives 262, stored as 6), so a shifted
    // write shows.
    for (std::size_t i = 0; i < UnitRecordSize; ++i)
        UnitRecord[i] = std::uint8_t(i * 7 + 3);
    const UnitRecordBytes before = UnitRecord;

    PutRecordWord(0xBEEF, Offset::Attack);

    for (std::size_t i = 0; i < UnitRecordSize; ++i) {
        if (i == Offset::Attack || i == Offset::Attack + 1)
            continue;
        QCOMPARE(UnitRecord[i], before[i]);
    }
}

void TestUnitRecord::everyWordValueRoundTrips()
{
    // The counter must be wider than 16 bits: a uint16_t would wrap from 0xFFFF to 0 and never end
    // the loop.
    for (unsigned v = 0; v <= 0xFFFF; ++v) {
        PutRecordWord(std::uint16_t(v), Offset::Cost);
        if (GetRecordWord(Offset::Cost) != v)
            QFAIL(qPrintable(QString("value %1 did not round-trip").arg(v)));
    }
}

QTEST_GUILESS_MAIN(TestUnitRecord)
#include "tst_unitrecord.moc"
