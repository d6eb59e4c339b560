#pragma once

class QMessageBox;

// Widens a message box so that a window manager's title bar can show its whole
// caption beside its buttons; Qt sizes a box by its text alone.
void FitCaption(QMessageBox &box);
