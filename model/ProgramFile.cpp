#include "ProgramFile.h"

#include "NameWalk.h"
#include "NewImageFile.h"
#include "ProgramMemory.h"
#include "SaveTarget.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/limits.h>
#include <optional>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <tuple>
#include <unistd.h>

TProgramFileError::TProgramFileError(const QString &message)
    : std::runtime_error(message.toStdString())
{ }

QString TProgramFileError::message() const
{
    return QString::fromStdString(what());
}

namespace {

[[noreturn]] void Fail(const char *text, const QString &name)
{
    throw TProgramFileError(QString::fromUtf8(text).arg(name));
}

// Non-blocking, so that a FIFO cannot hang the editor. What that cannot open, a name
// longer than PATH_MAX (which the kernel refuses whole) or a file under a file server's
// lease (which a plain open waits for), is looked up part by part as a save looks it up,
// so that what was saved under a long name loads again, and opened once seen to be a
// regular file.
TDescriptor OpenRegularFileForReading(const QString &name)
{
    const QByteArray path = QFile::encodeName(name);
    TDescriptor file(::openat(AT_FDCWD, path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid() && (errno == ENAMETOOLONG || errno == EWOULDBLOCK)) {
        std::optional<TFoundName> found = FindName(path);
        if (found && S_ISREG(found->entry.st_mode))
            file = OpenFound(*found, O_RDONLY);
    }
    struct stat info = {};
    if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        Fail("Datei %1 kann nicht geöffnet werden", name);
    return file;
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

// A failed listing may hide attributes a new file would drop, so it counts as having some;
// a file system that keeps none (FUSE without them) answers EOPNOTSUPP. The names are
// listed, not only counted: overlayfs counts hidden ones of its own in the size alone.
bool HasExtendedAttributes(int fd)
{
    char names[XATTR_LIST_MAX];
    const ssize_t size = ::flistxattr(fd, names, sizeof names);
    return size > 0 || (size < 0 && errno != EOPNOTSUPP);
}

// The file's flags as chattr sets them (d, A, S, ...); 0 where the file system keeps none,
// nothing when they cannot be read.
std::optional<int> FlagsOf(int fd)
{
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0)
        return flags;
    if (errno == ENOTTY || errno == EOPNOTSUPP)
        return 0;
    return std::nullopt;
}

bool WriteImageAt(int fd, off_t from, off_t to)
{
    for (off_t offset = from; offset < to;) {
        const ssize_t done = ::pwrite(fd, EpromImage.data() + offset, to - offset, offset);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        offset += done;
    }
    return true;
}

// The folder opened so that it can be flushed, which needs read permission.
TDescriptor OpenForFlush(int folder)
{
    return TDescriptor(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// A rename refused for a reason that writing into the file does not share: the file is a
// mount point of its own (bind-mounted, as containers do), or the folder refuses renames.
bool RenameRefused(int error)
{
    return error == EBUSY || error == EXDEV || error == EPERM || error == EACCES;
}

// A full disk or quota stops a new file, where writing over the old file's own blocks
// needs no new room.
bool NoRoom(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

enum class TOutcome {
    Done,
    Failed, // the file could not be written
    NotCreated, // no new file could be made
    NotPossible, // not this way: write in place instead
    Moved, // the name no longer holds the file opened: start over from the name
};

// Owner, group and mode of the old file, the mode given last; then read back (into made),
// because the kernel silently drops a set-gid bit that a saver outside the group gives, and
// a file system may keep an inherited ACL that the old file does not have.
bool MadeAlike(int fd, const struct stat &old, struct stat &made)
{
    if (::fstat(fd, &made) != 0)
        return false;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    return ::fchmod(fd, old.st_mode & 07777) == 0 && ::fstat(fd, &made) == 0 && made.st_mode == old.st_mode
        && made.st_uid == old.st_uid && made.st_gid == old.st_gid && !HasExtendedAttributes(fd);
}

// A new file beside the old one, made exactly like it, takes its place once every byte
// is on the disk: a kill leaves the old file whole. Not possible when the old file cannot
// be copied exactly (other links, attributes or an ACL, an owner, mode or flag we may not
// give), the folder cannot be read for its flush or takes no new file (that of a
// descriptor's link in /proc), the disk has no room for a second file, or the rename is
// refused.
TOutcome ReplaceByRename(const TSaveTarget &target, struct stat &written, TDescriptor &kept)
{
    const std::optional<int> flags = target.info.st_nlink == 1 ? FlagsOf(target.file.get()) : std::nullopt;
    if (!flags || HasExtendedAttributes(target.file.get()))
        return TOutcome::NotPossible;
    const TDescriptor folder = OpenForFlush(target.folder.get());
    if (!folder.valid())
        return TOutcome::NotPossible;
    TNewImageFile file(target.folder.get(), 0600);
    if (!file.valid())
        return TOutcome::NotPossible;
    // Flags first, while the file is still ours to change; read back, as some may not stay.
    if (FlagsOf(file.get()) != flags
        && (::ioctl(file.get(), FS_IOC_SETFLAGS, &*flags) != 0 || FlagsOf(file.get()) != flags))
        return TOutcome::NotPossible;
    if (!WriteImageAt(file.get(), 0, ImageSize))
        return NoRoom(errno) ? TOutcome::NotPossible : TOutcome::Failed;
    if (!MadeAlike(file.get(), target.info, written))
        return TOutcome::NotPossible;
    if (::fsync(file.get()) != 0)
        return NoRoom(errno) ? TOutcome::NotPossible : TOutcome::Failed;
    if (!NameHolds(target.name, target.info))
        return TOutcome::Moved;
    if (!file.TakeNameOfFile(target.base))
        return RenameRefused(errno) ? TOutcome::NotPossible : TOutcome::Failed;
    kept = file.ReleaseFile();
    // The folder too, so a power cut cannot bring back the old file after a reported save.
    return ::fsync(folder.get()) == 0 ? TOutcome::Done : TOutcome::Failed;
}

// Two saves into one file at once would mix their images; each holds the file's lock (our
// own, advisory) while it writes, and waits up to 2 s for a save that holds it. A reader
// may hold it too, for as long as it likes: after that wait, the save writes as a plain
// write would.
void WaitForOtherSaves(int fd)
{
    for (int tries = 0; tries < 200 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK; ++tries) {
        const timespec pause {0, 10'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

// Writes into the file itself, which so keeps everything that makes it that file.
TOutcome WriteInPlace(const TSaveTarget &target)
{
    const int fd = target.file.get();
    const off_t oldSize = target.info.st_size;
    rlimit limit {};
    // A size limit below the image would stop the write part way.
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur < rlim_t(ImageSize))
        return TOutcome::Failed;
    WaitForOtherSaves(fd);
    // Looked at before anything changes, so that a file moved away keeps even its times.
    if (!NameHolds(target.name, target.info))
        return TOutcome::Moved;
    // Room for the whole image is reserved first, without changing the file's size: a
    // full disk then fails before a byte changes, and writing over reserved bytes needs no
    // new space. A reservation that fails part way gives back what it took past the end.
    const bool reserved = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, ImageSize) == 0;
    if (!reserved && errno != EOPNOTSUPP && errno != ENOSYS) {
        std::ignore = ::ftruncate(fd, oldSize); // the save has failed, and says so
        return TOutcome::Failed;
    }
    // Where nothing can be reserved (ext2, ext3, many network and FUSE file systems) the
    // part past the old end goes first, so a full disk is met before a byte of the old image
    // changes and the old size can be put back; a kill between the two writes leaves a short
    // file's old head before the new tail. On copy-on-write file systems (Btrfs, ZFS) even a
    // reserved write can meet a full disk part way.
    const off_t untouched = reserved ? 0 : std::min<off_t>(oldSize, ImageSize);
    if (!WriteImageAt(fd, untouched, ImageSize) || !WriteImageAt(fd, 0, untouched)) {
        // A file that grew gets its old size back; where the tail went first, that is all
        // that changed (a hole in the old head that finds no room changes nothing either).
        if (untouched >= oldSize)
            std::ignore = ::ftruncate(fd, oldSize); // the save has failed, and says so
        return TOutcome::Failed;
    }
    const bool written = ::ftruncate(fd, ImageSize) == 0 && ::fdatasync(fd) == 0;
    return written ? TOutcome::Done : TOutcome::Failed;
}

// A file for a free name is made complete first and named last, so a kill or a failure
// never leaves a short or empty file under the name.
TOutcome SaveAsNewFile(const TSaveTarget &target, struct stat &written, TDescriptor &kept)
{
    // A folder without read permission cannot be flushed; the new file's own flush is the
    // most it allows (on journalling file systems that commits its name as well).
    const TDescriptor folder = OpenForFlush(target.folder.get());
    if (!folder.valid() && errno != EACCES)
        return TOutcome::NotCreated;
    TNewImageFile file(target.folder.get(), 0666);
    if (!file.valid())
        return TOutcome::NotCreated;
    if (!WriteImageAt(file.get(), 0, ImageSize) || ::fsync(file.get()) != 0
        || ::fstat(file.get(), &written) != 0)
        return TOutcome::Failed;
    if (!file.TakeFreeName(target.base))
        return errno == EEXIST ? TOutcome::Moved : TOutcome::Failed;
    kept = file.ReleaseFile();
    return ::fsync(folder.valid() ? folder.get() : kept.get()) == 0 ? TOutcome::Done : TOutcome::Failed;
}

TOutcome Save(TSaveTarget &target)
{
    struct stat written = target.info;
    // The file written stays open until the final look, so that its inode number cannot
    // pass meanwhile to another file put under the name.
    TDescriptor kept;
    TOutcome outcome
        = target.file.valid() ? ReplaceByRename(target, written, kept) : SaveAsNewFile(target, written, kept);
    if (outcome == TOutcome::NotPossible) {
        written = target.info;
        outcome = WriteInPlace(target);
    }
    // Done only when the name, looked up again from its start, holds the new image.
    if (outcome == TOutcome::Done && !NameHolds(target.name, written))
        outcome = TOutcome::Moved;
    return target.file.close() && kept.close() ? outcome : TOutcome::Failed;
}

} // namespace

void ReadProgramFile(const QString &name)
{
    ProgramImage buffer;
    const ssize_t count = ReadImage(OpenRegularFileForReading(name).get(), buffer);
    if (count < 0)
        Fail("Datei %1 kann nicht gelesen werden", name);
    std::copy_n(buffer.begin(), count, EpromImage.begin());
}

void WriteProgramFile(const QString &name)
{
    const QByteArray path = QFile::encodeName(name);
    // Once more from the name when the file moved away during the save, or became another at
    // its open: three tries in all.
    TOutcome outcome = TOutcome::Moved;
    for (int attempt = 0; attempt < 3 && outcome == TOutcome::Moved; ++attempt) {
        TSaveTarget target;
        const bool opened = OpenSaveTarget(path, target);
        outcome = opened ? Save(target) : errno == ESTALE ? TOutcome::Moved : TOutcome::NotCreated;
    }
    if (outcome == TOutcome::NotCreated)
        Fail("Datei %1 kann nicht erstellt werden", name);
    if (outcome != TOutcome::Done)
        Fail("Datei %1 kann nicht geschrieben werden", name);
}
