#include "UserGuide.h"

#include "ErrorBox.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

QString UserGuidePath()
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    const QString guide = QStringLiteral("share/lichtorgel/anleitung.html");
    const QStringList places {
        programFolder.filePath(QStringLiteral("../") + guide), programFolder.filePath(guide)};
    for (const QString &place : places) {
        const QFileInfo file(place);
        if (file.isFile())
            return file.canonicalFilePath();
    }
    return QDir::cleanPath(places.first());
}

void OpenUserGuide(QWidget *parent)
{
    const QString path = UserGuidePath();
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return;
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
        QStringLiteral("Die Anleitung konnte nicht geöffnet werden.\nSie liegt in der Datei\n%1").arg(path),
        QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("GuideErrorBox"));
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse); // so the path can be copied
    FitCaption(box);
    box.exec();
}
