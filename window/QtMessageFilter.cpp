#include "QtMessageFilter.h"

#include <QString>

using namespace Qt::StringLiterals;

namespace {

QtMessageHandler PassedOn = nullptr;

bool TellsTheUserNothing(QtMsgType type, const QString &text)
{
    return type == QtWarningMsg
        && (text == u"This plugin does not support propagateSizeHints()"_s
            || text.startsWith(u"Unable to detect a launcher for '"_s)
            || text.startsWith(u"This plugin does not support QPlatformServices::openDocument() for '"_s));
}

void Filter(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (!TellsTheUserNothing(type, text))
        PassedOn(type, context, text);
}

} // namespace

void FilterQtMessages()
{
    // Once only: a second filter would pass its messages on to itself.
    if (!PassedOn)
        PassedOn = qInstallMessageHandler(Filter);
}
