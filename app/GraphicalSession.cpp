#include "GraphicalSession.h"

#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QString Program;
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

void HoldBack(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        const QString display = qEnvironmentVariable("DISPLAY");
        const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
        Say(u"braucht eine grafische Arbeitsfläche, doch die Anzeige „%1“ (%2) ist nicht erreichbar."_s.arg(
            display.isEmpty() ? wayland : display, display.isEmpty() ? u"WAYLAND_DISPLAY"_s : u"DISPLAY"_s));
        std::_Exit(1);
    }
    Held.append({type, QString::fromUtf8(context.category), text});
}

} // namespace

bool GraphicalSessionNamed(const QString &program, const QStringList &arguments)
{
    const bool platformChosen = qEnvironmentVariableIsSet("QT_QPA_PLATFORM")
        || arguments.contains(u"-platform"_s) || arguments.contains(u"--platform"_s);
    if (platformChosen || !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    Program = program;
    Say(u"braucht eine grafische Arbeitsfläche, doch DISPLAY und WAYLAND_DISPLAY sind leer."_s);
    return false;
}

GraphicalSessionGuard::GraphicalSessionGuard(const QString &program)
{
    Program = program;
    PassedOn = qInstallMessageHandler(HoldBack);
}

GraphicalSessionGuard::~GraphicalSessionGuard()
{
    qInstallMessageHandler(PassedOn);
    for (const HeldMessage &message : std::exchange(Held, {})) {
        const QByteArray category = message.category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
        if (PassedOn)
            PassedOn(message.type, context, message.text);
        else
            std::fputs((message.text + u'\n').toLocal8Bit().constData(), stderr);
    }
}
