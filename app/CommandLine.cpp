#include "CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The options the application object reads itself; accepted here and left to it.
const QStringList QtOptionsWithValue {u"platform"_s, u"platformpluginpath"_s, u"platformtheme"_s, u"plugin"_s,
    u"display"_s, u"geometry"_s, u"qwindowgeometry"_s, u"qwindowicon"_s, u"qwindowtitle"_s, u"session"_s,
    u"style"_s, u"stylesheet"_s, u"name"_s, u"title"_s};
const QStringList QtFlags {u"reverse"_s, u"nograb"_s, u"dograb"_s, u"sync"_s, u"widgetcount"_s};

QString Usage(const QString &program)
{
    return uR"(Aufruf: %1 [Optionen] [DATEI.epr]
Zazezoderazavezuro-Zevirivud: Lichtprogramme für eine 5-Kanal-Lichtorgel mit EPROM
bearbeiten, auf fünf LEDs anzeigen, im Tempo der Lichtorgel abspielen und als
4096 Byte große .epr-Datei für das EPROM-Programmiergerät laden und speichern.

Optionen:
  -h, --help      diese Hilfe zeigen und enden
  -v, --version   Name und Version zeigen und enden

Argumente:
  DATEI.epr       dieses Lichtprogramm beim Start laden
)"_s.arg(program);
}

void Print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

void AddQtOptions(QCommandLineParser &parser)
{
    for (const QString &name : QtOptionsWithValue) {
        QCommandLineOption option(name, {}, u"wert"_s);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const QString &name : QtFlags) {
        QCommandLineOption option(name);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

} // namespace

StartupRequest ReadCommandLine(const QStringList &arguments)
{
    const QString program = QFileInfo(arguments.value(0, u"lichtorgel"_s)).fileName();
    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform), not bundles of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList {u"h"_s, u"help"_s});
    const QCommandLineOption version(QStringList {u"v"_s, u"version"_s});
    parser.addOption(help);
    parser.addOption(version);
    AddQtOptions(parser);

    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        const QString problem = unknown.isEmpty()
            ? u"fehlerhafter Aufruf"_s
            : u"unbekannte Option „%1%2“"_s.arg(unknown.first().size() == 1 ? u"-"_s : u"--"_s, unknown.first());
        Print(stderr, u"%1: %2\n\n%3"_s.arg(program, problem, Usage(program)));
        return {2, {}};
    }
    if (parser.isSet(help)) {
        Print(stdout, Usage(program));
        return {0, {}};
    }
    if (parser.isSet(version)) {
        Print(stdout, u"%1 (Zazezoderazavezuro-Zevirivud) %2\n"_s.arg(program, QStringLiteral(LICHTORGEL_VERSION)));
        return {0, {}};
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        Print(stderr, u"%1: nur die erste Datei wird geladen, nicht: %2\n"_s.arg(program, files.mid(1).join(u", "_s)));
    return {std::nullopt, files.value(0)};
}
