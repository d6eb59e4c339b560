#include "FocusFrame.h"

#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QWidget>

void PaintFocusFrame(QWidget *control)
{
    QPainter painter(control);
    QStyleOptionFocusRect option;
    option.initFrom(control);
    // Shown whenever the control has the focus, after a click too, as a classic bar shows it.
    option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    option.backgroundColor = control->palette().color(control->backgroundRole());
    control->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, control);
}
