#pragma once

#include <QString>

#include <exception>

class QMessageBox;

// The program's message boxes.

// Widens a message box so that a window manager's title bar can show its whole
// caption beside its buttons; Qt sizes a box by its text alone.
void FitCaption(QMessageBox &box);

// The one box in which every failed command ends.
void ShowErrorBox(const QString &text);

// Runs an event handler so that no exception reaches Qt's event loop.
template<typename Handler> void RunGuarded(Handler &&handler)
{
    try {
        handler();
    } catch (const std::exception &error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
    }
}
