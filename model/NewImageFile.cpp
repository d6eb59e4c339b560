#include "NewImageFile.h"

#include "NameWalk.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Short, so that a name near the system's limit still has a temporary beside it; hidden,
// so that the file dialog does not list it in the instant it has a name.
QByteArray HiddenName()
{
    return ".lichtorgel-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

TDescriptor CreateNamed(int folder, mode_t mode, QByteArray &name)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = HiddenName();
        const int fd
            = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
        if (fd >= 0)
            return TDescriptor(fd);
        if (errno != EEXIST)
            break;
    }
    name.clear(); // not ours to take away
    return TDescriptor();
}

// File systems without unnamed files answer one of these.
bool NoUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

// A folder that only takes new names (chattr +a) would keep a hidden one for ever.
bool KeepsEveryName(int folder)
{
    struct statx info = {};
    return ::statx(folder, "", AT_EMPTY_PATH, 0, &info) == 0
        && (info.stx_attributes & STATX_ATTR_APPEND) != 0;
}

} // namespace

TNewImageFile::TNewImageFile(int folder, mode_t mode)
    : folder(folder)
    , file(::openat(folder, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, mode))
    , entryInProc(file.valid() ? EntryInProc(file.get()) : QByteArray())
{
    // An unnamed file is named later through its entry in /proc, unless its descriptor alone
    // may name it; without procfs a named file is safer than one that can never take the name.
    if (file.valid() && entryInProc.isEmpty())
        file = TDescriptor();
    else if (file.valid() || !NoUnnamedFiles(errno))
        return;
    if (!KeepsEveryName(folder))
        file = CreateNamed(folder, mode, hiddenName);
}

TNewImageFile::~TNewImageFile()
{
    if (!hiddenName.isEmpty())
        ::unlinkat(folder, hiddenName.constData(), 0);
}

// Naming an unnamed file by its descriptor needs CAP_DAC_READ_SEARCH; without it, the
// descriptor's entry in /proc names it as well.
bool TNewImageFile::LinkAs(const QByteArray &name) const
{
    if (::linkat(file.get(), "", folder, name.constData(), AT_EMPTY_PATH) == 0)
        return true;
    if (errno != ENOENT)
        return false;
    return ::linkat(AT_FDCWD, entryInProc.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW) == 0;
}

bool TNewImageFile::TakeFreeName(const QByteArray &name)
{
    if (hiddenName.isEmpty())
        return LinkAs(name);
    if (::renameat2(folder, hiddenName.constData(), folder, name.constData(), RENAME_NOREPLACE) == 0) {
        hiddenName.clear();
        return true;
    }
    // Some file systems (NFS) take no flags on a rename; a second link does the same there.
    if (errno != EINVAL)
        return false;
    if (::linkat(folder, hiddenName.constData(), folder, name.constData(), 0) == 0)
        return true; // the destructor takes the hidden name away
    // Some have no second links either (exFAT through FUSE): there, a plain rename once the
    // name is seen free, as a plain save would take it.
    struct stat taken = {};
    if (errno == EEXIST || ::fstatat(folder, name.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT || ::renameat(folder, hiddenName.constData(), folder, name.constData()) != 0)
        return false;
    hiddenName.clear();
    return true;
}

bool TNewImageFile::TakeNameOfFile(const QByteArray &name)
{
    if (hiddenName.isEmpty()) {
        if (KeepsEveryName(folder)) {
            errno = EPERM; // as the rename would be refused
            return false;
        }
        const QByteArray hidden = HiddenName();
        if (!LinkAs(hidden))
            return false;
        hiddenName = hidden;
    }
    if (::renameat(folder, hiddenName.constData(), folder, name.constData()) != 0)
        return false;
    hiddenName.clear();
    return true;
}
