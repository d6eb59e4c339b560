#pragma once

#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include <array>

// The row of five LEDs below the "LED-Anzeige" frame, showing the pattern the window shows.
// It fills its own ground, so Qt takes it as opaque and a step of the test run repaints it
// alone, not the window beneath it. Each paint draws from two pictures made for the pixel
// ratio the row stands on, made again only when that ratio changes.
class TLedLamps : public QWidget
{
public:
    // Its place in the window's client area: from the first LED's left to the last one's right.
    static const QRect Place;

    explicit TLedLamps(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::array<QIcon, 2> LEDImages; // lit, unlit
    std::array<QPixmap, 2> pictures; // LEDImages at picturesRatio
    qreal picturesRatio = 0;

    void FetchPictures(qreal ratio);
};
