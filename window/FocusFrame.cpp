#include "FocusFrame.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

// The highlight colour, light on a dark window and dark on a light one, as Qt's own style
// draws a focused text field's frame, so that it stands out from either kind of bar.
QColor FrameColour(const QPalette &palette)
{
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const bool darkWindow = palette.color(QPalette::Window).lightness() < 128;
    const int lightness
        = darkWindow ? std::max(highlight.lightness(), 160) : std::min(highlight.lightness(), 96);
    return QColor::fromHsl(highlight.hslHue(), highlight.hslSaturation(), lightness);
}

} // namespace

void PaintFocusFrame(QWidget *control)
{
    QPainter painter(control);
    // Two 96-dpi pixels wide, as plain as a text field's thinner frame on its darker ground,
    // in a whole number of the screen's own pixels, so that it is solid at every scale.
    constexpr int FrameWidth = 2;
    const qreal ratio = control->devicePixelRatioF();
    painter.scale(1 / ratio, 1 / ratio);
    const QRect all(QPoint(0, 0), (QSizeF(control->size()) * ratio).toSize());
    const int width = std::max(1, qRound(FrameWidth * ratio));
    const QColor colour = FrameColour(control->palette());
    painter.fillRect(all.adjusted(0, 0, 0, width - all.height()), colour);
    painter.fillRect(all.adjusted(0, all.height() - width, 0, 0), colour);
    painter.fillRect(all.adjusted(0, 0, width - all.width(), 0), colour);
    painter.fillRect(all.adjusted(all.width() - width, 0, 0, 0), colour);
}
