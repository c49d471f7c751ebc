/*
 * Checks the way from a record's icon word to a picture number, from that number to a cell of the
 * picture grid, and the loading of the pictures themselves. The table-driven tests pair a _data
 * slot, which fills the rows, with the slot of the same name, which Qt Test runs once per row. The
 * tests keep no state between them, so their order does not matter.
 */
#include "ui/EditorError.h"
#include "ui/IconCodes.h"

#include <QTest>

class TestIconCodes : public QObject
{
    Q_OBJECT

private slots:
    void pictureForIconCode_data();
    void pictureForIconCode();
    void gridPosition_data();
    void gridPosition();
    void everyPictureLoads();
    void missingPictureFails_data();
    void missingPictureFails();
};

void TestIconCodes::pictureForIconCode_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("picture");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("first code") << 0x0040 << 1 << true;
    QTest::newRow("second code") << 0x0041 << 2 << true;
    QTest::newRow("last code") << 0x006A << 43 << true;
    // A code outside 0x40 to 0x6A falls back to picture 1 with enabled false.
    QTest::newRow("past the last") << 0x006B << 1 << false;
    QTest::newRow("just below") << 0x003F << 1 << false;
    QTest::newRow("fresh record") << 0x0000 << 1 << false;
    // Only the low byte counts: 0x50 is 80, and code 64 is picture 1, so 80 - 63 gives picture 17.
    QTest::newRow("high byte ignored") << 0x1250 << 17 << true;
    QTest::newRow("320 judged as 64") << 0x0140 << 1 << true;
    // The low byte is 0x00, below the first code, whatever the high byte holds.
    QTest::newRow("high byte does not rescue") << 0x4000 << 1 << false;
    QTest::newRow("all ones") << 0xFFFF << 1 << false;
}

void TestIconCodes::pictureForIconCode()
{
    QFETCH(int, word);
    QFETCH(int, picture);
    QFETCH(bool, enabled);

    const IconPreview preview = PictureForIconCode(std::uint16_t(word));
    QCOMPARE(preview.picture, picture);
    QCOMPARE(preview.enabled, enabled);
}

void TestIconCodes::gridPosition_data()
{
    QTest::addColumn<int>("picture");
    QTest::addColumn<QPoint>("corner");

    QTest::newRow("1") << 1 << QPoint(0, 0);
    QTest::newRow("2") << 2 << QPoint(32, 0);
    QTest::newRow("8") << 8 << QPoint(224, 0);
    QTest::newRow("9") << 9 << QPoint(0, 24);
    // Cells are 32 by 24, eight to a row, numbered from 1: 42 % 8 = 2 gives x 64, and 42 / 8 = 5
    // gives y 120.
    QTest::newRow("43") << 43 << QPoint(64, 120);
    QTest::newRow("48") << 48 << QPoint(224, 120);
}

void TestIconCodes::gridPosition()
{
    QFETCH(int, picture);
    QFETCH(QPoint, corner);
    QCOMPARE(IconGridPosition(picture), corner);
}

void TestIconCodes::everyPictureLoads()
{
    QList<QImage> pictures;
    for (int n = 1; n <= IconPictureCount; ++n) {
        const QImage image = LoadIconPicture(n);
        QCOMPARE(image.size(), IconPictureSize);
        QCOMPARE(image.format(), QImage::Format_Indexed8);
        QCOMPARE(image.colorCount(), 256);
        pictures.append(image);
    }
    // 1 and 44..48 are one placeholder; every other picture can be told from all the rest.
    for (int n = 44; n <= 48; ++n)
        QVERIFY2(pictures[n - 1] == pictures[0], qPrintable(QString::number(n)));
    // Takes each pair once, with a < b. Placeholders 44 to 48 are left out for a = 1, which they
    // equal, but are still compared with 2 to 43.
    for (int a = 1; a < 44; ++a)
        for (int b = a + 1; b <= 48; ++b)
            if (b < 44 || a > 1)
                QVERIFY2(pictures[a - 1] != pictures[b - 1],
                         qPrintable(QStringLiteral("%1 and %2").arg(a).arg(b)));
    QCOMPARE(pictures[0].colorTable(), pictures[20].colorTable());
}

void TestIconCodes::missingPictureFails_data()
{
    QTest::addColumn<int>("picture");
    QTest::newRow("0") << 0;
    QTest::newRow("49") << 49;
    QTest::newRow("-1") << -1;
}

// The numbers next to the valid range must throw, and the message repeats the number asked for, so
// -1 gives "BITMAP_-1".
void TestIconCodes::missingPictureFails()
{
    QFETCH(int, picture);
    try {
        LoadIconPicture(picture);
        QFAIL("loading should have failed");
    } catch (const EditorError &error) {
        QCOMPARE(QString(error.what()),
                 QStringLiteral("There is no icon picture named \"BITMAP_%1\".").arg(picture));
    }
}

QTEST_GUILESS_MAIN(TestIconCodes)
#include "tst_iconcodes.moc"
