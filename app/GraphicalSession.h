#pragma once

#include "CommandLine.h"

#include <QString>

// Whether the graphical desktop that Qt will use can be reached; when not, says so in one
// German line on standard error. No display named (by -display, DISPLAY or WAYLAND_DISPLAY)
// and no platform chosen (by -platform or QT_QPA_PLATFORM): nothing to reach. X11, Qt's
// platform unless another is chosen or the session is Wayland's: the X server named is
// asked itself, so the answer does not hang on how Qt words its messages.
bool GraphicalSessionReachable(const QString &program, const TStartupRequest &request);

// While it lives, a platform plugin that cannot be started ends the program with one
// German line that names it, and exit code 1, instead of Qt's advice to reinstall and an
// abort. What Qt's platform code says on the way is held back, and passed on if all goes
// well.
class TGraphicalSessionGuard
{
public:
    TGraphicalSessionGuard(const QString &program, const TStartupRequest &request);
    ~TGraphicalSessionGuard();
    TGraphicalSessionGuard(const TGraphicalSessionGuard &) = delete;
    TGraphicalSessionGuard &operator=(const TGraphicalSessionGuard &) = delete;
};
