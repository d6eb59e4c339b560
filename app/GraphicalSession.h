#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Whether a graphical desktop can be reached at all: when neither DISPLAY nor
// WAYLAND_DISPLAY names one (and no platform was chosen, by QT_QPA_PLATFORM or
// -platform), says so in one German line on standard error.
bool GraphicalSessionNamed(const QString &program, const QStringList &arguments);

// While it lives, a display that is named but cannot be reached ends the program with
// one German line and exit code 1, instead of Qt's advice to reinstall and an abort.
// What Qt's platform code says on the way is held back, and passed on if all goes well.
class GraphicalSessionGuard
{
public:
    explicit GraphicalSessionGuard(const QString &program);
    ~GraphicalSessionGuard();
    GraphicalSessionGuard(const GraphicalSessionGuard &) = delete;
    GraphicalSessionGuard &operator=(const GraphicalSessionGuard &) = delete;
};
