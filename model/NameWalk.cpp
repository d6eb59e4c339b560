#include "NameWalk.h"

#include <QByteArrayList>

#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// As many links as the kernel follows in one lookup.
constexpr int MaxLinks = 40;

// The parts of a name in order, "." kept, so that a trailing slash still asks for a folder.
void PutInFront(std::deque<QByteArray> &parts, const QByteArray &name)
{
    QByteArrayList split = name.split('/');
    if (name.endsWith('/'))
        split.back() = ".";
    split.removeAll(QByteArray());
    parts.insert(parts.begin(), split.cbegin(), split.cend());
}

TDescriptor OpenPath(int at, const char *name, int flags)
{
    return TDescriptor(::openat(at, name, O_PATH | O_CLOEXEC | flags));
}

QByteArray LinkTarget(int link)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(link, "", target, sizeof target);
    return length > 0 && length < ssize_t(sizeof target) ? QByteArray(target, length) : QByteArray();
}

// The links of /proc (a process's root and working folder, its descriptors) lead where the
// kernel says, which their text need not: a root in another mount namespace reads "/", a
// deleted file "... (deleted)".
bool FollowedByKernel(int folder)
{
    struct statfs info = {};
    return ::fstatfs(folder, &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

// Whether the file opened is the one looked at; its link count is read afresh on the way,
// as FUSE and network file systems may answer fstat from a cache that misses a new link.
bool IsFileLookedAt(int fd, struct stat &entry)
{
    struct statx info = {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_INO | STATX_NLINK, &info) != 0
        || makedev(info.stx_dev_major, info.stx_dev_minor) != entry.st_dev || info.stx_ino != entry.st_ino)
        return false;
    entry.st_nlink = info.stx_nlink;
    return true;
}

} // namespace

QByteArray EntryInProc(int fd)
{
    struct statfs info = {};
    if (::statfs("/proc", &info) != 0 || info.f_type != PROC_SUPER_MAGIC)
        return {};
    return "/proc/self/fd/" + QByteArray::number(fd);
}

std::optional<TFoundName> FindName(const QByteArray &name)
{
    std::deque<QByteArray> parts;
    PutInFront(parts, name);
    TFoundName found;
    found.folder = OpenPath(AT_FDCWD, name.startsWith('/') ? "/" : ".", O_DIRECTORY);
    for (int links = 0; found.folder.valid() && !parts.empty();) {
        const QByteArray part = parts.front();
        parts.pop_front();
        // A folder on the way is opened at once; only what opens as no folder is looked at.
        if (!parts.empty()) {
            TDescriptor next = OpenPath(found.folder.get(), part.constData(), O_DIRECTORY | O_NOFOLLOW);
            if (next.valid()) {
                found.folder = std::move(next);
                continue;
            }
            if (errno != ENOTDIR && errno != ELOOP)
                return std::nullopt;
        }
        found.entry = {};
        found.file = OpenPath(found.folder.get(), part.constData(), O_NOFOLLOW);
        if (!found.file.valid() || ::fstat(found.file.get(), &found.entry) != 0) {
            if (errno != ENOENT || !parts.empty())
                return std::nullopt;
        } else if (S_ISLNK(found.entry.st_mode)) {
            if (++links > MaxLinks || !MayUse(found.folder.get(), found.entry))
                return std::nullopt;
            if (!FollowedByKernel(found.folder.get())) {
                const QByteArray target = LinkTarget(found.file.get());
                if (target.isEmpty())
                    return std::nullopt;
                if (target.startsWith('/'))
                    found.folder = OpenPath(AT_FDCWD, "/", O_DIRECTORY);
                PutInFront(parts, target);
                continue;
            }
            found.file = OpenPath(found.folder.get(), part.constData(), 0);
            if (!found.file.valid() || ::fstat(found.file.get(), &found.entry) != 0)
                return std::nullopt;
            if (S_ISDIR(found.entry.st_mode) && !parts.empty()) {
                found.folder = std::move(found.file);
                continue;
            }
        }
        if (!parts.empty())
            return std::nullopt;
        found.base = part;
        return found;
    }
    return std::nullopt;
}

bool NameHolds(const QByteArray &name, const struct stat &file)
{
    const std::optional<TFoundName> found = FindName(name);
    return found && found->file.valid() && found->entry.st_dev == file.st_dev
        && found->entry.st_ino == file.st_ino;
}

// As a plain create has it under Debian's defaults (fs.protected_symlinks=1,
// fs.protected_regular=2), whatever this machine sets: otherwise another user could aim a
// save at a file of ours through a link, or have us write into a file of theirs.
bool MayUse(int folder, const struct stat &entry)
{
    struct stat info = {};
    if (::fstat(folder, &info) != 0)
        return false;
    const mode_t others = S_ISLNK(entry.st_mode) ? S_IWOTH : S_IWOTH | S_IWGRP;
    const bool shared = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & others) != 0;
    return !shared || entry.st_uid == ::geteuid() || entry.st_uid == info.st_uid;
}

// Through the descriptor's entry in /proc: that very file, seen to be a regular file, so the
// open can block as a plain open does (for a file server's lease) and no FIFO can hang it.
// Where /proc is no procfs, by its name, non-blocking; either way only the file looked at.
TDescriptor OpenFound(TFoundName &found, int flags)
{
    flags |= O_NOCTTY | O_CLOEXEC;
    const QByteArray own = EntryInProc(found.file.get());
    TDescriptor opened(own.isEmpty() ? -1 : ::openat(AT_FDCWD, own.constData(), flags));
    if (opened.valid() && !IsFileLookedAt(opened.get(), found.entry)) {
        errno = ESTALE; // the open made it another file, as overlayfs copies up a hard-linked one
        return TDescriptor();
    }
    if (opened.valid() || (!own.isEmpty() && errno != ENOENT))
        return opened;
    opened = TDescriptor(::openat(found.folder.get(), found.base.constData(), flags | O_NONBLOCK));
    return opened.valid() && IsFileLookedAt(opened.get(), found.entry) ? std::move(opened) : TDescriptor();
}
