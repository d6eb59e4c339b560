#include "Application.h"

#include "QtMessageFilter.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QTranslator>

#include <clocale>
#include <csignal>
#include <langinfo.h>

// The window icon's pictures, compiled in; each file names its array "lichtorgel".
namespace icon16 {
#include "lichtorgel-16.xpm"
} // namespace icon16
namespace icon32 {
#include "lichtorgel.xpm"
} // namespace icon32
namespace icon64 {
#include "lichtorgel@2x.xpm"
} // namespace icon64

QString ApplicationTitle(const QString &executablePath)
{
    const QString name = QFileInfo(executablePath).completeBaseName();
    return name.left(1).toUpper() + name.mid(1).toLower();
}

namespace {

// The window was laid out for MS Sans Serif; where it is missing, Liberation Sans, as
// narrow, which ships with Debian. Asked for by a name that is there: a missing one sends
// Qt through fontconfig's whole list of fallbacks first.
QString WindowFontFamily()
{
    const QString designed = QStringLiteral("MS Sans Serif");
    return QFontDatabase::families().contains(designed, Qt::CaseInsensitive)
        ? designed
        : QStringLiteral("Liberation Sans");
}

} // namespace

void UseUtf8Characters()
{
    std::setlocale(LC_ALL, "");
    const bool utf8 = qstricmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_ALL, "C");
    if (utf8)
        return;
    // LC_ALL would win over LC_CTYPE; LANG takes its value for the other categories.
    if (const QByteArray all = qgetenv("LC_ALL"); !all.isEmpty()) {
        qputenv("LANG", all);
        qunsetenv("LC_ALL");
    }
    qputenv("LC_CTYPE", "C.UTF-8");
}

void PrepareApplication(QApplication &application)
{
    // A write past the file-size limit then fails with an error the save reports,
    // instead of killing the editor with the image in memory.
    std::signal(SIGXFSZ, SIG_IGN);
    FilterQtMessages();
    QCoreApplication::setApplicationName(ApplicationTitle(QCoreApplication::applicationFilePath()));
    QCoreApplication::setApplicationVersion(QStringLiteral(LICHTORGEL_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("local.zazezoderazavezuro.Lichtorgel"));

    // The program speaks German, so its numbers and dates are German too, whatever the
    // session's locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto *translator = new QTranslator(&application);
    if (translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);

    // For the whole program, so menus, tooltips and boxes match the window.
    QApplication::setFont(QFont(WindowFontFamily(), 8));
    auto icon = QIcon(QPixmap(icon32::lichtorgel));
    icon.addPixmap(QPixmap(icon16::lichtorgel)); // drawn for itself, for title bars
    icon.addPixmap(QPixmap(icon64::lichtorgel)); // for a pixel ratio of 2
    QApplication::setWindowIcon(icon);
}
