#include "SaveTarget.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool SameFile(const struct stat &one, const struct stat &other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// O_CREAT as a plain create-or-truncate has it, so that the kernel's protection of files in
// shared folders (fs.protected_regular) applies; the name was seen to hold a file, so this
// creates nothing unless the file vanished in between, and then an empty file of mode 0
// that is ours, which is taken away again. Non-blocking, so that a FIFO put there
// meanwhile cannot hang the editor.
bool OpenListedFile(SaveTarget &target, const struct stat &listed)
{
    constexpr int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    target.file = Descriptor(::openat(target.folder.get(), target.base.constData(), flags, 0));
    if (!target.file.valid() || ::fstat(target.file.get(), &target.info) != 0)
        return false;
    if (SameFile(target.info, listed))
        return true;
    const bool madeNow
        = target.info.st_size == 0 && (target.info.st_mode & 07777) == 0 && target.info.st_uid == ::geteuid();
    if (madeNow && FolderStillHolds(target, target.info))
        ::unlinkat(target.folder.get(), target.base.constData(), 0);
    target.file = Descriptor();
    return false;
}

} // namespace

std::optional<SaveTarget> OpenSaveTarget(const QByteArray &name)
{
    // Twice at most: once more when the name changed between the look and the open.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::optional<FoundName> found = FindName(name);
        if (!found || (found->entry.st_mode != 0 && !S_ISREG(found->entry.st_mode)))
            return std::nullopt;
        SaveTarget target {name, std::move(found->folder), found->base, Descriptor(), {}};
        if (found->entry.st_mode == 0 || OpenListedFile(target, found->entry))
            return target;
        if (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)
            return std::nullopt;
    }
    return std::nullopt;
}

bool FolderStillHolds(const SaveTarget &target, const struct stat &file)
{
    struct stat listed = {};
    return ::fstatat(target.folder.get(), target.base.constData(), &listed, AT_SYMLINK_NOFOLLOW) == 0
        && SameFile(listed, file);
}

bool NameHolds(const QByteArray &name, const struct stat &file)
{
    const std::optional<FoundName> found = FindName(name);
    return found && SameFile(found->entry, file);
}
