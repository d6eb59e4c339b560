#include "RunButtons.h"

#include <QKeySequence>
#include <QShortcut>
#include <QToolButton>

void TakeKeys(QToolButton *button)
{
    button->setFocusPolicy(Qt::TabFocus);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut
            = new QShortcut(QKeySequence(key), button, button, &QToolButton::click, Qt::WidgetShortcut);
        // A held key must not start and stop the run over and over.
        shortcut->setAutoRepeat(false);
    }
}

void SwitchRunButtons(QToolButton *on, QToolButton *off, QWidget *heir)
{
    on->setEnabled(true);
    if (off->hasFocus()) {
        if (heir)
            heir->setFocus(Qt::OtherFocusReason); // does nothing where heir is disabled
        if (off->hasFocus())
            on->setFocus(Qt::OtherFocusReason);
    }
    off->setEnabled(false);
}
