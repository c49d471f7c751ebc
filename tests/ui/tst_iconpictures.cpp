/*
 * Checks where each sampled picture number falls in the picture grid, that the pictures from 1 to
 * IconPictureCount load in one common format, and that numbers outside that range throw
 * PictureError. Each _data slot supplies the rows for the slot named after it, and no state passes
 * from one test to the next.
 */
#include "widgets/IconPictures.h"
#include "widgets/PictureError.h"

#include <QTest>

class TestIconPictures : public QObject
{
    Q_OBJECT

private slots:
    void picturesSitInTheirGridCells_data();
    void picturesSitInTheirGridCells();
    void everyPictureLoads();
    void missingPictureFails_data();
    void missingPictureFails();
};

void TestIconPictures::picturesSitInTheirGridCells_data()
{
    QTest::addColumn<int>("picture");
    QTest::addColumn<QPoint>("corner");

    QTest::newRow("1") << 1 << QPoint(0, 0);
    QTest::newRow("2") << 2 << QPoint(32, 0);
    QTest::newRow("8") << 8 << QPoint(224, 0);
    // Picture 9 starts the second row, because a row holds eight: 8 % 8 = 0 gives x 0, and 8 / 8 =
    // 1 gives y 24.
    QTest::newRow("9") << 9 << QPoint(0, 24);
    QTest::newRow("43") << 43 << QPoint(64, 120);
    QTest::newRow("48") << 48 << QPoint(224, 120);
}

void TestIconPictures::picturesSitInTheirGridCells()
{
    QFETCH(int, picture);
    QFETCH(QPoint, corner);
    QCOMPARE(IconGridPosition(picture), corner);
}

void TestIconPictures::everyPictureLoads()
{
    QList<QImage> pictures;
    // Numbers start at 1 and the list at 0, so picture n is found at pictures[n - 1] below.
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
    // The inner condition drops only the pairs of picture 1 with a placeholder, which are equal on
    // purpose.
    for (int a = 1; a < 44; ++a)
        for (int b = a + 1; b <= 48; ++b)
            if (b < 44 || a > 1)
                QVERIFY2(pictures[a - 1] != pictures[b - 1],
                         qPrintable(QStringLiteral("%1 and %2").arg(a).arg(b)));
    QCOMPARE(pictures[0].colorTable(), pictures[20].colorTable());
}

void TestIconPictures::missingPictureFails_data()
{
    QTest::addColumn<int>("picture");
    QTest::newRow("0") << 0;
    QTest::newRow("49") << 49;
    QTest::newRow("-1") << -1;
}

void TestIconPictures::missingPictureFails()
{
    QFETCH(int, picture);
    try {
        LoadIconPicture(picture);
        QFAIL("loading should have failed");
    } catch (const PictureError &error) {
        QCOMPARE(QString(error.what()),
                 QStringLiteral("There is no icon picture named \"BITMAP_%1\".").arg(picture));
    }
}

// QImage works without a GUI application, so no window system is needed.
QTEST_GUILESS_MAIN(TestIconPictures)
#include "tst_iconpictures.moc"
