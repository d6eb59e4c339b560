#include "GraphicalSession.h"

#include <QList>
#include <QString>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QString Program;
QString Platform; // the platform chosen, empty for Qt's default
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
    std::fputs((Program + u": "_s + line + u'\n').toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// The platform chosen by -platform before QT_QPA_PLATFORM, as Qt has it; empty for none.
QString ChosenPlatform(const TStartupRequest &request)
{
    return request.platform.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : request.platform;
}

void HoldBack(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        Held.append({type, QString::fromUtf8(context.category), text});
        return;
    }
    // The display was asked before: here the platform plugin itself is missing or fails.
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
            std::fputs((message.text + u'\n').toLocal8Bit().constData(), stderr);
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

// Whether Qt will take X11: chosen by name (with or without the plugin's own options
// after ":"), or as Qt's default outside a Wayland session, where Qt may choose Wayland.
bool UsesX11(const QString &chosen)
{
    if (!chosen.isEmpty())
        return chosen.section(u':', 0, 0) == u"xcb"_s;
    return qEnvironmentVariable("XDG_SESSION_TYPE") != u"wayland"_s;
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
    if (!UsesX11(chosen) || X11DisplayAnswers(request.display))
        return true;
    if (display.name.isEmpty()) // X11 was chosen, and it needs a display after all
        Say(NoDisplayLine());
    else
        Say(u"braucht eine grafische Arbeitsfläche, doch die Anzeige „%1“ (%2) ist nicht erreichbar."_s.arg(
            display.name, display.namedBy));
    return false;
}

TGraphicalSessionGuard::TGraphicalSessionGuard(const QString &program, const TStartupRequest &request)
{
    Program = program;
    Platform = ChosenPlatform(request);
    PassedOn = qInstallMessageHandler(HoldBack);
}

TGraphicalSessionGuard::~TGraphicalSessionGuard()
{
    qInstallMessageHandler(PassedOn);
    PassOnHeld();
}
