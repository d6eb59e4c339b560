// The real program started with arguments: what it prints, where, and how it ends,
// with a display of the offscreen kind and with none at all.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void answersWithoutAWindow_data()
    {
        // Each row on one line, as a table reads.
        // clang-format off
        QTest::addColumn<QString>("display"); // offscreen, none, or an X display to try
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode"); // -1: the editor starts and loads the first file
        QTest::addColumn<QString>("stream");
        QTest::addColumn<QString>("said"); // all of it where the program ends, else its first line
        const QString usage = "Aufruf: lichtorgel [Optionen] [DATEI.epr]\n"
                              "Zazezoderazavezuro-Zevirivud: Lichtprogramme für eine 5-Kanal-Lichtorgel mit EPROM\n"
                              "bearbeiten, auf fünf LEDs anzeigen, im Tempo der Lichtorgel abspielen und als\n"
                              "4096 Byte große .epr-Datei für das EPROM-Programmiergerät laden und speichern.\n"
                              "\n"
                              "Optionen:\n"
                              "  -h, --help      diese Hilfe zeigen und enden\n"
                              "  -v, --version   Name und Version zeigen und enden\n"
                              "\n"
                              "Argumente:\n"
                              "  DATEI.epr       dieses Lichtprogramm beim Start laden\n";
        const QString version = "lichtorgel (Zazezoderazavezuro-Zevirivud) 1.0.0\n";
        const auto wrong = [&usage](const QString &problem) { return "lichtorgel: " + problem + "\n\n" + usage; };
        QTest::newRow("--help") << "offscreen" << QStringList {"--help"} << 0 << "out" << usage;
        QTest::newRow("-h, no display") << "none" << QStringList {"-h"} << 0 << "out" << usage;
        QTest::newRow("--version, no display") << "none" << QStringList {"--version"} << 0 << "out" << version;
        QTest::newRow("-v") << "offscreen" << QStringList {"-v"} << 0 << "out" << version;
        QTest::newRow("unknown option") << "offscreen" << QStringList {"--blinken"} << 2 << "err" << wrong("unbekannte Option „--blinken“");
        QTest::newRow("unknown letter, no display") << "none" << QStringList {"-q", "lauf.epr"} << 2 << "err" << wrong("unbekannte Option „-q“");
        QTest::newRow("unknown word, as typed") << "offscreen" << QStringList {"-blinken"} << 2 << "err" << wrong("unbekannte Option „-blinken“");
        QTest::newRow("-display without its value") << "none" << QStringList {"-display"} << 2 << "err" << wrong("Option „-display“ braucht einen Wert");
        QTest::newRow("-display=, which Qt would ignore") << ":1998" << QStringList {"-display=:1999"} << 2 << "err" << wrong("bei „-display“ steht der Wert getrennt dahinter: -display WERT");
        QTest::newRow("--platform=, which Qt would ignore") << "none" << QStringList {"--platform=offscreen"} << 2 << "err" << wrong("bei „--platform“ steht der Wert getrennt dahinter: --platform WERT");
        QTest::newRow("-style=, which Qt takes") << "offscreen" << QStringList {"-style=fusion", "a.epr", "b.epr"} << -1 << "err" << "lichtorgel: nur die erste Datei wird geladen, nicht: b.epr";
        QTest::newRow("a file after -- that looks like an option") << "offscreen" << QStringList {"--", "-display=a.epr", "b.epr"} << -1 << "err" << "lichtorgel: nur die erste Datei wird geladen, nicht: b.epr";
        QTest::newRow("a value that looks like an option") << "offscreen" << QStringList {"-qwindowtitle", "-display=x", "a.epr", "b.epr"} << -1 << "err" << "lichtorgel: nur die erste Datei wird geladen, nicht: b.epr";
        QTest::newRow("an empty word names no file") << "offscreen" << QStringList {"", "a.epr", "b.epr"} << -1 << "err" << "lichtorgel: nur die erste Datei wird geladen, nicht: b.epr";
        QTest::newRow("Qt's -visual and -testability") << "offscreen" << QStringList {"-visual", "TrueColor", "-testability", "a.epr", "b.epr"} << -1 << "err" << "lichtorgel: nur die erste Datei wird geladen, nicht: b.epr";
        QTest::newRow("no display") << "none" << QStringList {} << 1 << "err" << "lichtorgel: braucht eine grafische Arbeitsfläche, doch DISPLAY und WAYLAND_DISPLAY sind leer.";
        QTest::newRow("display not reachable") << ":1999" << QStringList {} << 1 << "err" << "lichtorgel: braucht eine grafische Arbeitsfläche, doch die Anzeige „:1999“ (DISPLAY) ist nicht erreichbar.";
        QTest::newRow("-display, no DISPLAY") << "none" << QStringList {"-display", ":1999"} << 1 << "err" << "lichtorgel: braucht eine grafische Arbeitsfläche, doch die Anzeige „:1999“ (-display) ist nicht erreichbar.";
        QTest::newRow("--display before DISPLAY") << ":1998" << QStringList {"--display", ":1999"} << 1 << "err" << "lichtorgel: braucht eine grafische Arbeitsfläche, doch die Anzeige „:1999“ (-display) ist nicht erreichbar.";
        QTest::newRow("-platform offscreen, no display") << "none" << QStringList {"-platform", "offscreen", "a.epr", "b.epr"} << -1 << "err" << "lichtorgel: nur die erste Datei wird geladen, nicht: b.epr";
        QTest::newRow("a platform Qt cannot load") << ":1999" << QStringList {"-platform", "keine"} << 1 << "err" << "lichtorgel: die Plattform „keine“ von Qt lässt sich nicht starten.";
        QTest::newRow("two files") << "offscreen" << QStringList {"a.epr", "b.epr"} << -1 << "err" << "lichtorgel: nur die erste Datei wird geladen, nicht: b.epr";
        QTest::newRow("three files") << "offscreen" << QStringList {"a.epr", "b.epr", "c.epr"} << -1 << "err" << "lichtorgel: nur die erste Datei wird geladen, nicht: b.epr, c.epr";
        QTest::newRow("one file, which says nothing") << "offscreen" << QStringList {"a.epr"} << -1 << "err" << "";
        // clang-format on
    }
    void answersWithoutAWindow()
    {
        QFETCH(QString, display);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, stream);
        QFETCH(QString, said);
        Expect(Environment(display), arguments, exitCode, stream, said);
    }

    // The German line comes from asking the display, not from reading what Qt says: it
    // stays when Qt says nothing on the way.
    void unreachableDisplayIsToldWhateverQtSays_data()
    {
        // Each row on one line, as a table reads.
        // clang-format off
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("firstLine");
        const QString unreachable = "lichtorgel: braucht eine grafische Arbeitsfläche, doch die Anzeige „:1999“ (DISPLAY) ist nicht erreichbar.";
        QTest::newRow("Qt's X11 messages off") << "QT_LOGGING_RULES" << "qt.qpa.*=false" << unreachable;
        QTest::newRow("all of Qt's messages off") << "QT_LOGGING_RULES" << "*=false" << unreachable;
        QTest::newRow("X11 chosen by name") << "QT_QPA_PLATFORM" << "xcb" << unreachable;
        QTest::newRow("X11 chosen, with an option of its own") << "QT_QPA_PLATFORM" << "xcb:nograb" << unreachable;
        QTest::newRow("X11 chosen in capitals") << "QT_QPA_PLATFORM" << "XCB" << unreachable;
        QTest::newRow("X11 after Wayland, which has no compositor") << "QT_QPA_PLATFORM" << "wayland;xcb" << unreachable;
        QTest::newRow("a Wayland session without its compositor, X11 after it") << "XDG_SESSION_TYPE" << "wayland" << unreachable;
        // clang-format on
    }
    void unreachableDisplayIsToldWhateverQtSays()
    {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(QString, firstLine);
        QProcessEnvironment environment = Environment(":1999");
        environment.insert(variable, value);
        Expect(environment, {}, 1, "err", firstLine);
    }

    // A minimal system sets no locale, or "C": the editor starts as anywhere else, with its
    // own line alone, and nothing of Qt's about the character set.
    void startsSilentlyWithoutALocale_data()
    {
        QTest::addColumn<QStringList>("locale"); // the locale variables set, as NAME=VALUE
        QTest::newRow("none set") << QStringList {};
        QTest::newRow("LANG=C") << QStringList {"LANG=C"};
        QTest::newRow("LC_ALL=C") << QStringList {"LC_ALL=C"};
        QTest::newRow("LC_ALL=POSIX over LANG=C.UTF-8") << QStringList {"LC_ALL=POSIX", "LANG=C.UTF-8"};
    }
    void startsSilentlyWithoutALocale()
    {
        QFETCH(QStringList, locale);
        QProcessEnvironment environment = Environment("offscreen");
        for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG", "LANGUAGE"})
            environment.remove(name);
        for (const QString &setting : locale)
            environment.insert(setting.section('=', 0, 0), setting.section('=', 1));
        Expect(environment, {"a.epr", "b.epr"}, -1, "err",
            "lichtorgel: nur die erste Datei wird geladen, nicht: b.epr");
    }

    // In a Wayland session, or with Wayland chosen first, Qt takes Wayland: a dead X display
    // is then no reason to refuse to start. Run by tests/wayland-session, which starts a
    // compositor of its own.
    void waylandStartsWhateverDISPLAYSays_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        // Each row on one line, as a table reads.
        // clang-format off
        QTest::newRow("a Wayland session") << "XDG_SESSION_TYPE" << "wayland";
        QTest::newRow("Wayland chosen before X11") << "QT_QPA_PLATFORM" << "wayland;xcb";
        // clang-format on
    }
    void waylandStartsWhateverDISPLAYSays()
    {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        const QString compositor = qEnvironmentVariable("WAYLAND_DISPLAY");
        if (compositor.isEmpty())
            QSKIP("no Wayland compositor; tests/wayland-session starts one");
        QProcessEnvironment environment = Environment(":1999");
        environment.insert("WAYLAND_DISPLAY", compositor);
        environment.insert(variable, value);
        Expect(environment, {"a.epr", "b.epr"}, -1, "err",
            "lichtorgel: nur die erste Datei wird geladen, nicht: b.epr");
    }

    // With a DISPLAY that answers, a -display that does not is the one named, not DISPLAY's
    // server asked in its place; where X11 fails on a display that answers, the line names
    // the platform tried. Run by tests/x-session, which starts an X server of its own.
    void displayNamedIsTheOneAsked_data()
    {
        // Each row on one line, as a table reads.
        // clang-format off
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("withoutPlugins"); // a copy of the program whose qt.conf names no plugins
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        const QString unreachable = "lichtorgel: braucht eine grafische Arbeitsfläche, doch die Anzeige „:1999“ (-display) ist nicht erreichbar.";
        const QString noX11 = "lichtorgel: die Plattform „xcb“ von Qt lässt sich nicht starten.";
        QTest::newRow("-display, which does not answer") << QStringList {"-display", ":1999"} << false << 1 << unreachable;
        QTest::newRow("--display, which does not answer") << QStringList {"--display", ":1999", "a.epr"} << false << 1 << unreachable;
        QTest::newRow("X11 without its plugin") << QStringList {} << true << 1 << noX11;
        QTest::newRow("X11 chosen, without its plugin") << QStringList {"-platform", "xcb"} << true << 1 << noX11;
        QTest::newRow("DISPLAY, which answers") << QStringList {"a.epr", "b.epr"} << false << -1 << "lichtorgel: nur die erste Datei wird geladen, nicht: b.epr";
        QTest::newRow("DISPLAY, which answers, one file") << QStringList {"a.epr"} << false << -1 << "";
        // clang-format on
    }
    void displayNamedIsTheOneAsked()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, withoutPlugins);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        const QString display = qEnvironmentVariable("DISPLAY");
        if (display.isEmpty())
            QSKIP("no X display; tests/x-session starts one");
        const QTemporaryDir copy;
        const QString program = withoutPlugins ? copy.filePath("lichtorgel") : LICHTORGEL_PROGRAM;
        if (withoutPlugins) {
            QVERIFY(QFile::copy(LICHTORGEL_PROGRAM, program));
            QFile settings(copy.filePath("qt.conf"));
            QVERIFY(settings.open(QIODevice::WriteOnly));
            QVERIFY(settings.write("[Paths]\nPlugins=/nonexistent\n") > 0);
        }
        Expect(Environment(display), arguments, exitCode, "err", said, program);
    }

private:
    // The test's environment without a display, and then with the one the row names.
    static QProcessEnvironment Environment(const QString &display)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            environment.remove(name);
        // A session has a runtime folder; without one, Wayland's library says so itself.
        static const QTemporaryDir runtime;
        if (!environment.contains("XDG_RUNTIME_DIR"))
            environment.insert("XDG_RUNTIME_DIR", runtime.path());
        if (display == "offscreen")
            environment.insert("QT_QPA_PLATFORM", "offscreen");
        else if (display != "none")
            environment.insert("DISPLAY", display);
        return environment;
    }

    // Whether the folder watched has seen one of its files opened since the last call; the
    // folder's own opening does not count.
    static bool FileOpened(int watch)
    {
        alignas(inotify_event) char events[4096];
        const ssize_t got = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + at);
            if (event->len > 0)
                return true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
        return false;
    }

    // How long a row waits for the program to load its file or to end: it does either in a
    // fraction of a second, so a row that waits longer has found a fault and says so.
    static constexpr int PatienceMs = 5000;

    // Starts the program in a folder that holds the files the rows name, and checks what it
    // says on stream (all of it where it ends with 0 or 2, else its first line) and how it ends; exitCode -1:
    // it goes on to load the first file, which it does only once its window is up, and is still running then.
    static void Expect(const QProcessEnvironment &environment, const QStringList &arguments, int exitCode,
        const QString &stream, const QString &expected, const QString &executable = LICHTORGEL_PROGRAM)
    {
        const QTemporaryDir folder;
        for (const char *name : {"a.epr", "-display=a.epr"}) {
            QFile file(QDir(folder.path()).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(folder.path()).constData(), IN_OPEN) >= 0);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(folder.path());
        program.start(executable, arguments);
        QVERIFY(program.waitForStarted());
        bool loaded = false;
        if (exitCode < 0) {
            const auto loadedOrEnded = [&] {
                loaded = loaded || FileOpened(watch);
                return loaded || program.state() != QProcess::Running;
            };
            // Not QTRY_VERIFY, which waits twice as long again after the time is up.
            QVERIFY2(QTest::qWaitFor(loadedOrEnded, PatienceMs),
                qPrintable(QString("waited %1 ms for the program to open a.epr, or to end").arg(PatienceMs)));
        }
        const bool running = program.state() == QProcess::Running;
        const bool ended = exitCode < 0 ? !running : program.waitForFinished(PatienceMs);
        if (program.state() == QProcess::Running) {
            program.kill();
            program.waitForFinished();
        }
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        const QString err = QString::fromUtf8(program.readAllStandardError());
        const QString &said = stream == "out" ? out : err;
        // Help, version and the usage after a wrong call are compared whole.
        QCOMPARE(exitCode == 0 || exitCode == 2 ? said : said.section('\n', 0, 0), expected);
        if (exitCode < 0) {
            QVERIFY2(loaded && running, qPrintable("the program ended before it loaded a.epr: " + err));
            QVERIFY2(!err.contains("locale"), qPrintable(err)); // nothing of Qt's about the character set
            return;
        }
        QVERIFY2(ended, qPrintable(QString("the program still running after %1 ms").arg(PatienceMs)));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        QCOMPARE(stream == "out" ? err : out, QString());
        if (exitCode == 1)
            QCOMPARE(err.count('\n'), 1); // one clear line, and nothing of Qt's
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
