#pragma once

// Helpers shared by the tests that load and save program files.

#include "ProgramMemory.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

inline QByteArray ImageBytes()
{
    return QByteArray(reinterpret_cast<const char *>(EpromImage.data()), ImageSize);
}

inline QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Makes a folder the working folder for the length of a test, and the previous one again after it.
class WorkingFolder
{
public:
    explicit WorkingFolder(const QString &folder)
        : previous(QDir::currentPath())
    {
        QDir::setCurrent(folder);
    }
    ~WorkingFolder() { QDir::setCurrent(previous); }
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;

private:
    QString previous;
};

// Lowers this process's file size limit, so the next write runs out of room. The
// signal the kernel then sends is ignored here, unless the test is whether the
// program ignores it itself.
class FileSizeLimit
{
public:
    enum Signal { IgnoreSignal, LeaveSignalToProgram };
    explicit FileSizeLimit(rlim_t bytes, Signal signal = IgnoreSignal)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = signal == IgnoreSignal ? std::signal(SIGXFSZ, SIG_IGN) : SIG_ERR;
        rlimit lowered = saved;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        if (previousHandler != SIG_ERR)
            std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit saved {};
    void (*previousHandler)(int) = nullptr;
};
