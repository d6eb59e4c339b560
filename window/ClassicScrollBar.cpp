#include "ClassicScrollBar.h"

#include "FocusFrame.h"

#include <QKeyEvent>

namespace {

// The keys of a classic horizontal scroll bar: Left, Up and Page Up toward the lower
// value, Right, Down and Page Down toward the higher. Qt's scroll bar turns the wheel that
// way, but Left and Right the other way round, so the keys are all mapped here.
QAbstractSlider::SliderAction ClassicScrollAction(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        return QAbstractSlider::SliderSingleStepSub;
    case Qt::Key_Right:
    case Qt::Key_Down:
        return QAbstractSlider::SliderSingleStepAdd;
    case Qt::Key_PageUp:
        return QAbstractSlider::SliderPageStepSub;
    case Qt::Key_PageDown:
        return QAbstractSlider::SliderPageStepAdd;
    default:
        return QAbstractSlider::SliderNoAction;
    }
}

} // namespace

TClassicScrollBar::TClassicScrollBar(QWidget *parent)
    : QScrollBar(Qt::Horizontal, parent)
{ }

void TClassicScrollBar::keyPressEvent(QKeyEvent *event)
{
    const SliderAction action = ClassicScrollAction(event->key());
    if (action == SliderNoAction)
        QScrollBar::keyPressEvent(event);
    else
        triggerAction(action);
}

// The bar itself, then its focus on top: Qt's styles show none on a scroll bar.
void TClassicScrollBar::paintEvent(QPaintEvent *event)
{
    QScrollBar::paintEvent(event);
    if (hasFocus())
        PaintFocusFrame(this);
}
