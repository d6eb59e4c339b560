#include "MenuFixture.h"
#include "WindowFixture.h"

#include "FileFixture.h"
#include "UserGuide.h"

#include <QColor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QUrl>

#include <cstdlib>

namespace {

// For the sanitizer run's check that its suppressions leave a leak of ours reported: the
// bytes the variable names, allocated and forgotten.
// NOLINTBEGIN(clang-analyzer-unix.Malloc): the leak is the point.
[[gnu::noinline]] void LeakOnPurpose()
{
    [[maybe_unused]] static const void *volatile kept = nullptr;
    kept = std::malloc(size_t(qEnvironmentVariableIntValue("LICHTORGEL_LEAK_ON_PURPOSE")));
    kept = nullptr;
}
// NOLINTEND(clang-analyzer-unix.Malloc)

// Stands in for the desktop's program for file addresses and notes what it is asked to open.
class TDesktopStandIn : public QObject
{
    Q_OBJECT

public:
    TDesktopStandIn() { QDesktopServices::setUrlHandler("file", this, "open"); }
    ~TDesktopStandIn() override { QDesktopServices::unsetUrlHandler("file"); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl &address) { opened << address; }
};

// The middle of the help box's link, found on the screen by its underline: the lowest
// row in the link colour.
QPoint LinkPosition(QLabel *label)
{
    const QImage shot = label->grab().toImage();
    const QRgb link = label->palette().color(QPalette::Link).rgb();
    for (int y = shot.height() - 1; y >= 0; --y) {
        QList<int> columns;
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == link)
                columns << x;
        if (!columns.isEmpty())
            return (QPointF((columns.first() + columns.last()) / 2.0, y) / shot.devicePixelRatio()).toPoint();
    }
    qWarning("no link drawn");
    return {};
}

// Clicks the help box's link, then presses Enter, which should close the box.
void ClickLinkThenEnter(bool *closedByEnter)
{
    OnModal("HelpBox", [closedByEnter](QWidget *box) {
        // Active, as under a window manager, so that the click gives the focus for real.
        box->activateWindow();
        if (!QTest::qWaitForWindowActive(box))
            qWarning("help box did not become active");
        auto *label = box->findChild<QLabel *>("qt_msgbox_label");
        QTest::mouseClick(label, Qt::LeftButton, {}, LinkPosition(label));
        // Where a key pressed in the box goes.
        QTest::keyClick(box->focusWidget(), Qt::Key_Return);
        *closedByEnter = !box->isVisible();
        if (!*closedByEnter)
            qobject_cast<QDialog *>(box)->reject();
    });
}

// The title this test program gets from its file name, tst_helpmenu.
const QString Title = "Tst_helpmenu";

} // namespace

class TestHelpMenu : public QObject
{
    Q_OBJECT

    TBlinkomat *window = nullptr;

private slots:
    void init() { window = OpenWindow(); }
    void cleanup() { delete window; }

    void helpBoxLinksToTheUserGuide()
    {
        SeenBox help;
        bool linkTakesMouseAndKeys = false;
        OnModal("HelpBox", [&](QWidget *box) {
            const auto *label = box->findChild<QLabel *>("qt_msgbox_label");
            linkTakesMouseAndKeys = label->textInteractionFlags().testFlags(
                Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        });
        AnswerBox("HelpBox", &help);
        Trigger("Hilfe2");
        QVERIFY(linkTakesMouseAndKeys);
        QCOMPARE(help.caption, QString("Information"));
        QCOMPARE(help.icon, QMessageBox::Information);
        QCOMPARE(help.buttons, QMessageBox::Ok);
        const QStringList lines = QTextDocumentFragment::fromHtml(help.text).toPlainText().split('\n');
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QString("Eine WinHelp-Datei existiert zu diesem Programm"));
        QCOMPARE(lines[1], QString("nicht. Bitte auf die Popup-Hilfstexte achten!"));
        QCOMPARE(lines[2], QString("Weitere Hilfe zu dem Themenkomplex 5-Kanal-Lichtorgel unter:"));
        const QUrl address(lines[3]);
        QVERIFY2(address.isLocalFile() && QFileInfo(address.toLocalFile()).isFile(), qPrintable(lines[3]));
        QVERIFY(ReadAll(address.toLocalFile()).contains("<html lang=\"de\">"));
        QVERIFY2(help.text.contains(QString("<a href=\"%1\">").arg(lines[3])), qPrintable(help.text));
    }

    void helpLinkOpensTheGuideAndEnterThenClosesTheBox()
    {
        const TDesktopStandIn desktop;
        bool closedByEnter = false;
        ClickLinkThenEnter(&closedByEnter);
        Trigger("Hilfe2");
        QCOMPARE(desktop.opened, QList<QUrl> {QUrl::fromLocalFile(UserGuidePath())});
        QVERIFY(closedByEnter);
    }

    void guideThatCannotBeOpenedIsNamed()
    {
        // Qt's offscreen platform, like a bare window manager, has no program for file
        // addresses; on X11 the tests put an xdg-open in the path that finds none, or leave
        // none there at all, so that Qt looks for a program itself.
        if (QGuiApplication::platformName() != "offscreen" && !qEnvironmentVariableIsSet("FAILING_XDG_OPEN")
            && !qEnvironmentVariableIsSet("NO_OPENER"))
            QSKIP("only the offscreen platform is sure to have no program for file addresses");
        if (qEnvironmentVariableIsSet("LICHTORGEL_LEAK_ON_PURPOSE"))
            LeakOnPurpose();
        // The box says it in German; Qt's English line about it stays off the terminal.
        QTest::failOnWarning(QRegularExpression("launcher|openDocument"));
        SeenBox error;
        int errors = 0;
        AnswerEvery("GuideErrorBox", &error, &errors);
        bool closedByEnter = false;
        ClickLinkThenEnter(&closedByEnter);
        Trigger("Hilfe2");
        // Where xdg-open is asked, its answer comes once it has ended; one box, not more.
        QTRY_VERIFY2(errors > 0, "no GuideErrorBox came");
        QTest::qWait(100);
        QCOMPARE(errors, 1);
        QCOMPARE(error.caption, Title);
        QCOMPARE(error.icon, QMessageBox::Warning);
        QCOMPARE(error.buttons, QMessageBox::Ok);
        QCOMPARE(error.text,
            QString("Die Anleitung konnte nicht geöffnet werden.\nSie liegt in der Datei\n%1")
                .arg(UserGuidePath()));
        QCOMPARE(error.format, Qt::PlainText);
        QVERIFY(closedByEnter);
    }

    // Of Qt's English lines only those the program answers itself, or that concern a window
    // system the offscreen platform has not, are held back: any other line, a near one too,
    // reaches the terminal.
    void otherQtLinesReachTheTerminal_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("line");
        QTest::newRow("another plugin's note") << int(QtWarningMsg) << "This plugin does not support raise()";
        QTest::newRow("size hints and more")
            << int(QtWarningMsg) << "This plugin does not support propagateSizeHints() now";
        QTest::newRow("launcher, critical")
            << int(QtCriticalMsg) << "Unable to detect a launcher for 'file:///a'";
        QTest::newRow("launcher unquoted")
            << int(QtWarningMsg) << "Unable to detect a launcher for file:///a";
        QTest::newRow("a warning of its own") << int(QtWarningMsg) << "QFile::open: File access not granted";
    }
    void otherQtLinesReachTheTerminal()
    {
        QFETCH(int, type);
        QFETCH(QString, line);
        // A line that never comes fails the test.
        QTest::ignoreMessage(QtMsgType(type), qPrintable(line));
        if (type == QtCriticalMsg)
            qCritical("%s", qPrintable(line));
        else
            qWarning("%s", qPrintable(line));
    }

    // The box shows the program's own picture, its five lamps, in place of an icon.
    void aboutBoxNamesTheProgram()
    {
        SeenBox about;
        QImage picture;
        OnModal("AboutBox", [&about, &picture](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            about = Seen(box);
            picture = box->iconPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        Trigger("ber1");
        QCOMPARE(about.caption, "Über " + Title);
        QCOMPARE(about.buttons, QMessageBox::Ok);
        QCOMPARE(picture.size(), QSize(32, 32));
        for (QRgb lamp : {0xFF00B000u, 0xFF00FFFFu, 0xFF0000FFu, 0xFFFFFF00u, 0xFFFF0000u}) {
            bool shown = false;
            for (int y = 0; y < picture.height() && !shown; ++y)
                for (int x = 0; x < picture.width() && !shown; ++x)
                    shown = picture.pixel(x, y) == lamp;
            QVERIFY2(shown, qPrintable(QColor(lamp).name() + " is missing"));
        }
        QCOMPARE(about.text,
            "Zazezoderazavezuro-Zevirivud 1.0.0\n\n"
            "Editor für die Programme einer 5-Kanal-Lichtorgel mit EPROM.\n\n"
            "Von den Entwicklern von Zazezoderazavezuro-Zevirivud.");
    }
};

QTEST_MAIN(TestHelpMenu)
#include "tst_helpmenu.moc"
