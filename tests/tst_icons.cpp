// The icons the desktop shows, at each size the package installs: the five lamp
// colours must stay recognisable, even at 16 pixels where outlines leave no room.

#include <QColor>
#include <QImage>
#include <QTest>

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    void showFiveLampColours_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {16, 32, 48, 64, 128})
            QTest::addRow("%d px", size) << size;
    }
    void showFiveLampColours()
    {
        QFETCH(int, size);
        QImage icon(QStringLiteral(ICONS_DIR "/%1/local.zazezoderazavezuro.Lichtorgel.png").arg(size));
        QCOMPARE(icon.size(), QSize(size, size));
        icon.convertTo(QImage::Format_ARGB32);
        // green, cyan, blue, yellow, red: each a patch of its own, not a pixel or two
        for (QRgb lamp : {0xFF00B000u, 0xFF00FFFFu, 0xFF0000FFu, 0xFFFFFF00u, 0xFFFF0000u}) {
            int pixels = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    pixels += icon.pixel(x, y) == lamp;
            QVERIFY2(pixels >= size * size / 64, qPrintable(QColor(lamp).name() + " is missing"));
        }
    }
};

QTEST_GUILESS_MAIN(TestIcons)
#include "tst_icons.moc"
