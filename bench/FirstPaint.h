#pragma once

// Ends a start-up measurement: once the window has painted its first frame,
// prints the resident memory and quits.

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>

inline long ResidentKiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    const auto line = std::find_if(
        lines.begin(), lines.end(), [](const QByteArray &l) { return l.startsWith("VmRSS:"); });
    return line == lines.end() ? -1 : line->mid(6).trimmed().split(' ').first().toLong();
}

class FirstPaintReporter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !reported) {
            reported = true;
            // Queued, so the frame has been painted and flushed when we report.
            QTimer::singleShot(0, [] {
                std::printf("painted %ld\n", ResidentKiB());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    bool reported = false;
};

inline void ReportFirstPaint(QWidget *window)
{
    window->installEventFilter(new FirstPaintReporter(window));
}
