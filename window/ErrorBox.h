#pragma once

#include <QMessageBox>
#include <QString>

#include <exception>
#include <functional>

// The program's message boxes: every box it shows is built by ShowMessageBox, so all
// look alike; the error box, in which every failed command ends, is one of them.

// What one box shows.
struct TMessageBoxContent
{
    const char *name = nullptr; // its object name
    QMessageBox::Icon icon;
    QString caption;
    QString text; // shown as plain text: names in it may look like markup
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QWidget *parent = nullptr; // the box is centred on it, or without one on the screen
};

// Shows the box, modal, and returns the button that closed it. finish adds what only
// this box has (a picture, a link) before it is shown.
QMessageBox::StandardButton ShowMessageBox(
    const TMessageBoxContent &content, const std::function<void(QMessageBox &)> &finish = {});

// The one box in which every failed command ends: the text with a full stop, unless it
// has one.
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
