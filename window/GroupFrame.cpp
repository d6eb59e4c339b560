#include "GroupFrame.h"

#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

namespace {

constexpr int CaptionLeft = 8;
constexpr int CaptionPadding = 2;
// The highest the top line may run, so that it stays above the controls placed at
// y = 16 whatever the font's height.
constexpr int LowestTopLine = 12;

} // namespace

void TGroupFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const QString caption = title();
    const int topLine = qMin(metrics.height() / 2, LowestTopLine);
    const QRect captionRect(
        CaptionLeft, 0, metrics.horizontalAdvance(caption) + 2 * CaptionPadding, metrics.height());

    painter.save();
    painter.setClipRegion(QRegion(rect()) - captionRect);
    qDrawShadeRect(&painter, rect().adjusted(0, topLine, 0, 0), palette(), true, 1, 0);
    painter.restore();
    style()->drawItemText(
        &painter, captionRect, Qt::AlignCenter, palette(), isEnabled(), caption, QPalette::WindowText);
}
