#pragma once

// A program's system calls as strace logs them, and the marks such a program sets around
// the part of its run that is looked at. Shared by the tests and the benchmarks.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <unistd.h>

// A call that stands out in a trace: the look at a path that exists nowhere.
inline void Mark(const char *what)
{
    (void)::access(what, F_OK);
}

// One call as strace shows it, and how many calls of its kind the process had made before,
// counting it: what strace's "when=" counts.
struct TracedCall
{
    QString name;
    QString arguments;
    QString result;
    int ordinal = 0;

    int Descriptor() const { return arguments.section(u',', 0, 0).toInt(); }
    bool Names(const char *base) const
    {
        return arguments.contains(QStringLiteral("\"%1\"").arg(QLatin1String(base)));
    }
    bool Failed() const { return result.startsWith(u'-'); }
};

// The calls of a strace log between the call that names the begin mark and the one that
// names the end mark.
inline QList<TracedCall> CallsBetween(const QByteArray &log, const QString &begin, const QString &end)
{
    static const QRegularExpression line(QStringLiteral("^(\\w+)\\((.*)\\)\\s+= (.*)$"));
    QList<TracedCall> calls;
    QHash<QString, int> seen;
    bool inside = false;
    for (const QByteArray &text : log.split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromLocal8Bit(text));
        if (!match.hasMatch())
            continue;
        const TracedCall call {
            match.captured(1), match.captured(2), match.captured(3), ++seen[match.captured(1)]};
        if (call.arguments.contains(begin))
            inside = true;
        else if (call.arguments.contains(end))
            inside = false;
        else if (inside)
            calls << call;
    }
    return calls;
}
