#include "GroupFrame.h"

#include <QGroupBox>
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

void PaintGroupFrame(QGroupBox *frame)
{
    QPainter painter(frame);
    const QFontMetrics metrics = frame->fontMetrics();
    const QString caption = frame->title();
    const int topLine = qMin(metrics.height() / 2, LowestTopLine);
    const QRect captionRect(
        CaptionLeft, 0, metrics.horizontalAdvance(caption) + 2 * CaptionPadding, metrics.height());

    painter.save();
    painter.setClipRegion(QRegion(frame->rect()) - captionRect);
    qDrawShadeRect(&painter, frame->rect().adjusted(0, topLine, 0, 0), frame->palette(), true, 1, 0);
    painter.restore();
    frame->style()->drawItemText(&painter, captionRect, Qt::AlignCenter, frame->palette(), frame->isEnabled(),
        caption, QPalette::WindowText);
}
