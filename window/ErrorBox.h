#pragma once

#include <QString>

#include <exception>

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
