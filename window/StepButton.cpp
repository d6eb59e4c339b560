#include "StepButton.h"

void TStepButton::SetFocusHeir(QWidget *heir)
{
    FocusHeir = heir;
}

// Qt passes the focus of a control being disabled on through here; Tab on the enabled
// button passes it on as ever.
bool TStepButton::focusNextPrevChild(bool next)
{
    if (isEnabled())
        return QPushButton::focusNextPrevChild(next);
    FocusHeir->setFocus(Qt::OtherFocusReason);
    return true;
}
