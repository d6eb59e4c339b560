#pragma once

class QToolButton;
class QWidget;

// Start and Stop from the keyboard. Tab reaches them but a click does not take the focus,
// so a mouse user's focus stays where it is; Space presses them, as any button, and so do
// Return and Enter, as on the window's push buttons.
void TakeKeys(QToolButton *button);

// Enables on and disables off. A focus on off goes straight to heir when it can take it,
// else to on, so the key that pressed one button presses the other next, and the focus
// never runs through the window's controls.
void SwitchRunButtons(QToolButton *on, QToolButton *off, QWidget *heir);
