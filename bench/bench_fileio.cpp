// System calls and time of one load and one save of a program file.

#include "CallTrace.h"
#include "ProgramFile.h"
#include "ProgramMemory.h"
#include "Stats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Under strace: one load and one save, each between two marks.
int TraceOnce(const QString &path)
{
    WriteProgramFile(path); // the file exists, as when a program is saved again
    Mark("/bench-mark/read-begin");
    ReadProgramFile(path);
    Mark("/bench-mark/read-end");
    Mark("/bench-mark/write-begin");
    WriteProgramFile(path);
    Mark("/bench-mark/write-end");
    return 0;
}

QStringList NamesOfCalls(const QByteArray &log, const QString &begin, const QString &end)
{
    QStringList names;
    for (const TracedCall &call : CallsBetween(log, begin, end))
        names << call.name;
    return names;
}

QList<double> Times(void (*operation)(const QString &), const QString &path, int runs)
{
    QList<double> times;
    QElapsedTimer clock;
    for (int i = 0; i < runs; ++i) {
        clock.start();
        operation(path);
        times << clock.nsecsElapsed() / 1e3;
    }
    return times;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--trace-once")
        return TraceOnce(QString::fromLocal8Bit(argv[2]));

    QTemporaryDir folder;
    const QString path = folder.filePath("bench.EPR");
    const QString log = folder.filePath("trace.log");
    for (int i = 0; i < ImageSize; ++i)
        EpromImage[i] = static_cast<Pattern>(i * 7);
    WriteProgramFile(path);

    const int status = QProcess::execute(
        "strace", {"-o", log, QCoreApplication::applicationFilePath(), "--trace-once", path});
    QFile traceFile(log);
    if (status != 0 || !traceFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "strace did not run (status %d)\n", status);
        return 1;
    }
    const QByteArray trace = traceFile.readAll();
    const QStringList reads = NamesOfCalls(trace, "/bench-mark/read-begin", "/bench-mark/read-end");
    const QStringList writes = NamesOfCalls(trace, "/bench-mark/write-begin", "/bench-mark/write-end");

    const QList<double> readTimes = Times(ReadProgramFile, path, 2000);
    const QList<double> writeTimes = Times(WriteProgramFile, path, 300);

    std::printf("File I/O of one 4096-byte image %s\n", MachineNote());
    std::printf(
        "| operation | system calls | floor | calls | median us | p99 us |\n|---|---|---|---|---|---|\n");
    std::printf("| ReadProgramFile | %d | 3 (open, read, close) | %s | %.1f | %.1f |\n", int(reads.size()),
        qPrintable(reads.join(' ')), Median(readTimes), Percentile(readTimes, 0.99));
    std::printf("| WriteProgramFile | %d | 4 (open, write, close, rename) | %s | %.1f | %.1f |\n",
        int(writes.size()), qPrintable(writes.join(' ')), Median(writeTimes), Percentile(writeTimes, 0.99));
    return 0;
}
