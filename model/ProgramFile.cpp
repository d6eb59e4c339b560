#include "ProgramFile.h"

#include "ProgramMemory.h"
#include "SaveTarget.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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

// A short name of its own, so that a target name near the system's limit still has a
// temporary beside it; hidden, so that one left by a kill does not clutter the file dialog.
Descriptor CreateTemporaryIn(int folder, QByteArray &temporary)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = ".lichtorgel-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return Descriptor(fd);
    }
    return Descriptor();
}

bool HasExtendedAttributes(int fd)
{
    return ::flistxattr(fd, nullptr, 0) > 0;
}

bool WriteImageAt(int fd, const ProgramImage &image)
{
    for (ssize_t offset = 0; offset < ImageSize;) {
        const ssize_t done = ::pwrite(fd, image.data() + offset, ImageSize - offset, offset);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        offset += done;
    }
    return true;
}

enum class Outcome { Done, Failed, NotPossible };

// A new file beside the old one, made exactly like it (owner, group, mode), takes its
// place once every byte is on the disk: a kill or a full disk leaves the old file whole.
// Not possible when the old file could not be copied exactly: other links to it,
// extended attributes or an ACL, an owner we may not give, no room for a file beside it.
Outcome ReplaceByRename(const SaveTarget &target)
{
    if (target.info.st_nlink != 1 || HasExtendedAttributes(target.file.get()))
        return Outcome::NotPossible;
    QByteArray temporary;
    Descriptor file = CreateTemporaryIn(target.folder.get(), temporary);
    if (!file.valid())
        return Outcome::NotPossible;
    const auto discard = [&](Outcome outcome) {
        file.close();
        ::unlinkat(target.folder.get(), temporary.constData(), 0);
        return outcome;
    };
    struct stat made {};
    // The owner first: a change of owner clears the set-id bits, which the mode then gives back.
    const bool alike = ::fstat(file.get(), &made) == 0
        && ((made.st_uid == target.info.st_uid && made.st_gid == target.info.st_gid)
            || ::fchown(file.get(), target.info.st_uid, target.info.st_gid) == 0)
        && !HasExtendedAttributes(file.get()) && ::fchmod(file.get(), target.info.st_mode & 07777) == 0;
    if (!alike)
        return discard(Outcome::NotPossible);
    if (!WriteImageAt(file.get(), EpromImage) || ::fdatasync(file.get()) != 0 || !file.close())
        return discard(Outcome::Failed);
    if (!FolderStillHolds(target))
        return discard(Outcome::NotPossible);
    if (::renameat(target.folder.get(), temporary.constData(), target.folder.get(), target.base.constData()) != 0)
        return discard(Outcome::Failed);
    // The folder too, so a power cut cannot bring back the old file after a reported save.
    return ::fsync(target.folder.get()) == 0 ? Outcome::Done : Outcome::Failed;
}

// Writes into the file itself, which so keeps everything that makes it that file. The
// room for the whole image is reserved first, so a full disk fails before a byte
// changes; writing over reserved bytes then needs no new space. That does not hold on
// copy-on-write file systems (Btrfs, ZFS), where a full disk can still stop the write
// part way.
Outcome WriteInPlace(const SaveTarget &target)
{
    const int fd = target.file.get();
    const bool written = ::posix_fallocate(fd, 0, ImageSize) == 0 && WriteImageAt(fd, EpromImage)
        && ::ftruncate(fd, ImageSize) == 0 && ::fdatasync(fd) == 0;
    return written ? Outcome::Done : Outcome::Failed;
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
    std::optional<SaveTarget> target = OpenSaveTarget(QFile::encodeName(name));
    if (!target)
        Fail("Datei %1 kann nicht erstellt werden", name);
    Outcome outcome = ReplaceByRename(*target);
    if (outcome == Outcome::NotPossible)
        outcome = WriteInPlace(*target);
    const bool closed = target->file.close();
    if (outcome != Outcome::Done || !closed) {
        RemoveIfCreated(*target);
        Fail("Datei %1 kann nicht geschrieben werden", name);
    }
}
