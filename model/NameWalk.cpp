#include "NameWalk.h"

#include <QByteArrayList>

#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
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

TDescriptor OpenFolder(int at, const char *name)
{
    return TDescriptor(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// In a sticky folder that others may write to, a link is followed only when it belongs to
// the saving user or to the folder's owner; otherwise another user could aim a save at any
// file of ours.
bool MayFollowLink(int folder, const struct stat &link)
{
    struct stat info = {};
    if (::fstat(folder, &info) != 0)
        return false;
    const bool shared = (info.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == info.st_uid;
}

QByteArray LinkTarget(int folder, const QByteArray &name)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(folder, name.constData(), target, sizeof target);
    return length > 0 && length < ssize_t(sizeof target) ? QByteArray(target, length) : QByteArray();
}

} // namespace

std::optional<TFoundName> FindName(const QByteArray &name)
{
    std::deque<QByteArray> parts;
    PutInFront(parts, name);
    TFoundName found;
    found.folder = OpenFolder(AT_FDCWD, name.startsWith('/') ? "/" : ".");
    for (int links = 0; found.folder.valid() && !parts.empty();) {
        const QByteArray part = parts.front();
        parts.pop_front();
        // A folder on the way is opened at once; only what opens as no folder is looked at.
        if (!parts.empty()) {
            TDescriptor next = OpenFolder(found.folder.get(), part.constData());
            if (next.valid()) {
                found.folder = std::move(next);
                continue;
            }
            if (errno != ENOTDIR && errno != ELOOP)
                return std::nullopt;
        }
        struct stat entry = {};
        if (::fstatat(found.folder.get(), part.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !parts.empty())
                return std::nullopt;
        } else if (S_ISLNK(entry.st_mode)) {
            const QByteArray target = LinkTarget(found.folder.get(), part);
            if (++links > MaxLinks || target.isEmpty() || !MayFollowLink(found.folder.get(), entry))
                return std::nullopt;
            if (target.startsWith('/'))
                found.folder = OpenFolder(AT_FDCWD, "/");
            PutInFront(parts, target);
            continue;
        }
        if (!parts.empty())
            return std::nullopt;
        found.base = part;
        found.entry = entry;
        return found;
    }
    return std::nullopt;
}
