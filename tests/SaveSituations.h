#pragma once

// The situations a save meets on a shared machine: who owns the chosen file, what
// links to it, what the folder allows. Each builds its files in a folder of its own
// and says what must be true once the save is done.

#include "FileFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

// Numeric ids need no entry in the user database: the kernel knows no more.
inline constexpr uid_t OwnerUser = 65534; // whose files the others save
inline constexpr uid_t OtherUser = 65533; // a second, unprivileged user who saves
inline constexpr gid_t SharedGroup = 65532; // a group both of them are in
inline constexpr uid_t FolderOwner = 1; // owns the shared folder, is neither of them

enum class Saver {
    Self, // whoever runs the test
    Root,
    Unprivileged, // the test's own user, or OtherUser when the test runs as root
    OtherInSharedGroup,
};

// Everything about a file that a save must keep, and its content.
struct FileState
{
    QString path;
    QByteArray content;
    mode_t mode = 0; // type and permissions as lstat sees them; 0: there is no such file
    uid_t owner = 0;
    gid_t group = 0;
    nlink_t links = 0;
    QByteArray note; // the user.note attribute
    int flags = 0; // the flags chattr sets
    QByteArray acl; // the access ACL beyond the mode bits, as the kernel stores it
    qint64 sectors = -1; // the 512-byte sectors it takes, where a row compares them
    qint64 modified = -1; // its modification time in nanoseconds, where a row compares it

    FileState() = default;
    FileState(
        const QString &path, const QByteArray &content, mode_t mode, uid_t owner, gid_t group, nlink_t links)
        : path(path)
        , content(content)
        , mode(mode)
        , owner(owner)
        , group(group)
        , links(links)
    { }

    QString Describe() const
    {
        if (mode == 0)
            return path + QStringLiteral(": missing");
        const QByteArray digest = QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex().left(8);
        return QStringLiteral("%1: mode %2 owner %3:%4 links %5 note '%6' flags %7 content %8 (%9 bytes)")
                   .arg(path)
                   .arg(mode, 0, 8)
                   .arg(owner)
                   .arg(group)
                   .arg(links)
                   .arg(QString::fromUtf8(note))
                   .arg(flags, 0, 16)
                   .arg(QString::fromLatin1(digest))
                   .arg(content.size())
            + (acl.isEmpty() ? QString() : QStringLiteral(" acl ") + QString::fromLatin1(acl.toHex()))
            + (sectors < 0 ? QString() : QStringLiteral(" sectors %1").arg(sectors))
            + (modified < 0 ? QString() : QStringLiteral(" modified %1").arg(modified));
    }
};

inline FileState StateOf(const QString &path)
{
    FileState state;
    state.path = path;
    struct stat info = {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &info) != 0)
        return state;
    // A link's own content is where it points.
    state.content = S_ISLNK(info.st_mode) ? QFile::encodeName(QFile::symLinkTarget(path)) : ReadAll(path);
    state.mode = info.st_mode;
    state.owner = info.st_uid;
    state.group = info.st_gid;
    state.links = info.st_nlink;
    char note[64];
    const ssize_t length = ::getxattr(name.constData(), "user.note", note, sizeof note);
    if (length > 0)
        state.note = QByteArray(note, length);
    char acl[256];
    const ssize_t aclLength = ::lgetxattr(name.constData(), "system.posix_acl_access", acl, sizeof acl);
    if (aclLength > 0)
        state.acl = QByteArray(acl, aclLength);
    const int fd = S_ISREG(info.st_mode) ? ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &state.flags) == 0)
        state.flags &= FS_FL_USER_VISIBLE;
    else
        state.flags = 0;
    if (fd >= 0)
        ::close(fd);
    return state;
}

inline qint64 ModifiedOf(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0
        ? qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec
        : -1;
}

inline qint64 SectorsOf(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_blocks) : -1;
}

// Gives a folder a default ACL that grants the user everything, as setfacl -d -m u:USER:rwx
// does; false where the file system keeps no ACLs.
inline bool GrantByDefault(const QString &folder, uid_t user)
{
    struct Entry
    {
        quint16 tag;
        quint16 permissions;
        quint32 id;
    };
    constexpr quint32 none = quint32(-1);
    // The kernel's order: owner, named users, owning group, mask, others.
    const Entry entries[]
        = {{0x01, 7, none}, {0x02, 7, user}, {0x04, 5, none}, {0x10, 7, none}, {0x20, 5, none}};
    QByteArray value;
    const quint32 version = 2;
    value.append(reinterpret_cast<const char *>(&version), sizeof version);
    value.append(reinterpret_cast<const char *>(entries), sizeof entries);
    return ::setxattr(QFile::encodeName(folder).constData(), "system.posix_acl_default", value.constData(),
               size_t(value.size()), 0)
        == 0;
}

// Adds flags to a file as chattr +... does; false where the file system keeps none.
inline bool SetFlags(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    int now = 0;
    const bool set = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &now) == 0
        && ::ioctl(fd, FS_IOC_SETFLAGS, &(now |= flags)) == 0;
    if (fd >= 0)
        ::close(fd);
    return set;
}

// Something another program does while a save runs, at the save's next call of one C
// library function (the test binary catches fallocate, fsync, fdatasync, flock, pwrite,
// nanosleep and statfs, and openat: "openat" where it opens a file, "lookup" where it opens
// a name for lookups only).
struct MidSave
{
    QByteArray call; // the function that triggers it
    std::function<void()> act;
};

// What the kernel or file system under a save cannot do, as older or simpler ones cannot;
// the test binary's own C library functions refuse it.
struct Lacks
{
    bool unnamedFiles = false; // openat with O_TMPFILE: EOPNOTSUPP, as on FUSE
    bool linkByDescriptor = false; // linkat with AT_EMPTY_PATH: ENOENT, as before Linux 6.10 for non-root
    bool renameFlags = false; // renameat2 with flags: EINVAL, as on many FUSE and network file systems
    bool procFiles = false; // anything in /proc: ENOENT, as where /proc is not mounted
    bool hardLinks = false; // linkat: EPERM, as on exFAT through FUSE
    int fileFlags = 0; // these chattr flags cannot be given: EPERM
    bool readableLinks = false; // readlinkat: EIO, as on a damaged disk
};

// Sets the effective user and group for the length of a save, and back to root after it.
class ActingAs
{
public:
    ActingAs(uid_t uid, gid_t gid)
        : switched(::geteuid() == 0 && uid != 0)
    {
        if (switched && (::setegid(gid) != 0 || ::seteuid(uid) != 0))
            qFatal("cannot act as %u:%u", unsigned(uid), unsigned(gid));
    }
    ~ActingAs()
    {
        if (switched && (::seteuid(0) != 0 || ::setegid(0) != 0))
            qFatal("cannot return to root");
    }
    ActingAs(const ActingAs &) = delete;
    ActingAs &operator=(const ActingAs &) = delete;

private:
    bool switched;
};

// What one situation leaves for the save, and what the save must leave behind.
struct Scene
{
    Scene() = default;
    Scene(const QString &chosen, const QString &error, std::vector<FileState> expected,
        rlim_t sizeLimit = RLIM_INFINITY)
        : chosen(chosen)
        , error(error)
        , expected(std::move(expected))
        , sizeLimit(sizeLimit)
    { }

    QString chosen;
    QString error; // the start of the expected error text, "" for a save that works
    std::vector<FileState> expected;
    rlim_t sizeLimit = RLIM_INFINITY;
    rlim_t descriptorLimit = RLIM_INFINITY;
    MidSave midSave; // what happens during the save, if anything
    int listingError = 0; // listing a file's attributes fails with this error
    int closeError = 0; // closing a file open for writing fails with this error, once it is closed
    bool linkCountCached = false; // fstat and statx show one link, as a FUSE cache that missed a new link
    std::optional<bool>
        renamed; // whether the first expected file is a new one or the old one written in place
    std::function<void()> afterwards; // waits for what the save set going, if anything
    qint64 diskRoom = -1; // the bytes writes may still add before they stop part way; -1: no such stop
    Lacks lacks; // what the kernel and the file system cannot do here
    QString keepsFreeSpace; // a failed save must leave this file system's free space as it was
    QString skip; // why this machine cannot stage the situation
};

inline Scene Skipped(const char *why)
{
    Scene skipped;
    skipped.skip = QString::fromUtf8(why);
    return skipped;
}

// A folder for one situation, with the means to build its files and to undo what
// the folder's own removal could not (mounts, folders that refuse deletion).
class Stage
{
public:
    Stage(const QString &root, const QByteArray &newImage)
        : newImage(newImage)
        , root(root)
    { }
    ~Stage()
    {
        // Last made, first undone: a mount inside a folder goes before the folder.
        while (!undos.empty()) {
            undos.back()();
            undos.pop_back();
        }
    }
    Stage(const Stage &) = delete;
    Stage &operator=(const Stage &) = delete;

    const QByteArray newImage;
    const QByteArray oldImage = QByteArray(ImageSize, '\x5A');

    QString Path(const QString &name) const { return QDir(root).filePath(name); }

    QString Folder(const QString &name, mode_t mode, uid_t owner = ::geteuid(), gid_t group = ::getegid())
    {
        QDir(root).mkpath(name);
        Own(name, mode, owner, group);
        return Path(name);
    }
    QString File(const QString &name, const QByteArray &content, mode_t mode = 0644,
        uid_t owner = ::geteuid(), gid_t group = ::getegid())
    {
        WriteBytes(Path(name), content);
        Own(name, mode, owner, group);
        return Path(name);
    }
    void Link(const QString &name, const QString &target, uid_t owner = ::geteuid())
    {
        const QByteArray link = QFile::encodeName(Path(name));
        if (::symlink(QFile::encodeName(target).constData(), link.constData()) != 0
            || ::lchown(link.constData(), owner, gid_t(-1)) != 0)
            qWarning("cannot make the link %s", link.constData());
    }
    void HardLink(const QString &name, const QString &existing)
    {
        ::link(QFile::encodeName(Path(existing)).constData(), QFile::encodeName(Path(name)).constData());
    }
    // A small file system that is full to the last block, or to the last room bytes; false
    // where none can be mounted.
    bool FullDisk(const QString &name, const std::function<void(Stage &)> &before)
    {
        const QByteArray where = QFile::encodeName(Folder(name, 0755));
        if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=64k") != 0)
            return false;
        undos.push_back([where] { ::umount(where.constData()); });
        before(*this);
        Fill(name, 0);
        return true;
    }
    // A file system of the type made on a loop device, mounted at name; false where that
    // cannot be done (no root, no loop devices, no mkfs).
    bool LoopDisk(const QString &name, const QString &type, const QStringList &options = {})
    {
        const QString image = Path(name + QStringLiteral(".img"));
        const QString where = Folder(name, 0755);
        QFile file(image);
        if (::geteuid() != 0 || !file.open(QIODevice::WriteOnly) || !file.resize(4 << 20))
            return false;
        file.close();
        QProcess mkfs;
        mkfs.start(QStringLiteral("mkfs.") + type,
            QStringList {QStringLiteral("-q"), QStringLiteral("-F")} + options + QStringList {image});
        if (!mkfs.waitForFinished(30000) || mkfs.exitCode() != 0)
            return false;
        QProcess mount;
        mount.start(QStringLiteral("mount"),
            {QStringLiteral("-t"), type, QStringLiteral("-o"), QStringLiteral("loop"), image, where});
        if (!mount.waitForFinished(30000) || mount.exitCode() != 0)
            return false;
        // The loop device goes with the mount (mount sets it to clear itself).
        undos.push_back([where = QFile::encodeName(where)] {
            if (::umount(where.constData()) != 0)
                ::umount2(where.constData(), MNT_DETACH);
        });
        return true;
    }
    // Fills the file system below name up to room bytes, flushed, so its free space stands still.
    void Fill(const QString &name, qint64 room)
    {
        const QString air = Path(name + QStringLiteral("/luft"));
        if (room > 0)
            WriteBytes(air, QByteArray(int(room), 'l'));
        QFile filler(Path(name + QStringLiteral("/filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QTest::qFail(qPrintable(filler.errorString()), __FILE__, __LINE__);
        while (filler.write(QByteArray(512, 'f')) == 512) { }
        filler.close();
        QFile::remove(air);
        ::sync();
    }
    // The file mounted over itself, as containers and sandboxes mount single files.
    bool BindMountedOnItself(const QString &name)
    {
        const QByteArray path = QFile::encodeName(Path(name));
        if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        undos.push_back([path] { ::umount2(path.constData(), MNT_DETACH); });
        return true;
    }
    void OnCleanup(std::function<void()> undo) { undos.push_back(std::move(undo)); }

    FileState Unchanged(const QString &name) const { return StateOf(Path(name)); }
    FileState Rewritten(const QString &name) const
    {
        FileState state = StateOf(Path(name));
        state.content = newImage;
        return state;
    }
    FileState Created(
        const QString &name, mode_t mode, uid_t owner = ::geteuid(), gid_t group = ::getegid()) const
    {
        return {Path(name), newImage, S_IFREG | mode, owner, group, 1};
    }
    // The file as it is now, under the name it will have.
    FileState MovedTo(const QString &name, const QString &later) const
    {
        FileState state = StateOf(Path(name));
        state.path = Path(later);
        state.modified = ModifiedOf(Path(name));
        return state;
    }
    FileState Missing(const QString &name) const { return {Path(name), {}, 0, 0, 0, 0}; }

private:
    void Own(const QString &name, mode_t mode, uid_t owner, gid_t group)
    {
        const QByteArray path = QFile::encodeName(Path(name));
        // Ownership first: a change of owner would clear set-id bits given before it.
        if ((::geteuid() == 0 && ::chown(path.constData(), owner, group) != 0)
            || ::chmod(path.constData(), mode) != 0)
            qWarning("cannot set up %s", path.constData());
    }

    QString root;
    std::vector<std::function<void()>> undos;
};

struct SaveSituation
{
    const char *name = nullptr;
    Saver saver {};
    bool needsRoot = false;
    std::function<Scene(Stage &)> build;
};
