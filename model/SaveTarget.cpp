#include "SaveTarget.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

Descriptor &Descriptor::operator=(Descriptor &&other) noexcept
{
    if (this != &other) {
        close();
        fd = other.release();
    }
    return *this;
}

Descriptor::~Descriptor()
{
    close();
}

int Descriptor::release()
{
    const int released = fd;
    fd = -1;
    return released;
}

bool Descriptor::close()
{
    return !valid() || ::close(release()) == 0;
}

namespace {

QByteArray FolderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// The kernel's rule for links in shared folders (fs.protected_symlinks), applied here
// too because a machine may have it switched off: in a sticky folder that others may
// write to, a link is followed only when it belongs to the saving user or to the
// folder's owner. Otherwise another user could aim our save at any file of ours.
bool MayFollowLink(const QByteArray &name, const struct stat &link)
{
    struct stat folder {};
    if (::stat(FolderOf(name).constData(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// Where the open file really lies, links resolved by the kernel itself.
QByteArray RealPath(int fd, const QByteArray &name)
{
    char path[PATH_MAX];
    const QByteArray own = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(own.constData(), path, sizeof path);
    if (length > 0 && length < ssize_t(sizeof path) && path[0] == '/')
        return QByteArray(path, length);
    return ::realpath(name.constData(), path) ? QByteArray(path) : QByteArray();
}

bool FindOnDisk(SaveTarget &target, const QByteArray &name)
{
    const QByteArray real = RealPath(target.file.get(), name);
    if (real.isEmpty())
        return false;
    target.base = real.mid(real.lastIndexOf('/') + 1);
    target.folder = Descriptor(::open(FolderOf(real).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return target.folder.valid();
}

} // namespace

std::optional<SaveTarget> OpenSaveTarget(const QByteArray &name)
{
    // O_CREAT as a plain create-or-truncate has it, so that the kernel's protections of
    // files in shared folders (fs.protected_regular) apply too; non-blocking, so that a
    // FIFO without a reader cannot hang the editor.
    constexpr int flags = O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    constexpr mode_t newMode = 0666;
    SaveTarget target;
    // A link is never followed unseen: these opens refuse one, which is then checked.
    target.file = Descriptor(::open(name.constData(), flags | O_NOFOLLOW | O_EXCL, newMode));
    target.created = target.file.valid();
    if (!target.file.valid() && errno == EEXIST)
        target.file = Descriptor(::open(name.constData(), flags | O_NOFOLLOW, newMode));
    if (!target.file.valid() && errno == ELOOP) {
        struct stat link {};
        if (::lstat(name.constData(), &link) != 0 || !S_ISLNK(link.st_mode) || !MayFollowLink(name, link))
            return std::nullopt;
        // A dangling link: the save creates the file it names, as a plain create would.
        struct stat pointedTo {};
        const bool dangling = ::stat(name.constData(), &pointedTo) != 0 && errno == ENOENT;
        target.file = Descriptor(::open(name.constData(), flags, newMode));
        target.created = dangling && target.file.valid();
    }
    if (!target.file.valid() || ::fstat(target.file.get(), &target.info) != 0 || !S_ISREG(target.info.st_mode))
        return std::nullopt;
    if (!FindOnDisk(target, name))
        return std::nullopt;
    return target;
}

bool FolderStillHolds(const SaveTarget &target)
{
    struct stat listed {};
    return ::fstatat(target.folder.get(), target.base.constData(), &listed, AT_SYMLINK_NOFOLLOW) == 0
        && listed.st_dev == target.info.st_dev && listed.st_ino == target.info.st_ino;
}

void RemoveIfCreated(const SaveTarget &target)
{
    if (target.created && FolderStillHolds(target))
        ::unlinkat(target.folder.get(), target.base.constData(), 0);
}
