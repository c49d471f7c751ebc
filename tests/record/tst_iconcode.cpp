// How an icon code names a picture, and the code a pick stores.

#include "record/IconCode.h"

#include <QTest>

// Two table-driven tests, one for each direction. Codes 64 to 106 and pictures 1 to 43 pair off
// with a fixed difference of 63; outside those ranges both directions fall back to the first
// entry, so a round trip does not restore such a value.
class TestIconCode : public QObject
{
    Q_OBJECT

private slots:
    void pictureForIconCode_data();
    void pictureForIconCode();
    void iconCodeForPicture_data();
    void iconCodeForPicture();
};

void TestIconCode::pictureForIconCode_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("picture");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("first code") << 0x0040 << 1 << true;
    QTest::newRow("second code") << 0x0041 << 2 << true;
    QTest::newRow("last code") << 0x006A << 43 << true;
    // A code out of range still yields picture 1, so only the enabled flag tells it from code
    // 0x40.
    QTest::newRow("past the last") << 0x006B << 1 << false;
    QTest::newRow("just below") << 0x003F << 1 << false;
    QTest::newRow("fresh record") << 0x0000 << 1 << false;
    // Only the low byte counts: 0x1250 gives 0x50, which is 80, and 80 - 63 = 17.
    QTest::newRow("high byte ignored") << 0x1250 << 17 << true;
    QTest::newRow("320 judged as 64") << 0x0140 << 1 << true;
    QTest::newRow("high byte does not rescue") << 0x4000 << 1 << false;
    QTest::newRow("all ones") << 0xFFFF << 1 << false;
}

void TestIconCode::pictureForIconCode()
{
    QFETCH(int, word);
    QFETCH(int, picture);
    QFETCH(bool, enabled);

    const IconPreview preview = PictureForIconCode(std::uint16_t(word));
    QCOMPARE(preview.picture, picture);
    QCOMPARE(preview.enabled, enabled);
}

void TestIconCode::iconCodeForPicture_data()
{
    QTest::addColumn<int>("picture");
    QTest::addColumn<int>("code");

    QTest::newRow("picture 1") << 1 << 64;
    QTest::newRow("picture 21") << 21 << 84;
    QTest::newRow("picture 43, the last with a code") << 43 << 106;
    // Pictures 44 and 48 lie past the last code, so picking either stores 64, the code of picture
    // 1.
    QTest::newRow("picture 44, the placeholder") << 44 << 64;
    QTest::newRow("picture 48, the placeholder") << 48 << 64;
}

void TestIconCode::iconCodeForPicture()
{
    QFETCH(int, picture);
    QFETCH(int, code);
    QCOMPARE(int(IconCodeForPicture(picture)), code);
}

QTEST_GUILESS_MAIN(TestIconCode)
#include "tst_iconcode.moc"
