#pragma once

#include "CommandLine.h"

#include <QString>

// Whether the graphical desktop that Qt will use can be reached; when not, says so in one
// German line on standard error. No display named (by -display, DISPLAY or WAYLAND_DISPLAY)
// and no platform chosen (by -platform or QT_QPA_PLATFORM): nothing to reach. X11 the one
// platform Qt will try (chosen alone, or Qt's default outside a Wayland session): the X
// server named is asked itself, so the answer does not hang on how Qt words its messages.
bool GraphicalSessionReachable(const QString &program, const TStartupRequest &request);

// While it lives, platforms that all fail to start end the program with one German line,
// and exit code 1, instead of Qt's advice to reinstall and an abort: the line that names
// the display where X11 was among them and its server does not answer, the line that
// names the platform otherwise. What Qt's platform code says on the way is held back, and
// passed on if all goes well.
class TGraphicalSessionGuard
{
public:
    TGraphicalSessionGuard(const QString &program, const TStartupRequest &request);
    ~TGraphicalSessionGuard();
    TGraphicalSessionGuard(const TGraphicalSessionGuard &) = delete;
    TGraphicalSessionGuard &operator=(const TGraphicalSessionGuard &) = delete;
};
