#include "DroppedFile.h"

#include <QMimeData>
#include <QSysInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// A file address names a file of the machine it names; none, "localhost" and this machine's
// own name, as some file managers write it, are this one.
bool OnThisMachine(const QUrl &url)
{
    const QString host = url.host();
    return host.isEmpty() || host == u"localhost"_s
        || host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<QString> DroppedProgramName(const QMimeData *data)
{
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile() || !OnThisMachine(urls.front()))
        return std::nullopt;
    // Without the host, which would make the name one of a network share.
    return urls.front().adjusted(QUrl::RemoveAuthority).toLocalFile();
}
