// The real program started with arguments: what it prints, where, and how it ends,
// with a display of the offscreen kind and with none at all.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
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
        QTest::addColumn<QString>("firstLine");
        const QString usage = "Aufruf: lichtorgel [Optionen] [DATEI.epr]";
        const QString version = "lichtorgel (Zazezoderazavezuro-Zevirivud) 1.0.0";
        QTest::newRow("--help") << "offscreen" << QStringList {"--help"} << 0 << "out" << usage;
        QTest::newRow("-h, no display") << "none" << QStringList {"-h"} << 0 << "out" << usage;
        QTest::newRow("--version, no display") << "none" << QStringList {"--version"} << 0 << "out" << version;
        QTest::newRow("-v") << "offscreen" << QStringList {"-v"} << 0 << "out" << version;
        QTest::newRow("unknown option") << "offscreen" << QStringList {"--blinken"} << 2 << "err" << "lichtorgel: unbekannte Option „--blinken“";
        QTest::newRow("unknown letter, no display") << "none" << QStringList {"-q", "lauf.epr"} << 2 << "err" << "lichtorgel: unbekannte Option „-q“";
        QTest::newRow("unknown word, as typed") << "offscreen" << QStringList {"-blinken"} << 2 << "err" << "lichtorgel: unbekannte Option „-blinken“";
        QTest::newRow("-display without its value") << "none" << QStringList {"-display"} << 2 << "err" << "lichtorgel: Option „-display“ braucht einen Wert";
        QTest::newRow("-display=, which Qt would ignore") << ":1998" << QStringList {"-display=:1999"} << 2 << "err" << "lichtorgel: bei „-display“ steht der Wert getrennt dahinter: -display WERT";
        QTest::newRow("--platform=, which Qt would ignore") << "none" << QStringList {"--platform=offscreen"} << 2 << "err" << "lichtorgel: bei „--platform“ steht der Wert getrennt dahinter: --platform WERT";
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
        // clang-format on
    }
    void answersWithoutAWindow()
    {
        QFETCH(QString, display);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, stream);
        QFETCH(QString, firstLine);
        Expect(Environment(display), arguments, exitCode, stream, firstLine);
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
        // A session has its runtime folder, where a compositor would have its socket; without
        // one (su, a cron job) Wayland's library would add a line of its own.
        const QTemporaryDir runtime;
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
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

private:
    // The test's environment without a display, and then with the one the row names.
    static QProcessEnvironment Environment(const QString &display)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            environment.remove(name);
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

    // Starts the program in a folder that holds the files the rows name, and checks its
    // first line on stream and how it ends; exitCode -1: it goes on to load the first file,
    // which it does only once its window is up, and is still running then.
    static void Expect(const QProcessEnvironment &environment, const QStringList &arguments, int exitCode,
        const QString &stream, const QString &firstLine)
    {
        const QTemporaryDir folder;
        for (const char *name : {"a.epr", "-display=a.epr"}) {
            QFile file(QDir(folder.path()).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(folder.path()).constData(), IN_OPEN) >= 0);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(folder.path());
        program.setReadChannel(stream == "out" ? QProcess::StandardOutput : QProcess::StandardError);
        program.start(LICHTORGEL_PROGRAM, arguments);
        QVERIFY(program.waitForStarted());
        const QDeadlineTimer deadline(30000);
        bool waiting = exitCode < 0;
        while (waiting && !program.canReadLine())
            waiting = program.waitForReadyRead(int(deadline.remainingTime()));
        bool loaded = false;
        const auto loadedOrEnded = [&] {
            loaded = loaded || FileOpened(watch);
            return loaded || program.state() != QProcess::Running;
        };
        if (exitCode < 0)
            QTRY_VERIFY_WITH_TIMEOUT(loadedOrEnded(), 30000);
        ::close(watch);
        const bool running = program.state() == QProcess::Running;
        const bool ended = exitCode < 0 ? !running : program.waitForFinished(int(deadline.remainingTime()));
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        const QString err = QString::fromUtf8(program.readAllStandardError());
        const QString &said = stream == "out" ? out : err;
        QCOMPARE(said.section('\n', 0, 0), firstLine);
        if (exitCode < 0) {
            QVERIFY2(loaded && running, qPrintable(err));
            QVERIFY2(!err.contains("locale"), qPrintable(err)); // nothing of Qt's about the character set
            return;
        }
        QVERIFY(ended);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        QCOMPARE(stream == "out" ? err : out, QString());
        if (exitCode == 1)
            QCOMPARE(err.count('\n'), 1); // one clear line, and nothing of Qt's
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
