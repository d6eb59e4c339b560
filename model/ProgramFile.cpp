#include "ProgramFile.h"

#include "ProgramMemory.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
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
    const QFileInfo existing(name);
    if (existing.exists() && !existing.isFile())
        Fail("Datei %1 kann nicht erstellt werden", name);

    // Unbuffered, so that a full disk shows in write() and never reaches commit().
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        Fail("Datei %1 kann nicht erstellt werden", name);
    const auto *bytes = reinterpret_cast<const char *>(EpromImage.data());
    if (file.write(bytes, ImageSize) != ImageSize) {
        file.cancelWriting();
        Fail("Datei %1 kann nicht geschrieben werden", name);
    }
    if (!file.commit())
        Fail("Datei %1 kann nicht geschrieben werden", name);
}
