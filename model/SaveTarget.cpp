#include "SaveTarget.h"

#include "BusyWait.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

bool SameFile(const struct stat &one, const struct stat &other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The file seen at the look, not one that took its inode number since: a file deleted in
// between may leave it to the one our own create makes. What the open cannot change must
// match, down to the change time (whole seconds on ext2).
bool SeenAgain(const struct stat &opened, const struct stat &listed)
{
    return SameFile(opened, listed) && opened.st_mode == listed.st_mode && opened.st_uid == listed.st_uid
        && opened.st_gid == listed.st_gid && opened.st_size == listed.st_size
        && opened.st_ctim.tv_sec == listed.st_ctim.tv_sec && opened.st_ctim.tv_nsec == listed.st_ctim.tv_nsec;
}

// Whether the folder still lists the file under its name.
bool FolderStillHolds(const TSaveTarget &target, const struct stat &file)
{
    struct stat listed = {};
    return ::fstatat(target.folder.get(), target.base.constData(), &listed, AT_SYMLINK_NOFOLLOW) == 0
        && SameFile(listed, file);
}

// A refusal that another look at the name would only repeat.
bool Refusal(int error)
{
    return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY;
}

// O_CREAT as a plain create-or-truncate has it, so that the kernel's protection of files in
// shared folders (fs.protected_regular) applies; the name was seen to hold a file, so this
// creates nothing unless the file vanished in between, and then an empty file of mode 0
// that is ours with one link, which is taken away again. Only a regular file is written: a device or
// FIFO may take a vanished file's inode number.
TOpened OpenListedFile(TSaveTarget &target, const struct stat &listed)
{
    constexpr int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    target.file = TDescriptor(OpenBreakingLease(target.folder.get(), target.base.constData(), flags));
    if (!target.file.valid())
        return Refusal(errno) ? TOpened::Refused : TOpened::Changed;
    if (::fstat(target.file.get(), &target.info) != 0 || !S_ISREG(target.info.st_mode)) {
        target.file = TDescriptor();
        return TOpened::Refused;
    }
    if (SeenAgain(target.info, listed))
        return TOpened::Yes;
    const bool madeNow = target.info.st_size == 0 && (target.info.st_mode & 07777) == 0
        && target.info.st_uid == ::geteuid() && target.info.st_nlink == 1;
    if (madeNow && FolderStillHolds(target, target.info))
        ::unlinkat(target.folder.get(), target.base.constData(), 0);
    target.file = TDescriptor();
    return TOpened::Changed;
}

} // namespace

TOpened OpenSaveTarget(const QByteArray &name, TSaveTarget &target)
{
    std::optional<TFoundName> found = FindName(name);
    if (!found || (found->entry.st_mode != 0 && !S_ISREG(found->entry.st_mode)))
        return TOpened::Refused;
    target = TSaveTarget {name, std::move(found->folder), found->base, TDescriptor(), {}};
    return found->entry.st_mode == 0 ? TOpened::Yes : OpenListedFile(target, found->entry);
}

bool NameHolds(const QByteArray &name, const struct stat &file)
{
    const std::optional<TFoundName> found = FindName(name);
    return found && SameFile(found->entry, file);
}
