#include "GraphicalSession.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QString Program;
QString Platform; // the platform chosen, empty for Qt's default
QString DisplayOption; // the value of -display, empty when not given
QString Unreachable; // the line that says the X display did not answer
QtMessageHandler PassedOn = nullptr;
struct THeldMessage
{
    QtMsgType type;
    QString category;
    QString text;
};
QList<THeldMessage> Held;

void Say(const QString &line)
{
    Print(stderr, Program + u": "_s + line + u'\n');
}

// The platform chosen by -platform before QT_QPA_PLATFORM, as Qt has it; empty for none.
QString ChosenPlatform(const TStartupRequest &request)
{
    return request.platform.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : request.platform;
}

// Whether a platform named is X11's, with or without the plugin's own options after ":";
// Qt takes a plugin's name in any case.
bool IsX11(const QString &platform)
{
    return platform.section(u':', 0, 0).compare(u"xcb"_s, Qt::CaseInsensitive) == 0;
}

// Whether Qt tries X11 at all: chosen among others, or by default, which ends with X11.
bool TriesX11(const QString &chosen)
{
    const QStringList platforms = chosen.split(u';');
    return chosen.isEmpty() || std::any_of(platforms.cbegin(), platforms.cend(), IsX11);
}

// Asks the X server as Qt's X11 plugin will: a connection to the display named, or to
// DISPLAY's when none is.
bool X11DisplayAnswers(const QString &name)
{
    const QByteArray display = name.toLocal8Bit();
    xcb_connection_t *connection = xcb_connect(name.isEmpty() ? nullptr : display.constData(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

void HoldBack(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        Held.append({type, QString::fromUtf8(context.category), text});
        return;
    }
    // Every platform tried failed. Where X11 was one of them, its display may be why.
    if (TriesX11(Platform) && !X11DisplayAnswers(DisplayOption))
        Say(Unreachable);
    else
        Say(u"die Plattform „%1“ von Qt lässt sich nicht starten."_s.arg(
            Platform.isEmpty() ? u"xcb"_s : Platform));
    std::_Exit(1);
}

void PassOnHeld()
{
    for (const THeldMessage &message : std::exchange(Held, {})) {
        const QByteArray category = message.category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
        if (PassedOn)
            PassedOn(message.type, context, message.text);
        else
            Print(stderr, message.text + u'\n');
    }
}

struct TNamedDisplay
{
    QString name;
    QString namedBy;
};

// The display Qt's platform plugin connects to: -display before DISPLAY, as the X11
// plugin has it, and WAYLAND_DISPLAY when neither names one.
TNamedDisplay DisplayToTry(const TStartupRequest &request)
{
    if (!request.display.isEmpty())
        return {request.display, u"-display"_s};
    if (const QString display = qEnvironmentVariable("DISPLAY"); !display.isEmpty())
        return {display, u"DISPLAY"_s};
    return {qEnvironmentVariable("WAYLAND_DISPLAY"), u"WAYLAND_DISPLAY"_s};
}

QString NoDisplayLine()
{
    return u"braucht eine grafische Arbeitsfläche, doch DISPLAY und WAYLAND_DISPLAY sind leer."_s;
}

QString UnreachableLine(const TNamedDisplay &display)
{
    if (display.name.isEmpty()) // X11 was chosen, and it needs a display after all
        return NoDisplayLine();
    return u"braucht eine grafische Arbeitsfläche, doch die Anzeige „%1“ (%2) ist nicht erreichbar."_s.arg(
        display.name, display.namedBy);
}

} // namespace

bool GraphicalSessionReachable(const QString &program, const TStartupRequest &request)
{
    Program = program;
    const QString chosen = ChosenPlatform(request);
    const TNamedDisplay display = DisplayToTry(request);
    if (chosen.isEmpty() && display.name.isEmpty()) {
        Say(NoDisplayLine());
        return false;
    }
    // Whether a display named answers is asked only once Qt has failed to reach it (the
    // guard below): a connection of its own before Qt's would slow every start.
    return true;
}

TGraphicalSessionGuard::TGraphicalSessionGuard(const QString &program, const TStartupRequest &request)
{
    Program = program;
    Platform = ChosenPlatform(request);
    DisplayOption = request.display;
    Unreachable = UnreachableLine(DisplayToTry(request));
    PassedOn = qInstallMessageHandler(HoldBack);
}

TGraphicalSessionGuard::~TGraphicalSessionGuard()
{
    qInstallMessageHandler(PassedOn);
    PassOnHeld();
}
