#include "ProgramFile.h"

#include "ProgramMemory.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ProgramFileError::ProgramFileError(const QString &message)
    : std::runtime_error(message.toStdString())
{ }

QString ProgramFileError::message() const
{
    return QString::fromStdString(what());
}

namespace {

[[noreturn]] void Fail(const char *text, const QString &name)
{
    throw ProgramFileError(QString::fromUtf8(text).arg(name));
}

// Non-blocking, so that a FIFO cannot hang the editor before we see it is no file.
int OpenRegularFileForReading(const QString &name)
{
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        Fail("Datei %1 kann nicht geöffnet werden", name);
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        Fail("Datei %1 kann nicht geöffnet werden", name);
    }
    return fd;
}

// Reads up to one image; returns the byte count or -1 on a read error.
ssize_t ReadImage(int fd, ProgramImage &buffer)
{
    ssize_t total = 0;
    while (total < ImageSize) {
        const ssize_t got = ::read(fd, buffer.data() + total, ImageSize - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

// Finds the file a save replaces and whether it exists. A link is followed,
// so the file it points to is replaced and the link stays.
bool FindSaveTarget(QByteArray &target, struct stat &info)
{
    if (::lstat(target.constData(), &info) != 0)
        return false;
    if (!S_ISLNK(info.st_mode))
        return true;
    char resolved[PATH_MAX];
    if (::realpath(target.constData(), resolved))
        target = resolved;
    return ::stat(target.constData(), &info) == 0;
}

// Asked once: umask() can only be read by setting it.
mode_t ProcessUmask()
{
    static const mode_t mask = [] {
        const mode_t current = ::umask(022);
        ::umask(current);
        return current;
    }();
    return mask;
}

int CreateTemporaryBeside(const QByteArray &target, mode_t mode, QByteArray &temporary)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool WriteAll(int fd, const Pattern *bytes, ssize_t count)
{
    while (count > 0) {
        const ssize_t done = ::write(fd, bytes, count);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        count -= done;
    }
    return true;
}

} // namespace

void ReadProgramFile(const QString &name)
{
    const int fd = OpenRegularFileForReading(name);
    ProgramImage buffer;
    const ssize_t count = ReadImage(fd, buffer);
    ::close(fd);
    if (count < 0)
        Fail("Datei %1 kann nicht gelesen werden", name);
    std::copy_n(buffer.begin(), count, EpromImage.begin());
}

void WriteProgramFile(const QString &name)
{
    QByteArray target = QFile::encodeName(name);
    struct stat info
    {
    };
    const bool exists = FindSaveTarget(target, info);
    if (exists && !S_ISREG(info.st_mode))
        Fail("Datei %1 kann nicht erstellt werden", name);
    const mode_t mode = exists ? (info.st_mode & 07777) : 0666;

    // The new image goes to a file of its own beside the old one, which it
    // replaces only once every byte is on the disk.
    QByteArray temporary;
    const int fd = CreateTemporaryBeside(target, mode, temporary);
    if (fd < 0)
        Fail("Datei %1 kann nicht erstellt werden", name);
    const bool keepsMode = !exists || (mode & ProcessUmask()) == 0 || ::fchmod(fd, mode) == 0;
    const bool written = keepsMode && WriteAll(fd, EpromImage.data(), ImageSize) && ::fdatasync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        Fail("Datei %1 kann nicht geschrieben werden", name);
    }
}
