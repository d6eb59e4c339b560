#pragma once

#include "CommandLine.h"

#include <QString>

// Whether there is a graphical desktop for Qt to reach; when not, says so in one German
// line on standard error. No display named (by -display, DISPLAY or WAYLAND_DISPLAY) and no
// platform chosen (by -platform or QT_QPA_PLATFORM): nothing to reach. A display that is
// named but does not answer is told by TGraphicalSessionGuard once Qt has failed to reach
// it, so a start that works asks the X server only once, through Qt.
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
