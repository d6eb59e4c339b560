#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Whether a graphical desktop can be reached at all: when no display is named (by -display,
// DISPLAY or WAYLAND_DISPLAY) and no platform was chosen (by -platform or QT_QPA_PLATFORM),
// says so in one German line on standard error.
bool GraphicalSessionNamed(const QString &program, const QStringList &arguments);

// While it lives, a display that is named but cannot be reached ends the program with
// one German line that names it, and exit code 1, instead of Qt's advice to reinstall and
// an abort; so does a platform plugin that cannot be loaded. What Qt's platform code says
// on the way is held back, and passed on if all goes well.
class GraphicalSessionGuard
{
public:
    GraphicalSessionGuard(const QString &program, const QStringList &arguments);
    ~GraphicalSessionGuard();
    GraphicalSessionGuard(const GraphicalSessionGuard &) = delete;
    GraphicalSessionGuard &operator=(const GraphicalSessionGuard &) = delete;
};
