#include "UserGuide.h"

#include "ErrorBox.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

using namespace Qt::StringLiterals;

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

namespace {

void TellGuideNotOpened(QWidget *parent, const QString &path)
{
    ShowMessageBox({"GuideErrorBox", QMessageBox::Warning, QCoreApplication::applicationName(),
                       u"Die Anleitung konnte nicht geöffnet werden.\nSie liegt in der Datei\n%1"_s.arg(path),
                       QMessageBox::Ok, QMessageBox::NoButton, parent},
        // so the path can be copied
        [](QMessageBox &box) { box.setTextInteractionFlags(Qt::TextSelectableByMouse); });
}

// On X11 and Wayland Qt hands the address to xdg-open and counts it opened as soon as
// that runs; that no program took it (exit codes 3 and 4) shows only when it ends.
void OpenWithXdgOpen(const QString &opener, QWidget *parent, const QString &path)
{
    // No parent: a browser that xdg-open becomes may outlive the box and the editor.
    auto *process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    const QPointer<QWidget> box(parent);
    QObject::connect(
        process, &QProcess::finished, qApp, [process, box, path](int code, QProcess::ExitStatus how) {
            process->deleteLater();
            if (how == QProcess::NormalExit && (code == 3 || code == 4))
                TellGuideNotOpened(box, path);
        });
    QObject::connect(
        process, &QProcess::errorOccurred, qApp, [process, box, path](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            process->deleteLater();
            TellGuideNotOpened(box, path);
        });
    process->start(opener, {QUrl::fromLocalFile(path).toString()});
}

} // namespace

void OpenUserGuide(QWidget *parent)
{
    const QString path = UserGuidePath();
    const QString platform = QGuiApplication::platformName();
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty()
        && (platform == QStringLiteral("xcb") || platform.startsWith(QStringLiteral("wayland"))))
        OpenWithXdgOpen(opener, parent, path);
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        TellGuideNotOpened(parent, path);
}
