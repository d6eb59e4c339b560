#include "GraphicalSession.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QString Program;
QString Unreachable; // the line that says which display did not answer
QString Platform; // the platform chosen, empty for Qt's default
QtMessageHandler PassedOn = nullptr;
struct HeldMessage
{
    QtMsgType type;
    QString category;
    QString text;
};
QList<HeldMessage> Held;

void Say(const QString &line)
{
    std::fputs((Program + u": "_s + line + u'\n').toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// Whether the X11 plugin failed to reach its display, as opposed to a platform plugin
// that could not be found or loaded at all.
bool DisplayRefused()
{
    return std::any_of(Held.cbegin(), Held.cend(), [](const HeldMessage &message) {
        return message.category == u"qt.qpa.xcb"_s
            && message.text.contains(u"could not connect to display"_s);
    });
}

void HoldBack(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        Held.append({type, QString::fromUtf8(context.category), text});
        return;
    }
    if (DisplayRefused()) {
        Say(Unreachable);
    } else {
        // No display was tried: the platform plugin itself is missing or cannot be loaded.
        Say(u"die Plattform „%1“ von Qt lässt sich nicht starten."_s.arg(
            Platform.isEmpty() ? u"xcb"_s : Platform));
    }
    std::_Exit(1);
}

void PassOnHeld()
{
    for (const HeldMessage &message : std::exchange(Held, {})) {
        const QByteArray category = message.category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
        if (PassedOn)
            PassedOn(message.type, context, message.text);
        else
            std::fputs((message.text + u'\n').toLocal8Bit().constData(), stderr);
    }
}

// The value Qt takes for one of its own options, read as Qt reads them: "-name value" or
// "--name value", the last one counting.
QString QtOptionValue(const QStringList &arguments, QStringView name)
{
    QString value;
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        QStringView word = arguments[i];
        if (word.startsWith(u"--"))
            word = word.mid(1);
        if (word.size() == name.size() + 1 && word.startsWith(u'-') && word.mid(1) == name)
            value = arguments[++i];
    }
    return value;
}

struct NamedDisplay
{
    QString name;
    QString namedBy;
};

// The display Qt's platform plugin connects to: -display before DISPLAY, as the X11
// plugin has it, and WAYLAND_DISPLAY when neither names one.
NamedDisplay DisplayToTry(const QStringList &arguments)
{
    if (const QString option = QtOptionValue(arguments, u"display"); !option.isEmpty())
        return {option, u"-display"_s};
    if (const QString display = qEnvironmentVariable("DISPLAY"); !display.isEmpty())
        return {display, u"DISPLAY"_s};
    return {qEnvironmentVariable("WAYLAND_DISPLAY"), u"WAYLAND_DISPLAY"_s};
}

QString NoDisplayLine()
{
    return u"braucht eine grafische Arbeitsfläche, doch DISPLAY und WAYLAND_DISPLAY sind leer."_s;
}

QString UnreachableLine(const NamedDisplay &display)
{
    if (display.name.isEmpty())
        return NoDisplayLine(); // a platform was chosen that needs a display after all
    return u"braucht eine grafische Arbeitsfläche, doch die Anzeige „%1“ (%2) ist nicht erreichbar."_s.arg(
        display.name, display.namedBy);
}

} // namespace

bool GraphicalSessionNamed(const QString &program, const QStringList &arguments)
{
    const bool platformChosen
        = qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !QtOptionValue(arguments, u"platform").isEmpty();
    if (platformChosen || !DisplayToTry(arguments).name.isEmpty())
        return true;
    Program = program;
    Say(NoDisplayLine());
    return false;
}

GraphicalSessionGuard::GraphicalSessionGuard(const QString &program, const QStringList &arguments)
{
    Program = program;
    Unreachable = UnreachableLine(DisplayToTry(arguments));
    Platform = QtOptionValue(arguments, u"platform");
    if (Platform.isEmpty())
        Platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    PassedOn = qInstallMessageHandler(HoldBack);
}

GraphicalSessionGuard::~GraphicalSessionGuard()
{
    qInstallMessageHandler(PassedOn);
    PassOnHeld();
}
