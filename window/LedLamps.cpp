#include "LedLamps.h"

#include "DrawnPicture.h"
#include "ProgramMemory.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// Each LED's left in the client area; all stand at the same top.
constexpr std::array<int, LampCount> LedLefts {40, 75, 110, 145, 180};
constexpr int LedTop = 34;
constexpr QSize LedSize(16, 16);
// The two pictures of LEDImages.
constexpr int LitImage = 0;
constexpr int UnlitImage = 1;

} // namespace

const QRect TLedLamps::Place(QPoint(LedLefts.front(), LedTop),
    QPoint(LedLefts.back() + LedSize.width() - 1, LedTop + LedSize.height() - 1));

TLedLamps::TLedLamps(QWidget *parent)
    : QWidget(parent)
    , LEDImages {DrawnPicture(u"led-lit"_s), DrawnPicture(u"led-unlit"_s)}
{
    // Qt fills the ground between the LEDs with the window's own, and so paints nothing beneath.
    setAutoFillBackground(true);
}

// Each picture in the screen's pixels, drawn into its 16 x 16 place just as QIcon::paint draws it.
void TLedLamps::FetchPictures(qreal ratio)
{
    for (int image : {LitImage, UnlitImage})
        pictures[image] = LEDImages[image].pixmap(LedSize * ratio, 1);
    picturesRatio = ratio;
}

void TLedLamps::paintEvent(QPaintEvent *)
{
    if (devicePixelRatioF() != picturesRatio)
        FetchPictures(devicePixelRatioF());
    const Pattern pattern = ShownPattern();
    QPainter painter(this);
    for (int led = 0; led < LampCount; ++led) {
        const bool lit = pattern & (1u << led);
        const QPoint left(LedLefts[led] - LedLefts.front(), 0);
        painter.drawPixmap(QRect(left, LedSize), pictures[lit ? LitImage : UnlitImage]);
    }
}
