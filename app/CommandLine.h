#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

// What the command line asks for: to end at once with an exit code (help, version,
// a wrong option), or to start the editor, with a program file to load if one is named.
struct TStartupRequest
{
    std::optional<int> exitCode;
    QString file;
    // The values Qt takes for its options -platform and -display, empty when not given.
    QString platform;
    QString display;
};

// Reads the arguments in German, and says on standard output or standard error what
// a user must know. Qt's own options (-platform, -display, -style, …) are let through
// for the application object. Needs no application object and no display.
TStartupRequest ReadCommandLine(const QStringList &arguments);

// Writes text in the session's encoding, at once.
void Print(std::FILE *stream, const QString &text);
