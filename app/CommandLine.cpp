#include "CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The options the application object reads itself; accepted here and left to it.
const QStringList QtOptionsWithValue {u"platform"_s, u"platformpluginpath"_s, u"platformtheme"_s, u"plugin"_s,
    u"display"_s, u"geometry"_s, u"qwindowgeometry"_s, u"qwindowicon"_s, u"qwindowtitle"_s, u"session"_s,
    u"style"_s, u"stylesheet"_s, u"name"_s, u"title"_s, u"visual"_s};
const QStringList QtFlags {
    u"reverse"_s, u"nograb"_s, u"dograb"_s, u"sync"_s, u"widgetcount"_s, u"testability"_s};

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

// The option word as it was typed ("-visual" or "--visual"), for an option the parser names.
QString AsTyped(const QStringList &arguments, const QString &name)
{
    for (const QString &word : arguments.mid(1)) {
        QString bare = word.section(u'=', 0, 0);
        if (bare == u'-' + name || bare == u"--"_s + name)
            return bare;
    }
    return (name.size() == 1 ? u"-"_s : u"--"_s) + name;
}

// The option word without its dashes, or nothing for a word that is no option.
QString OptionName(const QString &word)
{
    if (!word.startsWith(u'-') || word == u"-"_s)
        return {};
    return word.mid(word.startsWith(u"--"_s) ? 2 : 1);
}

// Qt reads the value of most of its own options only as the next word; "-display=:1"
// would be taken here and then ignored by Qt, which would start on another display.
// Qt's style options take "=" too. After "--" and in an option's value, words are no options.
QString JoinedQtValue(const QStringList &arguments)
{
    const QStringList joinedTaken {u"style"_s, u"stylesheet"_s};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString option = OptionName(arguments[i]);
        if (arguments[i] == u"--"_s)
            break;
        if (QtOptionsWithValue.contains(option))
            ++i; // its value follows
        const QString name = option.section(u'=', 0, 0);
        if (option.contains(u'=') && QtOptionsWithValue.contains(name) && !joinedTaken.contains(name))
            return arguments[i].section(u'=', 0, 0);
    }
    return {};
}

// Why the parser refused the words: an unknown option, a value missing, or a value joined
// to a Qt option by "=".
QString Problem(const QStringList &arguments, const QCommandLineParser &parser)
{
    if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty())
        return u"unbekannte Option „%1“"_s.arg(AsTyped(arguments, unknown.first()));
    const QString last = arguments.size() > 1 ? arguments.last() : QString();
    if (QtOptionsWithValue.contains(OptionName(last)))
        return u"Option „%1“ braucht einen Wert"_s.arg(last);
    return u"fehlerhafter Aufruf"_s;
}

// The value Qt takes for one of its own options, read as Qt reads them: "-name value" or
// "--name value", anywhere on the line, the last one counting.
QString QtOptionValue(const QStringList &arguments, QStringView name)
{
    QString value;
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        QStringView word = arguments[i];
        if (word.startsWith(u"--"))
            word = word.mid(1);
        if (word.size() == name.size() + 1 && word.startsWith(u'-') && word.mid(1) == name)
            value = arguments[++i];
    }
    return value;
}

TStartupRequest EndWith(int exitCode)
{
    TStartupRequest request;
    request.exitCode = exitCode;
    return request;
}

} // namespace

void Print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

TStartupRequest ReadCommandLine(const QStringList &arguments)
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

    const QString joined = JoinedQtValue(arguments);
    if (!parser.parse(arguments) || !joined.isEmpty()) {
        const QString problem = !joined.isEmpty()
            ? u"bei „%1“ steht der Wert getrennt dahinter: %1 WERT"_s.arg(joined)
            : Problem(arguments, parser);
        Print(stderr, u"%1: %2\n\n%3"_s.arg(program, problem, Usage(program)));
        return EndWith(2);
    }
    if (parser.isSet(help)) {
        Print(stdout, Usage(program));
        return EndWith(0);
    }
    if (parser.isSet(version)) {
        Print(stdout,
            u"%1 (Zazezoderazavezuro-Zevirivud) %2\n"_s.arg(program, QStringLiteral(LICHTORGEL_VERSION)));
        return EndWith(0);
    }
    QStringList files = parser.positionalArguments();
    files.removeAll(QString()); // an empty word names no file

    if (files.size() > 1)
        Print(stderr,
            u"%1: nur die erste Datei wird geladen, nicht: %2\n"_s.arg(program, files.mid(1).join(u", "_s)));
    return {std::nullopt, files.value(0), QtOptionValue(arguments, u"platform"),
        QtOptionValue(arguments, u"display")};
}
