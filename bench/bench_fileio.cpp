// System calls and time of one load and one save of a program file.

#include "CallTrace.h"
#include "ProgramFile.h"
#include "ProgramMemory.h"
#include "Stats.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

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

// Under strace: one save of the image under the name, between two marks.
int TraceOneSave(const QString &path)
{
    Mark("/bench-mark/save-begin");
    WriteProgramFile(path);
    Mark("/bench-mark/save-end");
    return 0;
}

QStringList NamesOfCalls(const QByteArray &log, const QString &begin, const QString &end)
{
    QStringList names;
    for (const TracedCall &call : CallsBetween(log, begin, end))
        names << call.name;
    return names;
}

// The calls of one save in a process of its own; -1 when strace cannot run.
qsizetype CallsOfOneSave(const QString &path, const QString &log)
{
    const int status = QProcess::execute(
        "strace", {"-o", log, QCoreApplication::applicationFilePath(), "--trace-save", path});
    QFile traceFile(log);
    if (status != 0 || !traceFile.open(QIODevice::ReadOnly))
        return -1;
    return CallsBetween(traceFile.readAll(), "/bench-mark/save-begin", "/bench-mark/save-end").size();
}

// How many folders the name's path has, from the root.
qsizetype Depth(const QString &path)
{
    return QDir::cleanPath(path).count('/') - 1;
}

// The calls of a save of a new name, of an existing file (replaced) and of a file with a
// second link (written in place), in a folder shallow and one deep.
void PrintCallsPerSave(const QString &log)
{
    QTemporaryDir deep;
    QDir(deep.path()).mkpath("a/b/c");
    const QStringList names {
        QDir::temp().filePath(QString("bench-%1.EPR").arg(QCoreApplication::applicationPid())),
        deep.filePath("a/b/c/bench.EPR")};
    std::printf(
        "System calls of one save (`strace`, between two marks), by how deep the name is:\n\n| save ");
    for (const QString &name : names)
        std::printf("| %d folder%s deep ", int(Depth(name)), Depth(name) == 1 ? "" : "s");
    std::printf("|\n|---|---|---|\n");
    QList<qsizetype> counts[3];
    for (const QString &name : names) {
        counts[0] << CallsOfOneSave(name, log);
        counts[1] << CallsOfOneSave(name, log);
        ::link(QFile::encodeName(name).constData(), QFile::encodeName(name + ".zwilling").constData());
        counts[2] << CallsOfOneSave(name, log);
        QFile::remove(name + ".zwilling");
        QFile::remove(name);
    }
    const char *kinds[] = {"new name", "replaced", "in place (second link)"};
    for (int kind = 0; kind < 3; ++kind)
        std::printf("| %s | %d | %d |\n", kinds[kind], int(counts[kind][0]), int(counts[kind][1]));
    std::printf("\n");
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
    if (argc == 3 && QByteArray(argv[1]) == "--trace-save")
        return TraceOneSave(QString::fromLocal8Bit(argv[2]));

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

    PrintCallsPerSave(log);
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
