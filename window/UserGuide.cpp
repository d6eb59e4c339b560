#include "UserGuide.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString UserGuidePath()
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    const QString guide = QStringLiteral("share/lichtorgel/anleitung.html");
    const QStringList places {programFolder.filePath(QStringLiteral("../") + guide), programFolder.filePath(guide)};
    for (const QString &place : places) {
        const QFileInfo file(place);
        if (file.isFile())
            return file.canonicalFilePath();
    }
    return QDir::cleanPath(places.first());
}
