#include "CallTrace.h"
#include "FileFixture.h"
#include "ProgramFile.h"
#include "ProgramMemory.h"
#include "SaveSituations.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// What goes on while a save runs. The C library functions below are this test's own, so
// the save's calls of them come here first and then go on to the kernel.
MidSave CurrentMidSave;
int ListingError = 0;
int CloseError = 0;
bool LinkCountCached = false;
qint64 DiskRoom = -1; // -1: as much as the disk has
Lacks Lacking;
// Another file, opened once in place of the next file reopened through its entry in /proc.
QByteArray ReopenedInstead;

void AtCall(const char *call)
{
    if (CurrentMidSave.act && CurrentMidSave.call == call)
        CurrentMidSave.act();
}

class DuringSave
{
public:
    explicit DuringSave(const Scene &scene)
    {
        CurrentMidSave = scene.midSave;
        ListingError = scene.listingError;
        CloseError = scene.closeError;
        LinkCountCached = scene.linkCountCached;
        DiskRoom = scene.diskRoom;
        Lacking = scene.lacks;
    }
    ~DuringSave()
    {
        CurrentMidSave = {};
        ListingError = 0;
        CloseError = 0;
        LinkCountCached = false;
        DiskRoom = -1;
        Lacking = {};
        ReopenedInstead.clear();
    }
    DuringSave(const DuringSave &) = delete;
    DuringSave &operator=(const DuringSave &) = delete;
};

class DescriptorLimit
{
public:
    explicit DescriptorLimit(rlim_t count)
    {
        getrlimit(RLIMIT_NOFILE, &saved);
        rlimit lowered = saved;
        lowered.rlim_cur = std::min(count, saved.rlim_cur);
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved); }
    DescriptorLimit(const DescriptorLimit &) = delete;
    DescriptorLimit &operator=(const DescriptorLimit &) = delete;

private:
    rlimit saved {};
};

// A save that takes longer than this counts as hung: the watch's signal breaks the wait
// (for a FIFO's reader, say) so that the row fails instead of hanging.
class HangWatch
{
public:
    explicit HangWatch(int seconds)
    {
        rang = 0;
        struct sigaction action = {};
        action.sa_handler = [](int) { rang = 1; };
        ::sigaction(SIGALRM, &action, &saved); // no SA_RESTART: a waiting call returns EINTR
        sigevent event = {};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = SIGALRM;
        event._sigev_un._tid = ::gettid(); // the saving thread, not any other
        ::timer_create(CLOCK_MONOTONIC, &event, &timer);
        const itimerspec once {{0, 0}, {seconds, 0}};
        ::timer_settime(timer, 0, &once, nullptr);
    }
    ~HangWatch()
    {
        ::timer_delete(timer);
        ::sigaction(SIGALRM, &saved, nullptr);
    }
    HangWatch(const HangWatch &) = delete;
    HangWatch &operator=(const HangWatch &) = delete;

    static bool Rang() { return rang != 0; }

private:
    static inline volatile sig_atomic_t rang = 0;
    struct sigaction saved = {};
    timer_t timer {};
};

ino_t InodeOf(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Flushed first: ext4 hands freed blocks back only when its journal commits.
qint64 FreeBytes(const QString &where)
{
    ::sync();
    struct statvfs info = {};
    if (where.isEmpty() || ::statvfs(QFile::encodeName(where).constData(), &info) != 0)
        return -1;
    return qint64(info.f_bfree) * qint64(info.f_frsize);
}

} // namespace

extern "C" int fallocate(int fd, int mode, off_t offset, off_t len)
{
    AtCall("fallocate");
    return int(::syscall(SYS_fallocate, fd, mode, offset, len));
}

extern "C" int fsync(int fd)
{
    AtCall("fsync");
    return int(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fildes)
{
    AtCall("fdatasync");
    return int(::syscall(SYS_fdatasync, fildes));
}

extern "C" int flock(int fd, int operation) noexcept
{
    AtCall("flock");
    return int(::syscall(SYS_flock, fd, operation));
}

// The disk takes only so many more bytes, and a write stops part way there, as on
// network and FUSE file systems.
extern "C" ssize_t pwrite(int fd, const void *buf, size_t n, off_t offset)
{
    AtCall("pwrite");
    if (DiskRoom >= 0) {
        n = std::min(n, size_t(DiskRoom));
        if (n == 0) {
            errno = ENOSPC;
            return -1;
        }
    }
    const ssize_t written = ::syscall(SYS_pwrite64, fd, buf, n, offset);
    if (DiskRoom >= 0 && written > 0)
        DiskRoom -= written;
    return written;
}

extern "C" int openat(int fd, const char *file, int oflag, ...)
{
    mode_t mode = 0;
    if ((oflag & O_CREAT) != 0 || (oflag & O_TMPFILE) == O_TMPFILE) {
        va_list rest;
        va_start(rest, oflag);
        // The analyzer loses the va_start above on some paths through this function.
        // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized)
        mode = va_arg(rest, mode_t);
        va_end(rest);
    }
    AtCall((oflag & O_PATH) != 0 ? "lookup" : "openat");
    if (Lacking.unnamedFiles && (oflag & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    if (Lacking.procFiles && std::strncmp(file, "/proc/", 6) == 0) {
        errno = ENOENT;
        return -1;
    }
    if (!ReopenedInstead.isEmpty() && std::strncmp(file, "/proc/self/fd/", 14) == 0) {
        const QByteArray instead = std::exchange(ReopenedInstead, {});
        return int(::syscall(SYS_openat, AT_FDCWD, instead.constData(), oflag, mode));
    }
    return int(::syscall(SYS_openat, fd, file, oflag, mode));
}

extern "C" int linkat(int fromfd, const char *from, int tofd, const char *to, int flags) noexcept
{
    if (Lacking.hardLinks) {
        errno = EPERM;
        return -1;
    }
    if ((Lacking.linkByDescriptor && (flags & AT_EMPTY_PATH) != 0)
        || (Lacking.procFiles && std::strncmp(from, "/proc/", 6) == 0)) {
        errno = ENOENT;
        return -1;
    }
    return int(::syscall(SYS_linkat, fromfd, from, tofd, to, flags));
}

extern "C" int statfs(const char *file, struct statfs *buf) noexcept
{
    AtCall("statfs");
    if (Lacking.procFiles && std::strncmp(file, "/proc", 5) == 0) {
        errno = ENOENT;
        return -1;
    }
    return int(::syscall(SYS_statfs, file, buf));
}

// The library calls the fourth parameter new, which C++ cannot.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int renameat2(int oldfd, const char *old, int newfd, const char *to, unsigned int flags) noexcept
{
    if (Lacking.renameFlags && flags != 0) {
        errno = EINVAL;
        return -1;
    }
    return int(::syscall(SYS_renameat2, oldfd, old, newfd, to, flags));
}

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept
{
    va_list rest;
    va_start(rest, request);
    void *argument = va_arg(rest, void *);
    va_end(rest);
    if (request == FS_IOC_SETFLAGS && (*static_cast<int *>(argument) & Lacking.fileFlags) != 0) {
        errno = EPERM;
        return -1;
    }
    return int(::syscall(SYS_ioctl, fd, request, argument));
}

// A file system whose flush at the close fails (FUSE, NFS) still closes the descriptor.
extern "C" int close(int fd)
{
    const bool written = CloseError != 0 && (::fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY;
    const int result = int(::syscall(SYS_close, fd));
    if (result != 0 || !written)
        return result;
    errno = CloseError;
    return -1;
}

extern "C" ssize_t flistxattr(int fd, char *list, size_t size) noexcept
{
    if (ListingError != 0) {
        errno = ListingError;
        return -1;
    }
    return ::syscall(SYS_flistxattr, fd, list, size);
}

extern "C" ssize_t readlinkat(int fd, const char *path, char *buf, size_t len) noexcept
{
    if (Lacking.readableLinks) {
        errno = EIO;
        return -1;
    }
    return ::syscall(SYS_readlinkat, fd, path, buf, len);
}

extern "C" int nanosleep(const timespec *requested_time, timespec *remaining)
{
    AtCall("nanosleep");
    return int(::syscall(SYS_nanosleep, requested_time, remaining));
}

extern "C" int fstat(int fd, struct stat *buf) noexcept
{
    const int result = int(::syscall(SYS_fstat, fd, buf));
    if (result == 0 && LinkCountCached && S_ISREG(buf->st_mode))
        buf->st_nlink = 1;
    return result;
}

// A cached link count, unless the file system is told to ask afresh.
extern "C" int statx(int dirfd, const char *path, int flags, unsigned int mask, struct statx *buf) noexcept
{
    const int result = int(::syscall(SYS_statx, dirfd, path, flags, mask, buf));
    if (result == 0 && LinkCountCached && (flags & AT_STATX_FORCE_SYNC) == 0 && S_ISREG(buf->stx_mode))
        buf->stx_nlink = 1;
    return result;
}

namespace {

// Every byte different from its neighbours, D6 and D7 included.
void FillImageWithNoise(unsigned seed)
{
    for (int i = 0; i < ImageSize; ++i)
        EpromImage[i] = static_cast<Pattern>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
}

QString ErrorOf(void (*operation)(const QString &), const QString &name)
{
    try {
        operation(name);
    } catch (const TProgramFileError &error) {
        return error.message();
    }
    return {};
}

// The error text of a load or save of the file, empty when it worked. One that takes longer
// than this counts as hung (the open of a FIFO waits for the other end) and says so.
QString Watched(void (*operation)(const QString &), const QString &name)
{
    const HangWatch watch(20);
    const QString error = ErrorOf(operation, name);
    return HangWatch::Rang() ? u"hung"_s : error;
}

QString Load(const QString &name)
{
    return Watched(ReadProgramFile, name);
}

// Who saves, as the kernel sees it.
struct Identity
{
    uid_t uid;
    gid_t gid;
};

Identity IdentityOf(Saver saver)
{
    const bool root = ::geteuid() == 0;
    switch (saver) {
    case Saver::Unprivileged:
        return root ? Identity {OtherUser, OtherUser} : Identity {::geteuid(), ::getegid()};
    case Saver::OtherInSharedGroup:
        return {OtherUser, SharedGroup};
    case Saver::Self:
    case Saver::Root:
        break;
    }
    return {::geteuid(), ::getegid()};
}

const QString CreateError = u"kann nicht erstellt werden"_s;
const QString WriteError = u"kann nicht geschrieben werden"_s;

// Runs an action the first time only.
std::function<void()> Once(std::function<void()> action)
{
    return [action = std::move(action), done = false]() mutable {
        if (!std::exchange(done, true))
            action();
    };
}

void Rename(const Stage &stage, const char *from, const char *to)
{
    QVERIFY(::rename(QFile::encodeName(stage.Path(from)).constData(),
                QFile::encodeName(stage.Path(to)).constData())
        == 0);
}

QByteArray OtherProgramsImage()
{
    return QByteArray(ImageSize, '\x0F');
}

// Another program saves lauf.epr its own way: a new file renamed over it.
void ReplaceByOtherProgram(Stage &stage)
{
    stage.File("fremd.epr", OtherProgramsImage());
    Rename(stage, "fremd.epr", "lauf.epr");
}

// Another program puts its own file at the name in the instant between the save's look at
// the name and its open; the save then writes that file, whatever it is like.
std::function<Scene(Stage &)> PutInPlaceBeforeTheOpen(
    const QByteArray &content, mode_t mode, uid_t owner, gid_t group)
{
    return [=](Stage &stage) {
        stage.File("lauf.epr", stage.oldImage);
        FileState expected {stage.Path("lauf.epr"), stage.newImage, S_IFREG | mode, owner, group, 1};
        Scene scene {stage.Path("lauf.epr"), {}, {expected}};
        scene.midSave = {"openat", Once([&stage, content, mode, owner, group] {
                             stage.File("fremd.epr", content, mode, owner, group);
                             Rename(stage, "fremd.epr", "lauf.epr");
                         })};
        return scene;
    };
}

// A save on a kernel or file system that lacks something, of a new name or over a file.
std::function<Scene(Stage &)> WithoutFeatures(Lacks lacks, bool replaced)
{
    return [=](Stage &stage) {
        if (replaced)
            stage.File("lauf.epr", stage.oldImage);
        Scene scene = replaced ? Scene {stage.Path("lauf.epr"), {}, {stage.Rewritten("lauf.epr")}}
                               : Scene {stage.Path("neu.epr"), {}, {stage.Created("neu.epr", 0600)}};
        scene.lacks = lacks;
        return scene;
    };
}

// Write and search permission, no listing; back to normal for the stage's removal.
void Unreadable(Stage &stage, const QString &folder)
{
    ::chmod(QFile::encodeName(stage.Path(folder)).constData(), 0311);
    stage.OnCleanup([path = stage.Path(folder)] { ::chmod(QFile::encodeName(path).constData(), 0755); });
}

// A descriptor limit that lets this process open count more files, or 0 when the free
// numbers below it are not all free.
rlim_t FreeDescriptorsEndAt(int count)
{
    const int lowest = ::dup(0);
    if (lowest < 0)
        return 0;
    ::close(lowest);
    for (int fd = lowest; fd < lowest + count; ++fd)
        if (::fcntl(fd, F_GETFD) != -1)
            return 0;
    return rlim_t(lowest) + rlim_t(count);
}

// Folders so deep that their path is longer than PATH_MAX, made one at a time, and two
// links (each target shorter than PATH_MAX) that reach the deepest under a short name.
const QString ShortWayToDeepFolders = u"kurz/kurz"_s;
QString DeepFolders(Stage &stage, int depth)
{
    const QString part(250, u'd');
    QStringList parts(depth, part);
    int fd = ::open(QFile::encodeName(stage.Path({})).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < depth && fd >= 0; ++level) {
        const int next = ::mkdirat(fd, QFile::encodeName(part).constData(), 0755) == 0
            ? ::openat(fd, QFile::encodeName(part).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)
            : -1;
        ::close(fd);
        fd = next;
    }
    if (fd < 0)
        return {};
    ::close(fd);
    const int half = depth / 2;
    stage.Link(u"kurz"_s, QStringList(parts.mid(0, half)).join(u'/'));
    stage.Link(
        QStringList(parts.mid(0, half)).join(u'/') + u"/kurz"_s, QStringList(parts.mid(half)).join(u'/'));
    stage.OnCleanup([top = stage.Path(part)] { QProcess::execute(u"rm"_s, {u"-rf"_s, top}); });
    return stage.Path(parts.join(u'/'));
}

// A row on a file system made on a loop device: a short or full-size file, alone or with
// a second link, which the save must rewrite.
std::function<Scene(Stage &)> OnLoopDisk(
    const char *type, const QStringList &options, int oldSize, bool hardLinked)
{
    return [=](Stage &stage) {
        if (!stage.LoopDisk(u"disk"_s, QString::fromLatin1(type), options))
            return Skipped("no such file system can be made on a loop device here");
        stage.File("disk/lauf.epr", stage.oldImage.left(oldSize).leftJustified(oldSize, '\x5B'));
        std::vector<FileState> expected {stage.Rewritten("disk/lauf.epr")};
        if (hardLinked) {
            stage.HardLink("disk/zwilling.epr", "disk/lauf.epr");
            expected = {stage.Rewritten("disk/lauf.epr"), stage.Rewritten("disk/zwilling.epr")};
        }
        return Scene {stage.Path("disk/lauf.epr"), {}, expected};
    };
}

// A short file with a second link on a loop disk full to the last room bytes: the save
// fails and leaves the file, its size and the disk's free space as they were.
std::function<Scene(Stage &)> OnFullLoopDisk(const char *type, const QStringList &options, qint64 room)
{
    return [=](Stage &stage) {
        if (!stage.LoopDisk(u"disk"_s, QString::fromLatin1(type), options))
            return Skipped("no such file system can be made on a loop device here");
        stage.File("disk/lauf.epr", stage.oldImage.left(2000));
        stage.HardLink("disk/zwilling.epr", "disk/lauf.epr");
        stage.Fill("disk", room);
        Scene scene {stage.Path("disk/lauf.epr"), WriteError,
            {stage.Unchanged("disk/lauf.epr"), stage.Unchanged("disk/zwilling.epr")}};
        scene.keepsFreeSpace = stage.Path("disk");
        return scene;
    };
}

// Another process holds a lease on the file, as a file server does for its clients, and
// gives it up (by ending) when the kernel tells it that someone else opens the file. False
// where no lease can be taken.
bool HeldUnderLease(Stage &stage, const QString &name, int lease)
{
    const QByteArray path = QFile::encodeName(stage.Path(name));
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return false;
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::signal(SIGIO, SIG_DFL);
        const int fd = ::open(path.constData(), O_RDONLY);
        const char held = fd >= 0 && ::fcntl(fd, F_SETLEASE, lease) == 0 ? 'y' : 'n';
        (void)::write(ready[1], &held, 1);
        ::alarm(60);
        for (;;)
            ::pause(); // SIGIO, the lease break, ends it
    }
    ::close(ready[1]);
    char held = 'n';
    const bool answered = holder > 0 && ::read(ready[0], &held, 1) == 1;
    ::close(ready[0]);
    if (holder > 0)
        stage.OnCleanup([holder] {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
        });
    return answered && held == 'y';
}

// An exclusive lock on the file, as a save of ours holds while it writes in place.
int KeptLocked(Stage &stage, const QString &name)
{
    const int fd = ::open(QFile::encodeName(stage.Path(name)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
        qWarning("cannot lock %s", qPrintable(name));
    stage.OnCleanup([fd] { ::close(fd); });
    return fd;
}

// Whether the file holds the new image now.
bool HoldsNewImage(const Stage &stage, const char *name)
{
    return ReadAll(stage.Path(name)) == stage.newImage;
}

// On ext2, where a new file takes the lowest free inode number: once the name holds the new
// image (as the last look begins), another program deletes the file and writes its own under
// the name, its other files taking the free numbers first. The save must notice at its last
// look, which a file it has closed by then would pass. A file with an attribute is written in
// place, a file without is replaced.
std::function<Scene(Stage &)> ReplacedWithItsInodeNumberBeforeTheLastLook(bool withAttribute)
{
    return [=](Stage &stage) {
        Scene scene = OnLoopDisk("ext2", {}, ImageSize, false)(stage);
        if (!scene.skip.isEmpty())
            return scene;
        const QByteArray path = QFile::encodeName(stage.Path("disk/lauf.epr"));
        if (withAttribute && ::setxattr(path.constData(), "user.note", "bank 3", 6, 0) != 0)
            return Skipped("this ext2 keeps no user attributes");
        scene.midSave = {"lookup", [&stage, done = false]() mutable {
                             if (done || !HoldsNewImage(stage, "disk/lauf.epr"))
                                 return;
                             done = true;
                             stage.File("disk/anderes.epr", OtherProgramsImage());
                             QFile::remove(stage.Path("disk/lauf.epr"));
                             stage.File("disk/lauf.epr", OtherProgramsImage());
                         }};
        // Saved again, over the other program's file.
        scene.expected = {stage.Created("disk/lauf.epr", 0644)};
        return scene;
    };
}

// On ext2, where a file takes the lowest free inode number: another program deletes the file
// and puts a device (that of /dev/null, so that a save into it harms nothing) at the name in
// the instant between the look and the open. The save must neither write nor delete it.
std::function<Scene(Stage &)> DeviceAtTheNameBeforeTheOpen(mode_t mode)
{
    return [=](Stage &stage) {
        Scene scene = OnLoopDisk("ext2", {}, ImageSize, false)(stage);
        if (!scene.skip.isEmpty())
            return scene;
        scene.midSave = {"openat", Once([&stage, mode] {
                             const QByteArray path = QFile::encodeName(stage.Path("disk/lauf.epr"));
                             ::unlink(path.constData());
                             ::mknod(path.constData(), S_IFCHR, makedev(1, 3));
                             ::chmod(path.constData(), mode);
                         })};
        scene.error = CreateError;
        scene.expected = {{stage.Path("disk/lauf.epr"), {}, S_IFCHR | mode, 0, 0, 1}};
        return scene;
    };
}

// An overlay of the stage's folder "unten" (the lower layer) at "ueber", as containers mount
// theirs (hard links broken on copy-up); false where none can be mounted.
bool MountedOverLowerLayer(Stage &stage)
{
    stage.Folder("oben", 0755);
    stage.Folder("arbeit", 0755);
    const QByteArray where = QFile::encodeName(stage.Folder("ueber", 0755));
    const QByteArray layers = QFile::encodeName(u"lowerdir=%1,upperdir=%2,workdir=%3,index=off"_s.arg(
        stage.Path("unten"), stage.Path("oben"), stage.Path("arbeit")));
    if (::mount("overlay", where.constData(), "overlay", 0, layers.constData()) != 0)
        return false;
    stage.OnCleanup([where] { ::umount2(where.constData(), MNT_DETACH); });
    return true;
}

// A process in a mount namespace of its own, where a file system of its own is mounted on
// the folder and holds the file: its root, as /proc/PID/root leads to it, reaches that file,
// while the link's text ("/") names the folder's own file here. 0 where no such process
// can be made.
pid_t InMountNamespaceOfItsOwn(Stage &stage, const QString &folder, const QByteArray &content)
{
    const QByteArray where = QFile::encodeName(stage.Path(folder));
    const QByteArray file = where + "/lauf.epr";
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return 0;
    const pid_t holder = ::fork();
    if (holder == 0) {
        const bool made = ::unshare(CLONE_NEWNS) == 0
            && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
            && ::mount("tmpfs", where.constData(), "tmpfs", 0, "size=64k") == 0;
        const int fd = made ? ::open(file.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644) : -1;
        const char answer
            = fd >= 0 && ::write(fd, content.constData(), size_t(content.size())) == content.size() ? 'y'
                                                                                                    : 'n';
        (void)::write(ready[1], &answer, 1);
        ::alarm(60);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char answer = 'n';
    const bool answered = holder > 0 && ::read(ready[0], &answer, 1) == 1;
    ::close(ready[0]);
    if (holder > 0)
        stage.OnCleanup([holder] {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
        });
    return answered && answer == 'y' ? holder : 0;
}

// Another save of ours, in a process of its own, starts in the instant between this save's
// two writes into a short file with a second link on ext2 (which reserves no room, so the
// tail goes first), and goes on half a second after it found the lock taken. It saves the
// other image, and last, so both links must hold that image whole.
std::function<Scene(Stage &)> TwoSavesAtOnce()
{
    return [](Stage &stage) {
        Scene scene = OnLoopDisk("ext2", {}, 2000, true)(stage);
        if (!scene.skip.isEmpty())
            return scene;
        const QString image = stage.File("anderes.bild", OtherProgramsImage());
        const auto other = std::make_shared<QProcess>();
        scene.midSave = {"pwrite", [other, image, name = scene.chosen, writes = 0]() mutable {
                             if (++writes != 2)
                                 return;
                             other->start(QStringLiteral(SAVE_LOOP), {name, image});
                             other->waitForReadyRead(10000); // "waits", or its end
                             // A save that did not wait for the lock would be done by now.
                             other->waitForFinished(500);
                         }};
        scene.afterwards = [other] { other->waitForFinished(10000); };
        const FileState twin {stage.Path("disk/zwilling.epr"), OtherProgramsImage(), S_IFREG | 0644,
            ::geteuid(), ::getegid(), 2};
        FileState file = twin;
        file.path = stage.Path("disk/lauf.epr");
        scene.expected = {file, twin};
        return scene;
    };
}

// Another program renames the file away and puts a FIFO at the name between the look and
// the open.
std::function<Scene(Stage &)> FifoPutInPlaceBeforeTheOpen(Lacks lacks)
{
    return [=](Stage &stage) {
        stage.File("lauf.epr", stage.oldImage);
        Scene scene {stage.Path("lauf.epr"), CreateError, {stage.MovedTo("lauf.epr", u"lauf.alt"_s)}};
        scene.midSave = {"openat", Once([&stage] {
                             Rename(stage, "lauf.epr", "lauf.alt");
                             ::mkfifo(QFile::encodeName(stage.Path("lauf.epr")).constData(), 0600);
                         })};
        scene.lacks = lacks;
        return scene;
    };
}

// A folder on ext4 that only takes new names (chattr +a), with a file or a free name in it.
std::function<Scene(Stage &)> InAppendOnlyFolder(bool replaced, Lacks lacks)
{
    return [=](Stage &stage) {
        if (!stage.LoopDisk(u"disk"_s, u"ext4"_s))
            return Skipped("no ext4 can be made on a loop device here");
        stage.Folder("disk/archiv", 0755);
        if (replaced)
            stage.File("disk/archiv/lauf.epr", stage.oldImage);
        if (!SetFlags(stage.Path("disk/archiv"), FS_APPEND_FL))
            return Skipped("this file system has no append-only folders");
        Scene scene = replaced
            ? Scene {stage.Path("disk/archiv/lauf.epr"), {}, {stage.Rewritten("disk/archiv/lauf.epr")}}
            : Scene {stage.Path("disk/archiv/neu.epr"), {}, {stage.Created("disk/archiv/neu.epr", 0600)}};
        scene.lacks = lacks;
        return scene;
    };
}

// Another user's file in a sticky folder that others may write to.
std::function<Scene(Stage &)> OthersFileInStickyFolder(mode_t folderMode, gid_t folderGroup, uid_t owner)
{
    return [=](Stage &stage) {
        stage.Folder("tmp", folderMode, FolderOwner, folderGroup);
        stage.File("tmp/lauf.epr", stage.oldImage, 0666, owner, SharedGroup);
        const bool refused = owner != FolderOwner;
        return Scene {stage.Path("tmp/lauf.epr"), refused ? CreateError : QString(),
            {refused ? stage.Unchanged("tmp/lauf.epr") : stage.Rewritten("tmp/lauf.epr")}};
    };
}

// Another user's link to a file of ours in a sticky folder others may write to: followed
// unless the whole world may write there, as the kernel has it under fs.protected_symlinks=1.
std::function<Scene(Stage &)> OthersLinkInStickyFolder(mode_t folderMode)
{
    return [=](Stage &stage) {
        stage.Folder("mine", 0700);
        stage.File("mine/lauf.epr", stage.oldImage);
        stage.Folder("tmp", folderMode, FolderOwner, SharedGroup);
        stage.Link("tmp/lauf.epr", stage.Path("mine/lauf.epr"), OwnerUser);
        const bool refused = (folderMode & S_IWOTH) != 0;
        return Scene {stage.Path("tmp/lauf.epr"), refused ? CreateError : QString(),
            {refused ? stage.Unchanged("mine/lauf.epr") : stage.Rewritten("mine/lauf.epr"),
                stage.Unchanged("tmp/lauf.epr")}};
    };
}

// A chain of links, each to the next, the last to the file: followed as far as the kernel
// follows one (40 links), refused beyond.
std::function<Scene(Stage &)> ChainOfLinks(int count)
{
    return [=](Stage &stage) {
        stage.File("ziel.epr", stage.oldImage);
        for (int link = count; link >= 1; --link)
            stage.Link(u"glied%1"_s.arg(link), link == count ? u"ziel.epr"_s : u"glied%1"_s.arg(link + 1));
        const bool refused = count > 40;
        return Scene {stage.Path("glied1"), refused ? CreateError : QString(),
            {refused ? stage.Unchanged("ziel.epr") : stage.Rewritten("ziel.epr"), stage.Unchanged("glied1")}};
    };
}

// Closing a file written fails (EIO), as where a FUSE file system's flush at the close fails:
// the save says so. For a free name, the new file is the only one open for writing.
std::function<Scene(Stage &)> CloseOfTheWrittenFileFails(bool freeName)
{
    return [=](Stage &stage) {
        if (!freeName)
            stage.File("lauf.epr", stage.oldImage);
        Scene scene {stage.Path("lauf.epr"), WriteError,
            {freeName ? stage.Created("lauf.epr", 0600) : stage.Rewritten("lauf.epr")}};
        scene.closeError = EIO;
        return scene;
    };
}

const std::vector<SaveSituation> &SaveSituations()
{
    static const std::vector<SaveSituation> situations {
        {"set-uid file of a user, saved by root", Saver::Root, true,
            [](Stage &stage) {
                stage.File("prog.epr", stage.oldImage, 04755, OwnerUser, OwnerUser);
                Scene scene {stage.Path("prog.epr"), {}, {stage.Rewritten("prog.epr")}};
                scene.renamed = true; // owner given before the mode, which a change of owner clears
                return scene;
            }},
        {"another user's link in a sticky shared folder", Saver::Root, true, OthersLinkInStickyFolder(01777)},
        {"another user's link in a sticky folder of a group", Saver::Root, true,
            OthersLinkInStickyFolder(01770)},
        {"another user's link in a sticky folder a group may write to but not list", Saver::Root, true,
            OthersLinkInStickyFolder(01730)},
        {"chain of five links", Saver::Self, false, ChainOfLinks(5)},
        {"chain of 40 links", Saver::Self, false, ChainOfLinks(40)},
        {"chain of 41 links", Saver::Self, false, ChainOfLinks(41)},
        {"link whose text is 300 bytes", Saver::Self, false,
            [](Stage &stage) {
                stage.File("ziel.epr", stage.oldImage);
                stage.Link("lauf.epr", QString(u"./"_s).repeated(146) + u"ziel.epr"_s);
                return Scene {
                    stage.Path("lauf.epr"), {}, {stage.Rewritten("ziel.epr"), stage.Unchanged("lauf.epr")}};
            }},
        {"own link in a sticky shared folder", Saver::Root, true,
            [](Stage &stage) {
                stage.Folder("mine", 0700);
                stage.File("mine/lauf.epr", stage.oldImage);
                stage.Folder("tmp", 01777, FolderOwner, FolderOwner);
                stage.Link("tmp/lauf.epr", stage.Path("mine/lauf.epr"));
                return Scene {stage.Path("tmp/lauf.epr"), {},
                    {stage.Rewritten("mine/lauf.epr"), stage.Unchanged("tmp/lauf.epr")}};
            }},
        {"dangling link", Saver::Self, false,
            [](Stage &stage) {
                stage.Link("lauf.epr", u"ziel.epr"_s);
                return Scene {stage.Path("lauf.epr"), {},
                    {stage.Unchanged("lauf.epr"), stage.Created("ziel.epr", 0600)}};
            }},
        {"read-only file of a normal user", Saver::Unprivileged, false,
            [](Stage &stage) {
                const Identity user = IdentityOf(Saver::Unprivileged);
                stage.Folder("home", 0755, user.uid, user.gid);
                stage.File("home/lauf.epr", stage.oldImage, 0444, user.uid, user.gid);
                return Scene {stage.Path("home/lauf.epr"), CreateError, {stage.Unchanged("home/lauf.epr")}};
            }},
        {"hard-linked file", Saver::Self, false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage);
                stage.HardLink("zwilling.epr", "lauf.epr");
                return Scene {stage.Path("lauf.epr"), {},
                    {stage.Rewritten("lauf.epr"), stage.Rewritten("zwilling.epr")}};
            }},
        {"group-writable file of another user", Saver::OtherInSharedGroup, true,
            [](Stage &stage) {
                stage.Folder("projekt", 0777);
                stage.File("projekt/lauf.epr", stage.oldImage, 0664, OwnerUser, SharedGroup);
                return Scene {stage.Path("projekt/lauf.epr"), {}, {stage.Rewritten("projekt/lauf.epr")}};
            }},
        {"writable file in a read-only folder", Saver::Unprivileged, false,
            [](Stage &stage) {
                const Identity user = IdentityOf(Saver::Unprivileged);
                stage.Folder("fest", 0755, user.uid, user.gid);
                stage.File("fest/lauf.epr", stage.oldImage, 0644, user.uid, user.gid);
                ::chmod(QFile::encodeName(stage.Path("fest")).constData(), 0555);
                stage.OnCleanup(
                    [folder = stage.Path("fest")] { ::chmod(QFile::encodeName(folder).constData(), 0755); });
                return Scene {stage.Path("fest/lauf.epr"), {}, {stage.Rewritten("fest/lauf.epr")}};
            }},
        {"name of 250 bytes", Saver::Self, false,
            [](Stage &stage) {
                const QString name = QString(246, u'l') + u".EPR"_s;
                stage.File(name, stage.oldImage);
                return Scene {stage.Path(name), {}, {stage.Rewritten(name)}};
            }},
        {"extended attribute", Saver::Self, false,
            [](Stage &stage) {
                const QByteArray path = QFile::encodeName(stage.File("lauf.epr", stage.oldImage));
                if (::setxattr(path.constData(), "user.note", "bank 3", 6, 0) != 0)
                    return Skipped("this file system keeps no user attributes");
                return Scene {stage.Path("lauf.epr"), {}, {stage.Rewritten("lauf.epr")}};
            }},
        {"full disk, in place, full-size old file", Saver::Root, true,
            [](Stage &stage) {
                if (!stage.FullDisk("voll", [](Stage &disk) {
                        disk.File("voll/lauf.epr", disk.oldImage);
                        disk.HardLink("voll/zwilling.epr", "voll/lauf.epr");
                    }))
                    return Skipped("no tmpfs can be mounted here");
                return Scene {stage.Path("voll/lauf.epr"), {}, {stage.Rewritten("voll/lauf.epr")}};
            }},
        {"full disk, in place, empty old file", Saver::Root, true,
            [](Stage &stage) {
                if (!stage.FullDisk("voll", [](Stage &disk) {
                        disk.File("voll/lauf.epr", {});
                        disk.HardLink("voll/zwilling.epr", "voll/lauf.epr");
                    }))
                    return Skipped("no tmpfs can be mounted here");
                return Scene {stage.Path("voll/lauf.epr"), WriteError, {stage.Unchanged("voll/lauf.epr")}};
            }},
        {"size limit, in place, short old file", Saver::Self, false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage.left(10));
                stage.HardLink("zwilling.epr", "lauf.epr");
                return Scene {stage.Path("lauf.epr"), WriteError, {stage.Unchanged("lauf.epr")}, 100};
            }},
        {"size limit, new file", Saver::Self, false,
            [](const Stage &stage) {
                return Scene {stage.Path("neu.epr"), WriteError, {stage.Missing("neu.epr")}, 100};
            }},
        {"file renamed away during a save by rename", Saver::Self, false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage);
                Scene scene {stage.Path("lauf.epr"), {},
                    {stage.MovedTo("lauf.epr", u"lauf.bak"_s), stage.Created("lauf.epr", 0600)}};
                scene.midSave = {"fsync", Once([&stage] { Rename(stage, "lauf.epr", "lauf.bak"); })};
                return scene;
            }},
        {"hard-linked file renamed away during a save in place", Saver::Self, false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage);
                stage.HardLink("zwilling.epr", "lauf.epr");
                Scene scene {stage.Path("lauf.epr"), {},
                    {stage.MovedTo("lauf.epr", u"lauf.bak"_s), stage.Unchanged("zwilling.epr"),
                        stage.Created("lauf.epr", 0600)}};
                scene.midSave = {"flock", Once([&stage] { Rename(stage, "lauf.epr", "lauf.bak"); })};
                return scene;
            }},
        {"file deleted during a save", Saver::Self, false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage);
                Scene scene {stage.Path("lauf.epr"), {}, {stage.Created("lauf.epr", 0600)}};
                scene.midSave = {"fsync", Once([&stage] { QFile::remove(stage.Path("lauf.epr")); })};
                return scene;
            }},
        {"file replaced by another program's rename during a save", Saver::Self, false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage);
                Scene scene {stage.Path("lauf.epr"), {}, {stage.Rewritten("lauf.epr")}};
                scene.midSave = {"fsync", Once([&stage] { ReplaceByOtherProgram(stage); })};
                return scene;
            }},
        {"file replaced at every attempt", Saver::Self, false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage);
                Scene scene {stage.Path("lauf.epr"), WriteError,
                    {{stage.Path("lauf.epr"), OtherProgramsImage(), S_IFREG | 0644, ::geteuid(), ::getegid(),
                        1}}};
                scene.midSave = {"fsync", [&stage] { ReplaceByOtherProgram(stage); }};
                return scene;
            }},
        {"file replaced at the first two attempts", Saver::Self, false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage);
                Scene scene {stage.Path("lauf.epr"), {}, {stage.Rewritten("lauf.epr")}};
                scene.midSave = {"fsync", [&stage, replaced = 0]() mutable {
                                     if (replaced++ < 2)
                                         ReplaceByOtherProgram(stage);
                                 }};
                return scene;
            }},
        {"close of the written file fails, as where a FUSE file system's flush fails", Saver::Self, false,
            CloseOfTheWrittenFileFails(false)},
        {"close of the new file for a free name fails", Saver::Self, false, CloseOfTheWrittenFileFails(true)},
        {"folder of the path swapped for a link during a save", Saver::Root, true,
            [](Stage &stage) {
                stage.Folder("user", 0755, OwnerUser, OwnerUser);
                stage.Folder("user/sub", 0755, OwnerUser, OwnerUser);
                stage.File("user/sub/lauf.epr", stage.oldImage, 0644, OwnerUser, OwnerUser);
                stage.Folder("geheim", 0700);
                Scene scene {stage.Path("user/sub/lauf.epr"), {},
                    {stage.MovedTo("user/sub/lauf.epr", u"user/sub.alt/lauf.epr"_s),
                        stage.Created("geheim/lauf.epr", 0600)}};
                scene.midSave = {"fsync", Once([&stage] {
                                     Rename(stage, "user/sub", "user/sub.alt");
                                     stage.Link("user/sub", stage.Path("geheim"), OwnerUser);
                                 })};
                return scene;
            }},
        {"bind-mounted file", Saver::Root, true,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage);
                if (!stage.BindMountedOnItself("lauf.epr"))
                    return Skipped("no bind mount can be made here");
                return Scene {stage.Path("lauf.epr"), {}, {stage.Rewritten("lauf.epr")}};
            }},
        {"file from an overlay's lower layer, as containers have", Saver::Root, true,
            [](Stage &stage) {
                stage.Folder("unten", 0755);
                stage.File("unten/lauf.epr", stage.oldImage);
                if (!MountedOverLowerLayer(stage))
                    return Skipped("no overlay can be mounted here");
                Scene scene {stage.Path("ueber/lauf.epr"), {},
                    {stage.Rewritten("ueber/lauf.epr"), stage.Unchanged("unten/lauf.epr")}};
                // The copy in the upper layer carries an attribute of overlayfs's own, which it
                // hides from the listing.
                scene.renamed = true;
                return scene;
            }},
        // The open for writing copies the file up alone, as for any program that writes it, as a
        // new file, which the save looks up again and replaces: the second link, still in the
        // lower layer, keeps the old image.
        {"hard-linked file from an overlay's lower layer", Saver::Root, true,
            [](Stage &stage) {
                stage.Folder("unten", 0755);
                stage.File("unten/lauf.epr", stage.oldImage);
                stage.HardLink("unten/zwilling.epr", "unten/lauf.epr");
                if (!MountedOverLowerLayer(stage))
                    return Skipped("no overlay can be mounted here");
                FileState copiedUp = stage.Rewritten("ueber/lauf.epr");
                copiedUp.links = 1;
                return Scene {stage.Path("ueber/lauf.epr"), {},
                    {copiedUp, stage.Unchanged("ueber/zwilling.epr"), stage.Unchanged("unten/lauf.epr"),
                        stage.Unchanged("unten/zwilling.epr")}};
            }},
        {"ext2, short file", Saver::Root, true, OnLoopDisk("ext2", {}, 2000, false)},
        {"ext2, hard-linked short file", Saver::Root, true, OnLoopDisk("ext2", {}, 2000, true)},
        {"ext2, hard-linked full-size file", Saver::Root, true, OnLoopDisk("ext2", {}, ImageSize, true)},
        {"ext3, full-size file", Saver::Root, true, OnLoopDisk("ext3", {}, ImageSize, false)},
        {"ext3, hard-linked short file", Saver::Root, true, OnLoopDisk("ext3", {}, 2000, true)},
        {"ext3, hard-linked long file", Saver::Root, true, OnLoopDisk("ext3", {}, 2 * ImageSize, true)},
        {"ext2, full disk, hard-linked short file", Saver::Root, true, OnFullLoopDisk("ext2", {}, 0)},
        {"ext2, disk full part way through a write, hard-linked short file", Saver::Root, true,
            [](Stage &stage) {
                Scene scene = OnLoopDisk("ext2", {}, 2000, true)(stage);
                scene.error = WriteError;
                scene.expected = {stage.Unchanged("disk/lauf.epr"), stage.Unchanged("disk/zwilling.epr")};
                scene.diskRoom = 1000;
                return scene;
            }},
        {"ext2, disk full after the tail, before the head of a hard-linked short file", Saver::Root, true,
            [](Stage &stage) {
                Scene scene = OnLoopDisk("ext2", {}, 2000, true)(stage);
                scene.error = WriteError;
                scene.expected = {stage.Unchanged("disk/lauf.epr"), stage.Unchanged("disk/zwilling.epr")};
                scene.diskRoom = ImageSize - 2000;
                return scene;
            }},
        {"ext4 of 1 KiB blocks, full disk, hard-linked short file", Saver::Root, true,
            OnFullLoopDisk("ext4", {u"-b"_s, u"1024"_s, u"-m"_s, u"0"_s}, 0)},
        {"ext4 of 1 KiB blocks, one block free, hard-linked short file", Saver::Root, true,
            OnFullLoopDisk("ext4", {u"-b"_s, u"1024"_s, u"-m"_s, u"0"_s}, 1024)},
        {"ext4 of 1 KiB blocks, full disk, hard-linked full-size file", Saver::Root, true,
            [](Stage &stage) {
                if (!stage.LoopDisk("disk", u"ext4"_s, {u"-b"_s, u"1024"_s, u"-m"_s, u"0"_s}))
                    return Skipped("no ext4 can be made on a loop device here");
                stage.File("disk/lauf.epr", stage.oldImage);
                stage.HardLink("disk/zwilling.epr", "disk/lauf.epr");
                stage.Fill("disk", 0);
                return Scene {stage.Path("disk/lauf.epr"), {},
                    {stage.Rewritten("disk/lauf.epr"), stage.Rewritten("disk/zwilling.epr")}};
            }},
        {"own link to another user's link in a sticky shared folder", Saver::Root, true,
            [](Stage &stage) {
                stage.Folder("mine", 0700);
                stage.File("mine/geheim.epr", stage.oldImage, 0600);
                stage.Folder("tmp", 01777, FolderOwner, FolderOwner);
                stage.Link("tmp/lauf.epr", u"ziel.epr"_s);
                stage.Link("tmp/ziel.epr", stage.Path("mine/geheim.epr"), OwnerUser);
                return Scene {stage.Path("tmp/lauf.epr"), CreateError,
                    {stage.Unchanged("mine/geheim.epr"), stage.Unchanged("tmp/lauf.epr"),
                        stage.Unchanged("tmp/ziel.epr")}};
            }},
        {"another user's link to a folder in a sticky shared folder", Saver::Root, true,
            [](Stage &stage) {
                stage.Folder("mine", 0700);
                stage.File("mine/lauf.epr", stage.oldImage, 0600);
                stage.Folder("tmp", 01777, FolderOwner, FolderOwner);
                stage.Link("tmp/ordner", stage.Path("mine"), OwnerUser);
                return Scene {
                    stage.Path("tmp/ordner/lauf.epr"), CreateError, {stage.Unchanged("mine/lauf.epr")}};
            }},
        {"writable file in a folder without read permission", Saver::Unprivileged, false,
            [](Stage &stage) {
                const Identity user = IdentityOf(Saver::Unprivileged);
                stage.Folder("dunkel", 0755, user.uid, user.gid);
                stage.File("dunkel/lauf.epr", stage.oldImage, 0644, user.uid, user.gid);
                Unreadable(stage, "dunkel");
                return Scene {stage.Path("dunkel/lauf.epr"), {}, {stage.Rewritten("dunkel/lauf.epr")}};
            }},
        {"new name in a folder without read permission", Saver::Unprivileged, false,
            [](Stage &stage) {
                const Identity user = IdentityOf(Saver::Unprivileged);
                stage.Folder("dunkel", 0755, user.uid, user.gid);
                Unreadable(stage, "dunkel");
                return Scene {stage.Path("dunkel/neu.epr"), {},
                    {stage.Created("dunkel/neu.epr", 0600, user.uid, user.gid)}};
            }},
        {"new name with two descriptors left", Saver::Self, false,
            [](const Stage &stage) {
                Scene scene {stage.Path("neu.epr"), CreateError, {stage.Missing("neu.epr")}};
                scene.descriptorLimit = FreeDescriptorsEndAt(2);
                if (scene.descriptorLimit == 0)
                    return Skipped("the open descriptors leave no two in a row");
                return scene;
            }},
        {"new name longer than PATH_MAX", Saver::Self, false,
            [](Stage &stage) {
                const QString deep = DeepFolders(stage, 17);
                if (deep.isEmpty())
                    return Skipped("no such deep folders can be made here");
                return Scene {
                    deep + u"/neu.epr"_s, {}, {stage.Created(ShortWayToDeepFolders + u"/neu.epr"_s, 0600)}};
            }},
        {"set-gid file in a set-gid folder, saved by its owner outside the group", Saver::Unprivileged, true,
            [](Stage &stage) {
                const Identity user = IdentityOf(Saver::Unprivileged);
                stage.Folder("gruppe", 02777, FolderOwner, SharedGroup);
                stage.File("gruppe/lauf.epr", stage.oldImage, 02664, user.uid, SharedGroup);
                // The bit as a plain write leaves it: newer kernels clear it on a write by a
                // user outside the group, older ones keep it.
                stage.File("gruppe/vergleich.epr", stage.oldImage, 02664, user.uid, SharedGroup);
                {
                    const ActingAs acting(user.uid, user.gid);
                    WriteBytes(stage.Path("gruppe/vergleich.epr"), stage.newImage);
                }
                FileState expected = stage.Rewritten("gruppe/lauf.epr");
                expected.mode = StateOf(stage.Path("gruppe/vergleich.epr")).mode;
                return Scene {stage.Path("gruppe/lauf.epr"), {}, {expected}};
            }},
        {"file flags", Saver::Self, false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage);
                if (!SetFlags(stage.Path("lauf.epr"), FS_NODUMP_FL | FS_NOATIME_FL))
                    return Skipped("this file system keeps no file flags");
                Scene scene {stage.Path("lauf.epr"), {}, {stage.Rewritten("lauf.epr")}};
                scene.renamed = true; // the flags given to the new file
                return scene;
            }},
        {"own file with a flag the saver may not give", Saver::Unprivileged, true,
            [](Stage &stage) {
                const Identity user = IdentityOf(Saver::Unprivileged);
                stage.Folder("home", 0755, user.uid, user.gid);
                stage.File("home/lauf.epr", stage.oldImage, 0644, user.uid, user.gid);
                // Data journalling: only a process with CAP_SYS_RESOURCE may set it.
                if (!SetFlags(stage.Path("home/lauf.epr"), FS_JOURNAL_DATA_FL))
                    return Skipped("this file system has no data journalling flag");
                return Scene {stage.Path("home/lauf.epr"), {}, {stage.Rewritten("home/lauf.epr")}};
            }},
        {"attribute listing fails", Saver::Self, false,
            [](Stage &stage) {
                const QByteArray path = QFile::encodeName(stage.File("lauf.epr", stage.oldImage));
                if (::setxattr(path.constData(), "user.note", "bank 3", 6, 0) != 0)
                    return Skipped("this file system keeps no user attributes");
                Scene scene {stage.Path("lauf.epr"), {}, {stage.Rewritten("lauf.epr")}};
                scene.listingError = EIO;
                scene.renamed = false;
                return scene;
            }},
        {"file system that keeps no extended attributes", Saver::Self, false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage);
                Scene scene {stage.Path("lauf.epr"), {}, {stage.Rewritten("lauf.epr")}};
                scene.listingError = EOPNOTSUPP; // as FUSE answers where it keeps none
                scene.renamed = true;
                return scene;
            }},
        {"link of the sticky shared folder's owner", Saver::Root, true,
            [](Stage &stage) {
                stage.Folder("mine", 0700);
                stage.File("mine/lauf.epr", stage.oldImage);
                stage.Folder("tmp", 01777, FolderOwner, FolderOwner);
                stage.Link("tmp/lauf.epr", stage.Path("mine/lauf.epr"), FolderOwner);
                return Scene {stage.Path("tmp/lauf.epr"), {},
                    {stage.Rewritten("mine/lauf.epr"), stage.Unchanged("tmp/lauf.epr")}};
            }},
        {"link put in place of the file between the look and the open", Saver::Self, false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage);
                stage.Folder("anderswo", 0755);
                Scene scene {stage.Path("lauf.epr"), {},
                    {stage.MovedTo("lauf.epr", u"lauf.alt"_s), stage.Created("anderswo/ziel.epr", 0600)}};
                scene.midSave = {"openat", Once([&stage] {
                                     Rename(stage, "lauf.epr", "lauf.alt");
                                     stage.Link("lauf.epr", stage.Path("anderswo/ziel.epr"));
                                 })};
                return scene;
            }},
        {"file deleted between the look and the open, on ext2, where inode numbers are soon taken again",
            Saver::Root, true,
            [](Stage &stage) {
                Scene scene = OnLoopDisk("ext2", {}, ImageSize, false)(stage);
                if (!scene.skip.isEmpty())
                    return scene;
                scene.midSave = {"openat", Once([&stage] { QFile::remove(stage.Path("disk/lauf.epr")); })};
                scene.expected = {stage.Created("disk/lauf.epr", 0600)};
                return scene;
            }},
        {"file renamed away between the look and the open", Saver::Self, false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage);
                Scene scene {stage.Path("lauf.epr"), {},
                    {stage.MovedTo("lauf.epr", u"lauf.alt"_s), stage.Created("lauf.epr", 0600)}};
                scene.midSave = {"openat", Once([&stage] { Rename(stage, "lauf.epr", "lauf.alt"); })};
                return scene;
            }},
        {"another user's empty file of mode 0 put in place between the look and the open", Saver::Root, true,
            PutInPlaceBeforeTheOpen({}, 0, OwnerUser, OwnerUser)},
        {"own empty file put in place between the look and the open", Saver::Self, false,
            PutInPlaceBeforeTheOpen({}, 0644, ::geteuid(), ::getegid())},
        {"own file of mode 0 put in place between the look and the open", Saver::Root, true,
            PutInPlaceBeforeTheOpen(OtherProgramsImage(), 0, ::geteuid(), ::getegid())},
        {"file replaced by another program's rename between the look and the open", Saver::Self, false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage);
                Scene scene {stage.Path("lauf.epr"), {}, {stage.Rewritten("lauf.epr")}};
                scene.midSave = {"openat", Once([&stage] { ReplaceByOtherProgram(stage); })};
                return scene;
            }},
        {"FIFO put in place of the file between the look and the open", Saver::Self, false,
            FifoPutInPlaceBeforeTheOpen({})},
        {"FIFO put in place of the file between the look and the open where there is no /proc", Saver::Self,
            false, FifoPutInPlaceBeforeTheOpen({.procFiles = true})},
        // The file opened by its name must be the one looked at, even if the old file is back
        // under the name by the time the save looks again before writing into the file.
        {"file swapped for a hard-linked one and back between the look and the open where there is no /proc",
            Saver::Self, false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage);
                stage.File("fremd.epr", OtherProgramsImage());
                stage.HardLink("fremd.zwilling", "fremd.epr");
                Scene scene {stage.Path("lauf.epr"), CreateError,
                    {stage.MovedTo("fremd.epr", u"lauf.epr"_s), stage.MovedTo("lauf.epr", u"lauf.alt"_s)}};
                scene.lacks.procFiles = true;
                scene.midSave = {"openat", [&stage] {
                                     if (CurrentMidSave.call == "openat") {
                                         Rename(stage, "lauf.epr", "lauf.alt");
                                         Rename(stage, "fremd.epr", "lauf.epr");
                                         CurrentMidSave.call = "flock";
                                     } else {
                                         Rename(stage, "lauf.epr", "fremd.epr");
                                         Rename(stage, "lauf.alt", "lauf.epr");
                                         CurrentMidSave.call = "done";
                                     }
                                 }};
                return scene;
            }},
        // The reopen through /proc yields another file than the one looked at, as overlayfs
        // copies up a hard-linked file on its open for writing: here the other file of the stage.
        {"hard-linked file that its entry in /proc reopens as another file", Saver::Self, false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage);
                stage.HardLink("zwilling.epr", "lauf.epr");
                const QString other = stage.File("anderes.epr", OtherProgramsImage());
                Scene scene {stage.Path("lauf.epr"), {},
                    {stage.Rewritten("lauf.epr"), stage.Rewritten("zwilling.epr"),
                        stage.Unchanged("anderes.epr")}};
                scene.midSave = {"openat", Once([other] { ReopenedInstead = QFile::encodeName(other); })};
                return scene;
            }},
        {"ext4 of 1 KiB blocks, hard-linked short file renamed away during a save in place", Saver::Root,
            true,
            [](Stage &stage) {
                if (!stage.LoopDisk("disk", u"ext4"_s, {u"-b"_s, u"1024"_s}))
                    return Skipped("no ext4 can be made on a loop device here");
                stage.File("disk/lauf.epr", stage.oldImage.left(10));
                stage.HardLink("disk/zwilling.epr", "disk/lauf.epr");
                FileState moved = stage.MovedTo("disk/lauf.epr", u"disk/lauf.bak"_s);
                moved.sectors = SectorsOf(stage.Path("disk/lauf.epr")); // no room kept that it did not have
                Scene scene {stage.Path("disk/lauf.epr"), {}, {moved, stage.Created("disk/lauf.epr", 0600)}};
                scene.midSave
                    = {"flock", Once([&stage] { Rename(stage, "disk/lauf.epr", "disk/lauf.bak"); })};
                return scene;
            }},
        {"new name where the file system has no unnamed files", Saver::Self, false,
            WithoutFeatures({.unnamedFiles = true}, false)},
        {"replaced file where the file system has no unnamed files", Saver::Self, false,
            WithoutFeatures({.unnamedFiles = true}, true)},
        {"new name where the file system has no unnamed files and no rename flags", Saver::Self, false,
            WithoutFeatures({.unnamedFiles = true, .renameFlags = true}, false)},
        {"new name where the file system has no unnamed files, no rename flags and no hard links",
            Saver::Self, false,
            WithoutFeatures({.unnamedFiles = true, .renameFlags = true, .hardLinks = true}, false)},
        {"new name where naming a file by its descriptor needs a privilege", Saver::Self, false,
            WithoutFeatures({.linkByDescriptor = true}, false)},
        {"replaced file where naming a file by its descriptor needs a privilege", Saver::Self, false,
            WithoutFeatures({.linkByDescriptor = true}, true)},
        {"new name where naming a file by its descriptor needs a privilege and there is no /proc",
            Saver::Self, false, WithoutFeatures({.linkByDescriptor = true, .procFiles = true}, false)},
        {"replaced file where naming a file by its descriptor needs a privilege and there is no /proc",
            Saver::Self, false, WithoutFeatures({.linkByDescriptor = true, .procFiles = true}, true)},
        {"link on the way that cannot be read", Saver::Self, false,
            [](Stage &stage) {
                stage.Folder("woanders", 0755);
                stage.Link("ordner", stage.Path("woanders"));
                Scene scene {stage.Path("ordner/neu.epr"), CreateError,
                    {stage.Missing("neu.epr"), stage.Missing("woanders/neu.epr")}};
                scene.lacks.readableLinks = true;
                return scene;
            }},
        {"file flag the file system will not give the new file", Saver::Self, false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage);
                if (!SetFlags(stage.Path("lauf.epr"), FS_NODUMP_FL))
                    return Skipped("this file system keeps no file flags");
                Scene scene {stage.Path("lauf.epr"), {}, {stage.Rewritten("lauf.epr")}};
                scene.lacks.fileFlags = FS_NODUMP_FL;
                return scene;
            }},
        {"folder whose default ACL grants another user everything", Saver::Self, false,
            [](Stage &stage) {
                stage.Folder("acl", 0755);
                stage.File("acl/lauf.epr", stage.oldImage);
                if (!GrantByDefault(stage.Path("acl"), OwnerUser))
                    return Skipped("this file system keeps no ACLs");
                return Scene {stage.Path("acl/lauf.epr"), {}, {stage.Rewritten("acl/lauf.epr")}};
            }},
        {"device put at the name between the look and the open", Saver::Root, true,
            DeviceAtTheNameBeforeTheOpen(0644)},
        {"own device of mode 0 put at the name between the look and the open", Saver::Root, true,
            DeviceAtTheNameBeforeTheOpen(0)},
        {"new file replaced by another with its inode number just before the last look", Saver::Root, true,
            ReplacedWithItsInodeNumberBeforeTheLastLook(false)},
        {"file with an attribute, written in place, replaced by another with its inode number just before "
         "the last look",
            Saver::Root, true, ReplacedWithItsInodeNumberBeforeTheLastLook(true)},
        {"file under a file server's read lease", Saver::Self, false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage);
                if (!HeldUnderLease(stage, u"lauf.epr"_s, F_RDLCK))
                    return Skipped("no lease can be taken here");
                return Scene {stage.Path("lauf.epr"), {}, {stage.Rewritten("lauf.epr")}};
            }},
        {"hard-linked file whose link count the file system caches", Saver::Self, false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage);
                stage.HardLink("zwilling.epr", "lauf.epr");
                Scene scene {stage.Path("lauf.epr"), {},
                    {stage.Rewritten("lauf.epr"), stage.Rewritten("zwilling.epr")}};
                scene.linkCountCached = true;
                return scene;
            }},
        {"hard-linked file that another program keeps locked", Saver::Self, false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage);
                stage.HardLink("zwilling.epr", "lauf.epr");
                KeptLocked(stage, u"lauf.epr"_s);
                return Scene {stage.Path("lauf.epr"), {},
                    {stage.Rewritten("lauf.epr"), stage.Rewritten("zwilling.epr")}};
            }},
        {"hard-linked file that another user, who may only read it, keeps a shared lock on", Saver::Self,
            false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage);
                stage.HardLink("zwilling.epr", "lauf.epr");
                const ActingAs reader(OtherUser, OtherUser);
                const int fd
                    = ::open(QFile::encodeName(stage.Path("lauf.epr")).constData(), O_RDONLY | O_CLOEXEC);
                if (fd < 0 || ::flock(fd, LOCK_SH) != 0)
                    qWarning("cannot lock lauf.epr");
                stage.OnCleanup([fd] { ::close(fd); });
                return Scene {stage.Path("lauf.epr"), {},
                    {stage.Rewritten("lauf.epr"), stage.Rewritten("zwilling.epr")}};
            }},
        {"hard-linked file that another save unlocks while this one waits", Saver::Self, false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage);
                stage.HardLink("zwilling.epr", "lauf.epr");
                const int lock = KeptLocked(stage, u"lauf.epr"_s);
                Scene scene {stage.Path("lauf.epr"), {},
                    {stage.Rewritten("lauf.epr"), stage.Rewritten("zwilling.epr")}};
                scene.midSave = {"nanosleep", Once([lock] { ::flock(lock, LOCK_UN); })};
                return scene;
            }},
        {"file replaced between the look and the open, an earlier failure's errno standing", Saver::Self,
            false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage);
                Scene scene {stage.Path("lauf.epr"), {}, {stage.Rewritten("lauf.epr")}};
                scene.midSave = {"openat", Once([&stage] {
                                     ReplaceByOtherProgram(stage);
                                     errno = EACCES;
                                 })};
                return scene;
            }},
        {"name through this process's root in /proc", Saver::Self, false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage);
                return Scene {
                    u"/proc/self/root"_s + stage.Path("lauf.epr"), {}, {stage.Rewritten("lauf.epr")}};
            }},
        {"name through the root in /proc of a process in a mount namespace of its own", Saver::Root, true,
            [](Stage &stage) {
                stage.Folder("boden", 0755);
                stage.File("boden/lauf.epr", stage.oldImage);
                const pid_t other = InMountNamespaceOfItsOwn(stage, u"boden"_s, stage.oldImage);
                if (other == 0)
                    return Skipped("no mount namespace can be made here");
                const QString there = u"/proc/%1/root%2"_s.arg(other).arg(stage.Path("boden/lauf.epr"));
                FileState saved = StateOf(there);
                saved.content = stage.newImage;
                return Scene {there, {}, {saved, stage.Unchanged("boden/lauf.epr")}};
            }},
        {"name that is a descriptor's link in /proc", Saver::Self, false,
            [](Stage &stage) {
                const QByteArray path = QFile::encodeName(stage.File("lauf.epr", stage.oldImage));
                const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
                stage.OnCleanup([fd] { ::close(fd); });
                Scene scene {u"/proc/self/fd/%1"_s.arg(fd), {},
                    {stage.Rewritten("lauf.epr"), stage.Missing("lauf.epr (deleted)")}};
                scene.renamed = false; // the name holds no place in a folder
                return scene;
            }},
        {"file in an append-only folder", Saver::Root, true, InAppendOnlyFolder(true, {})},
        {"file in an append-only folder where the file system has no unnamed files", Saver::Root, true,
            InAppendOnlyFolder(true, {.unnamedFiles = true})},
        {"new name in an append-only folder", Saver::Root, true, InAppendOnlyFolder(false, {})},
        // As a plain create refuses it under fs.protected_regular=2, whatever this machine sets.
        {"another user's file in a sticky shared folder, saved by root", Saver::Root, true,
            OthersFileInStickyFolder(01777, FolderOwner, OwnerUser)},
        {"another user's file in a sticky folder of their group, saved by a member",
            Saver::OtherInSharedGroup, true, OthersFileInStickyFolder(01770, SharedGroup, OwnerUser)},
        {"file of the sticky shared folder's owner", Saver::Root, true,
            OthersFileInStickyFolder(01777, FolderOwner, FolderOwner)},
        {"ext2, hard-linked short file saved by two of our saves at once", Saver::Root, true,
            TwoSavesAtOnce()},
    };
    return situations;
}

// The save of the image file under the name, in a process of its own, optionally on a
// folder without unnamed files.
QStringList SaverArguments(const QString &name, const QString &image, bool unnamedFiles)
{
    QStringList arguments {QStringLiteral(SAVE_LOOP), name, image};
    if (!unnamedFiles)
        arguments << u"--no-unnamed-files"_s;
    return arguments;
}

// One save watched by strace.
struct SaveTrace
{
    bool traced = false; // strace ran the saver up to its save
    bool saved = false; // and the save worked
    QString said; // what the saver printed
    QList<TracedCall> calls; // the save's, between the saver's two marks
};

SaveTrace TraceSave(const QStringList &saver, const QString &log)
{
    SaveTrace trace;
    QProcess strace;
    strace.setProcessChannelMode(QProcess::MergedChannels);
    // LeakSanitizer cannot work under ptrace, so a sanitizer build's saver would fail here.
    strace.start(u"strace"_s, QStringList {u"-o"_s, log, u"-E"_s, u"ASAN_OPTIONS=detect_leaks=0"_s} + saver);
    if (!strace.waitForFinished(60000))
        return trace;
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return trace;
    const QByteArray text = file.readAll();
    trace.traced = text.contains("/save-mark/begin");
    trace.saved = strace.exitStatus() == QProcess::NormalExit && strace.exitCode() == 0;
    trace.said = QString::fromLocal8Bit(strace.readAll()).trimmed();
    trace.calls = CallsBetween(text, u"/save-mark/begin"_s, u"/save-mark/end"_s);
    return trace;
}

qsizetype Find(const QList<TracedCall> &calls, const std::function<bool(const TracedCall &)> &matches,
    qsizetype from = 0)
{
    for (qsizetype i = from; i < calls.size(); ++i)
        if (matches(calls[i]))
            return i;
    return -1;
}

qsizetype FindLast(const QList<TracedCall> &calls, const std::function<bool(const TracedCall &)> &matches)
{
    for (qsizetype i = calls.size() - 1; i >= 0; --i)
        if (matches(calls[i]))
            return i;
    return -1;
}

std::function<bool(const TracedCall &)> CallOn(const char *name, int fd)
{
    return
        [=](const TracedCall &call) { return call.name == QLatin1String(name) && call.Descriptor() == fd; };
}

// A look at the name: its last part opened for lookups only.
std::function<bool(const TracedCall &)> LookUp(const char *base)
{
    return [=](const TracedCall &call) {
        return call.name == u"openat"_s && call.Names(base) && call.arguments.contains(u"O_PATH"_s);
    };
}

QString Listing(const QList<TracedCall> &calls)
{
    QStringList lines;
    for (const TracedCall &call : calls)
        lines << call.name + u'(' + call.arguments.left(60) + u") = "_s + call.result;
    return lines.join(u'\n');
}

// The kind of new file a traced save made: "unnamed" (O_TMPFILE), "named" (a hidden
// temporary), or "none" when it wrote into the old file.
QString NewFileMade(const QList<TracedCall> &calls)
{
    const auto made = [&](const char *kind) {
        return Find(calls, [=](const TracedCall &call) {
            return call.name == u"openat"_s && call.arguments.contains(QLatin1String(kind)) && !call.Failed();
        }) >= 0;
    };
    return made("\".lichtorgel-") ? u"named"_s : made("O_TMPFILE") ? u"unnamed"_s : u"none"_s;
}

// The old file of a kill case: bytes unlike any image.
QByteArray OldContent(int size)
{
    QByteArray content(size, '\0');
    for (int i = 0; i < size; ++i)
        content[i] = static_cast<char>(0xA5 ^ (i % 253));
    return content;
}

// Temporary files a save left behind anywhere below the folder.
QStringList LeftoverTemporaries(const QString &folder)
{
    QStringList found;
    QDirIterator files(folder, {u".lichtorgel-*"_s}, QDir::Files | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (files.hasNext())
        found << files.next();
    return found;
}

} // namespace

class TestProgramFile : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString PathOf(const QString &name) const { return dir.filePath(name); }

    mode_t savedUmask = 0;

private slots:
    // A strict umask from the first save on, so keeping a file's permissions takes real work.
    void initTestCase() { savedUmask = ::umask(077); }
    void cleanupTestCase() { ::umask(savedUmask); }
    void init() { ResetProgram(); }

    void writesTheImageByteForByte()
    {
        PatternAt(2, 16) = 0x21;
        const QString path = PathOf("one.EPR");
        WriteProgramFile(path);
        QByteArray expected(ImageSize, '\0');
        expected[528] = 0x21;
        QCOMPARE(ReadAll(path), expected);
    }

    void roundTripKeepsEveryBit()
    {
        FillImageWithNoise(3);
        const QByteArray written = ImageBytes();
        const QString path = PathOf("noise.EPR");
        WriteProgramFile(path);
        EpromImage.fill(0);
        QCOMPARE(Load(path), QString());
        QCOMPARE(ImageBytes(), written);
    }

    void readTakesTheFirstBytesOnly_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("one byte") << 1;
        QTest::newRow("ten bytes") << 10;
        QTest::newRow("one short") << ImageSize - 1;
        QTest::newRow("exact") << ImageSize;
        QTest::newRow("one long") << ImageSize + 1;
        QTest::newRow("one MiB") << (1 << 20);
    }
    void readTakesTheFirstBytesOnly()
    {
        QFETCH(int, size);
        QByteArray content(size, '\0');
        for (int i = 0; i < size; ++i)
            content[i] = static_cast<char>(0xFF - (i % 251));
        const QString path = PathOf("sized.epr");
        WriteBytes(path, content);
        FillImageWithNoise(9);
        QByteArray expected = ImageBytes();
        const int taken = std::min(size, ImageSize);
        expected.replace(0, taken, content.left(taken));

        QCOMPARE(Load(path), QString());
        QCOMPARE(ImageBytes(), expected);
    }

    void oddNamesLoadAndSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("spaces") << "mein lauf  2.EPR";
        QTest::newRow("umlauts") << "Höhen und Rücksprung.epr";
        QTest::newRow("leading dash") << "-rf.EPR";
        QTest::newRow("no suffix") << "lauf";
    }
    void oddNamesLoadAndSave()
    {
        QFETCH(QString, name);
        FillImageWithNoise(11);
        const QByteArray written = ImageBytes();
        WriteProgramFile(PathOf(name));
        EpromImage.fill(0);
        QCOMPARE(Load(PathOf(name)), QString());
        QCOMPARE(ImageBytes(), written);
        QCOMPARE(QDir(dir.path()).entryList({name}, QDir::Files), QStringList {name});
        QFile::remove(PathOf(name));
    }

    void readRefusesWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "missing.epr";
        QTest::newRow("folder") << "folder";
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("device") << "/dev/null";
    }
    void readRefusesWhatIsNoFile()
    {
        QFETCH(QString, name);
        QDir(dir.path()).mkdir("folder");
        ::mkfifo(QFile::encodeName(PathOf("fifo")).constData(), 0600);
        QFile::link(PathOf("nowhere"), PathOf("dangling"));
        const QString path = name.startsWith('/') ? name : PathOf(name);
        FillImageWithNoise(5);
        const QByteArray before = ImageBytes();

        QCOMPARE(Load(path), QString("Datei %1 kann nicht geöffnet werden").arg(path));
        QCOMPARE(ImageBytes(), before);
    }

    void readErrorLeavesImageUntouched()
    {
        // The kernel refuses to read unmapped memory: a regular file that fails to read.
        const QString path = "/proc/self/mem";
        FillImageWithNoise(6);
        const QByteArray before = ImageBytes();
        QCOMPARE(Load(path), QString("Datei %1 kann nicht gelesen werden").arg(path));
        QCOMPARE(ImageBytes(), before);
    }

    // A file server's write lease on the file is given up for a load, as for any program's open.
    void loadWaitsForALeaseBreak()
    {
        QTemporaryDir root;
        FillImageWithNoise(12);
        Stage stage(root.path(), ImageBytes());
        stage.File("lauf.epr", stage.newImage);
        EpromImage.fill(0);
        if (!HeldUnderLease(stage, u"lauf.epr"_s, F_WRLCK))
            QSKIP("no lease can be taken here");
        QCOMPARE(Load(stage.Path("lauf.epr")), QString());
        QCOMPARE(ImageBytes(), stage.newImage);
    }

    // A name longer than PATH_MAX, under which a save works, loads as well; a FIFO there is
    // refused as under any other name, also one swapped in after the walk, where the file is
    // opened again by its name.
    void loadReadsANameLongerThanPathMax_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::addColumn<bool>("swapped");
        QTest::newRow("file") << false << false;
        QTest::newRow("FIFO") << true << false;
        QTest::newRow("file swapped for a FIFO after the walk, where there is no /proc") << false << true;
    }
    void loadReadsANameLongerThanPathMax()
    {
        QFETCH(bool, fifo);
        QFETCH(bool, swapped);
        QTemporaryDir root;
        FillImageWithNoise(13);
        Stage stage(root.path(), ImageBytes());
        const QString deep = DeepFolders(stage, 17);
        if (deep.isEmpty())
            QSKIP("no such deep folders can be made here");
        const QString name = ShortWayToDeepFolders + u"/lauf.epr"_s;
        if (fifo)
            QCOMPARE(::mkfifo(QFile::encodeName(stage.Path(name)).constData(), 0600), 0);
        else
            stage.File(name, stage.newImage);
        EpromImage.fill(0);
        Scene scene;
        if (swapped) {
            scene.lacks.procFiles = true;
            scene.midSave = {"statfs", Once([&stage, name] {
                                 QVERIFY(::rename(QFile::encodeName(stage.Path(name)).constData(),
                                             QFile::encodeName(stage.Path(name + u".alt"_s)).constData())
                                     == 0);
                                 QCOMPARE(::mkfifo(QFile::encodeName(stage.Path(name)).constData(), 0600), 0);
                             })};
        }
        const QString path = deep + u"/lauf.epr"_s;
        const bool refused = fifo || swapped;
        const DuringSave during(scene);
        QCOMPARE(Load(path), refused ? u"Datei %1 kann nicht geöffnet werden"_s.arg(path) : QString());
        QCOMPARE(ImageBytes(), refused ? QByteArray(ImageSize, '\0') : stage.newImage);
    }

    void writeRefusesWhatCannotBeCreated_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing folder") << "no/such/folder/x.EPR";
        QTest::newRow("name is a folder") << "folder";
        QTest::newRow("name is a fifo") << "fifo";
    }
    void writeRefusesWhatCannotBeCreated()
    {
        QFETCH(QString, name);
        QDir(dir.path()).mkdir("folder");
        ::mkfifo(QFile::encodeName(PathOf("fifo")).constData(), 0600);
        const QString path = PathOf(name);
        QCOMPARE(Watched(WriteProgramFile, path), QString("Datei %1 kann nicht erstellt werden").arg(path));
        QVERIFY(QFileInfo(PathOf("folder")).isDir());
    }

    void fullDiskKeepsThePreviousFile_data()
    {
        QTest::addColumn<int>("room");
        QTest::newRow("no room") << 0;
        QTest::newRow("one byte") << 1;
        QTest::newRow("half") << ImageSize / 2;
        QTest::newRow("one short") << ImageSize - 1;
    }
    void fullDiskKeepsThePreviousFile()
    {
        QFETCH(int, room);
        const QString path = PathOf("previous.EPR");
        const QByteArray previous(ImageSize, '\x5A');
        WriteBytes(path, previous);
        FillImageWithNoise(1);

        QString error;
        {
            const FileSizeLimit limit(static_cast<rlim_t>(room));
            error = Watched(WriteProgramFile, path);
        }
        QCOMPARE(error, QString("Datei %1 kann nicht geschrieben werden").arg(path));
        QCOMPARE(ReadAll(path), previous);
        QCOMPARE(QDir(dir.path()).entryList({"previous.EPR*", ".lichtorgel-*"}, QDir::Files | QDir::Hidden),
            QStringList {"previous.EPR"});
    }

    // No room for a second file: a file whose blocks hold the image is written over in
    // place, as a plain write would; an empty one, which would need room, is kept as it was.
    void fullFileSystemSavesInPlaceWhereItCan_data()
    {
        QTest::addColumn<int>("oldSize");
        QTest::addColumn<bool>("saved");
        QTest::newRow("full-size file") << int(ImageSize) << true;
        QTest::newRow("empty file") << 0 << false;
    }
    void fullFileSystemSavesInPlaceWhereItCan()
    {
        QFETCH(int, oldSize);
        QFETCH(bool, saved);
        if (geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        QTemporaryDir mountPoint;
        const QByteArray where = QFile::encodeName(mountPoint.path());
        if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("no tmpfs can be mounted here");
        const QString path = mountPoint.filePath("previous.EPR");
        const QByteArray previous(oldSize, '\x3C');
        WriteBytes(path, previous);
        QFile filler(mountPoint.filePath("filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QTest::qFail(qPrintable(filler.errorString()), __FILE__, __LINE__);
        while (filler.write(QByteArray(512, 'f')) == 512) { }
        filler.close();

        FillImageWithNoise(2);
        const QString error = Watched(WriteProgramFile, path);
        const QByteArray after = ReadAll(path);
        const QStringList left = QDir(mountPoint.path()).entryList(QDir::Files | QDir::Hidden);
        ::umount(where.constData());
        QCOMPARE(error, saved ? QString() : QString("Datei %1 kann nicht geschrieben werden").arg(path));
        QCOMPARE(after, saved ? ImageBytes() : previous);
        QCOMPARE(left, (QStringList {"filler", "previous.EPR"}));
    }

    void newFileFollowsTheUmask()
    {
        const QString path = PathOf("new.EPR");
        WriteProgramFile(path);
        QCOMPARE(QFile::permissions(path) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    }

    void saveThroughALinkReplacesItsTarget()
    {
        QDir(dir.path()).mkdir("real");
        const QString target = PathOf("real/lauf.EPR");
        WriteBytes(target, QByteArray(ImageSize, '\x11'));
        const QString link = PathOf("link.EPR");
        QVERIFY(QFile::link(target, link));
        FillImageWithNoise(8);
        WriteProgramFile(link);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(ReadAll(target), ImageBytes());
        QCOMPARE(QDir(PathOf("real")).entryList(QDir::Files), QStringList {"lauf.EPR"});
    }

    // A loop of links ends the save with the create error, as the kernel's own lookup ends
    // it; the save runs in a process of its own, so that one that never ends can be stopped.
    void saveEndsAtALoopOfLinks_data()
    {
        QTest::addColumn<QString>("target"); // where lauf.epr points
        QTest::addColumn<QString>("further"); // where that points in turn, if it is a link too
        QTest::newRow("link to itself") << u"lauf.epr"_s << QString();
        QTest::newRow("two links to each other") << u"ring.epr"_s << u"lauf.epr"_s;
    }
    void saveEndsAtALoopOfLinks()
    {
        QFETCH(QString, target);
        QFETCH(QString, further);
        QTemporaryDir root;
        const QString name = root.filePath(u"lauf.epr"_s);
        QVERIFY(QFile::link(target, name));
        if (!further.isEmpty())
            QVERIFY(QFile::link(further, root.filePath(target)));
        const QString image = root.filePath(u"image"_s);
        WriteBytes(image, ImageBytes());
        QProcess saver;
        saver.start(QStringLiteral(SAVE_LOOP), {name, image});
        const bool ended = saver.waitForFinished(30000);
        if (!ended) {
            saver.kill();
            saver.waitForFinished();
        }
        QVERIFY2(ended, "the save does not end");
        QCOMPARE(QString::fromUtf8(saver.readAllStandardOutput()).trimmed(),
            u"Datei %1 kann nicht erstellt werden"_s.arg(name));
        QCOMPARE(QFileInfo(name).symLinkTarget(), root.filePath(target));
    }

    // The file a user chose stays that file, whoever saves it and however it is reached.
    void saveKeepsTheChosenFile_data()
    {
        QTest::addColumn<int>("situation");
        for (int i = 0; i < int(SaveSituations().size()); ++i)
            QTest::newRow(SaveSituations()[i].name) << i;
    }
    void saveKeepsTheChosenFile()
    {
        QFETCH(int, situation);
        const SaveSituation &chosen = SaveSituations()[situation];
        if (chosen.needsRoot && ::geteuid() != 0)
            QSKIP("needs root: to save as a second user, or to mount a file system or a bind mount");
        FillImageWithNoise(20 + situation);
        QTemporaryDir root;
        QVERIFY(QFile::setPermissions(root.path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                | QFile::ReadOther | QFile::ExeOther));
        Stage stage(root.path(), ImageBytes());
        const Scene scene = chosen.build(stage);
        if (!scene.skip.isEmpty())
            QSKIP(qPrintable(scene.skip));

        const qint64 freeBefore = FreeBytes(scene.keepsFreeSpace);
        const ino_t inodeBefore = InodeOf(scene.expected.front().path);
        QString error;
        {
            const Identity saver = IdentityOf(chosen.saver);
            const ActingAs acting(saver.uid, saver.gid);
            const FileSizeLimit limit(scene.sizeLimit);
            const DescriptorLimit descriptors(scene.descriptorLimit);
            const DuringSave during(scene);
            const HangWatch watch(20);
            error = ErrorOf(WriteProgramFile, scene.chosen);
            QVERIFY2(!HangWatch::Rang(), "the save hung");
        }
        if (scene.afterwards)
            scene.afterwards();
        // A loaded machine's journal may hand the blocks back a moment after the sync; a file
        // the save left behind keeps them for good.
        QTRY_COMPARE_WITH_TIMEOUT(FreeBytes(scene.keepsFreeSpace), freeBefore, 3000);
        QCOMPARE(error, scene.error.isEmpty() ? QString() : u"Datei %1 %2"_s.arg(scene.chosen, scene.error));
        for (const FileState &expected : scene.expected) {
            FileState found = StateOf(expected.path);
            if (expected.sectors >= 0)
                found.sectors = SectorsOf(expected.path);
            if (expected.modified >= 0)
                found.modified = ModifiedOf(expected.path);
            QCOMPARE(found.Describe(), expected.Describe());
        }
        if (scene.renamed)
            QCOMPARE(InodeOf(scene.expected.front().path) != inodeBefore, *scene.renamed);
        QCOMPARE(LeftoverTemporaries(root.path()), QStringList());
    }

    // In a chroot whose /proc is a plain folder another user may write to, that user puts
    // links where this process's descriptors would have their entries, to another file of
    // root's (with a second link, so that it would be written in place); the save writes the
    // name's file and never that one.
    void saveTrustsNoProcThatIsNoProcfs()
    {
        if (::geteuid() != 0)
            QSKIP("needs root: to mount a plain folder over /proc in a mount namespace of its own");
        QTemporaryDir root;
        FillImageWithNoise(43);
        Stage stage(root.path(), ImageBytes());
        stage.File("lauf.epr", stage.oldImage);
        stage.File("anderes.epr", OldContent(2 * ImageSize), 0600);
        stage.HardLink("anderes.zwilling", "anderes.epr");
        for (const QString &folder : {u"proc"_s, u"proc/self"_s, u"proc/self/fd"_s})
            stage.Folder(folder, 0755, OtherUser, OtherUser);
        for (int fd = 3; fd <= 10; ++fd)
            stage.Link(u"proc/self/fd/%1"_s.arg(fd), stage.Path("anderes.epr"), OtherUser);
        const FileState other = stage.Unchanged("anderes.epr");
        const FileState saved = stage.Rewritten("lauf.epr");
        const QString image = stage.File("bild", stage.newImage);
        const QByteArray plainFolder = QFile::encodeName(stage.Path("proc"));
        QProcess saver;
        saver.setChildProcessModifier([plainFolder] {
            // In a mount namespace of its own, so that no other process sees that /proc.
            if (::unshare(CLONE_NEWNS) != 0
                || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::mount(plainFolder.constData(), "/proc", nullptr, MS_BIND, nullptr) != 0)
                ::_exit(77);
        });
        saver.start(QStringLiteral(SAVE_LOOP), {stage.Path("lauf.epr"), image});
        QVERIFY2(saver.waitForFinished(30000), "the save under the plain /proc did not end in 30 s");
        if (saver.exitCode() == 77)
            QSKIP("no mount namespace can be made here");
        QCOMPARE(QString::fromUtf8(saver.readAllStandardOutput()).trimmed(), QString());
        QCOMPARE(StateOf(stage.Path("anderes.epr")).Describe(), other.Describe());
        QCOMPARE(StateOf(stage.Path("lauf.epr")).Describe(), saved.Describe());
        QCOMPARE(LeftoverTemporaries(root.path()), QStringList());
    }

    void killedSaveLeavesOneWholeImage()
    {
        const QString path = PathOf("killed.EPR");
        for (int round = 0; round < 20; ++round) {
            QProcess saver;
            saver.start(SAVE_LOOP, {path});
            QVERIFY(saver.waitForReadyRead(10000));
            QTest::qSleep(round % 7);
            ::kill(static_cast<pid_t>(saver.processId()), SIGKILL);
            QVERIFY(saver.waitForFinished(10000));
            const QByteArray content = ReadAll(path);
            QVERIFY2(content == QByteArray(ImageSize, '\xAA') || content == QByteArray(ImageSize, '\x55'),
                qPrintable(QString::asprintf("round %d: %d bytes, first %x", round, int(content.size()),
                    content.isEmpty() ? 0U : uint(uchar(content[0])))));
        }
    }

    // A kill at any system call of a save leaves the name holding the whole old or the
    // whole new image (a new name: no file, or the new image), and no other file, except
    // a hidden temporary when the kill comes just before its rename.
    void killAtEveryCallLeavesOneWholeImage_data()
    {
        QTest::addColumn<int>("oldSize"); // -1: a new name
        QTest::addColumn<bool>("hardLinked");
        QTest::addColumn<bool>("unnamedFiles");
        QTest::addColumn<QString>("temporary"); // the new file the save makes: unnamed, named or none
        QTest::newRow("replaced file") << ImageSize << false << true << u"unnamed"_s;
        QTest::newRow("replaced file, named temporary") << ImageSize << false << false << u"named"_s;
        QTest::newRow("new name") << -1 << false << true << u"unnamed"_s;
        QTest::newRow("new name, named temporary") << -1 << false << false << u"named"_s;
        QTest::newRow("in place, 4096 bytes") << ImageSize << true << true << u"none"_s;
        QTest::newRow("in place, 2000 bytes") << 2000 << true << true << u"none"_s;
        QTest::newRow("in place, 8192 bytes") << 2 * ImageSize << true << true << u"none"_s;
    }
    void killAtEveryCallLeavesOneWholeImage()
    {
        QFETCH(int, oldSize);
        QFETCH(bool, hardLinked);
        QFETCH(bool, unnamedFiles);
        QFETCH(QString, temporary);
        QTemporaryDir root;
        const QString folder = root.filePath(u"f"_s);
        const QString name = folder + u"/lauf.epr"_s;
        const QString twin = folder + u"/zwilling.epr"_s;
        FillImageWithNoise(40);
        const QString image = root.filePath(u"image"_s);
        WriteBytes(image, ImageBytes());
        const QByteArray old = OldContent(std::max(oldSize, 0));
        const auto restage = [&] {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
            if (oldSize >= 0) {
                WriteBytes(name, old);
                QVERIFY(::chmod(QFile::encodeName(name).constData(), 04755) == 0);
            }
            if (hardLinked)
                ::link(QFile::encodeName(name).constData(), QFile::encodeName(twin).constData());
        };
        // A set-uid old file and a lax umask, so that a temporary made with its mode shows.
        const mode_t strictUmask = ::umask(022);
        const auto laterUmask = qScopeGuard([strictUmask] { ::umask(strictUmask); });
        restage();
        const QStringList saver = SaverArguments(name, image, unnamedFiles);
        const SaveTrace trace = TraceSave(saver, root.filePath(u"trace"_s));
        if (!trace.traced)
            QSKIP("strace cannot trace a save here");
        QVERIFY2(trace.saved, qPrintable(u"the traced save failed: "_s + trace.said));
        const QList<TracedCall> &calls = trace.calls;
        QCOMPARE(ReadAll(name), ImageBytes());
        QCOMPARE(NewFileMade(calls), temporary);

        const qsizetype modeGivenAt
            = FindLast(calls, [](const TracedCall &call) { return call.name == u"fchmod"_s; });
        for (const TracedCall &call : calls) {
            restage();
            QProcess killed;
            killed.start(u"strace"_s,
                QStringList {u"-o"_s, u"/dev/null"_s, u"-e"_s, u"trace="_s + call.name, u"-e"_s,
                    u"inject=%1:signal=KILL:when=%2"_s.arg(call.name).arg(call.ordinal)}
                    + saver);
            QVERIFY(killed.waitForFinished(30000));
            const QString at = u"killed at %1(%2)"_s.arg(call.name, call.arguments.left(80));
            QVERIFY2(killed.exitStatus() == QProcess::CrashExit, qPrintable(at + u": not killed"_s));
            const QByteArray content = QFileInfo::exists(name) ? ReadAll(name) : QByteArray("<none>");
            // What a load then reads: the first bytes of a longer file, so a kill between the
            // write and the truncate leaves a file that still loads as the new image.
            const bool loadsNew = content.size() >= ImageSize && content.left(ImageSize) == ImageBytes();
            const bool whole = loadsNew || (oldSize >= 0 ? content == old : content == "<none>");
            QVERIFY2(whole, qPrintable(u"%1: %2 bytes, neither image"_s.arg(at).arg(content.size())));
            if (hardLinked)
                QVERIFY2(ReadAll(twin) == content, qPrintable(at + u": the second link differs"_s));
            QStringList expected;
            if (content != "<none>")
                expected << u"lauf.epr"_s;
            if (hardLinked)
                expected << u"zwilling.epr"_s;
            QStringList found = QDir(folder).entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            // Where the file system has no unnamed files, a kill after the temporary's creation
            // leaves it; then without the old file's mode until just before the rename.
            const bool modeGiven = modeGivenAt >= 0 && &call - calls.data() >= modeGivenAt;
            for (const QString &entry : QStringList(found)) {
                if (!entry.startsWith(u".lichtorgel-"_s)
                    || (unnamedFiles && !call.name.startsWith(u"renameat"_s)))
                    continue;
                found.removeOne(entry);
                const mode_t made = oldSize >= 0 ? 0600 : 0644; // for a new name: 0666 less the umask
                QVERIFY2(modeGiven || (StateOf(folder + u'/' + entry).mode & 07777) == made,
                    qPrintable(at + u": a temporary with its mode before time"_s));
            }
            found.sort();
            expected.sort();
            QVERIFY2(found == expected, qPrintable(at + u": left "_s + found.join(u' ')));
        }
    }

    // The order of the save's calls that keeps its promises across a power cut, and the
    // looks at the name before the new image takes it or is written into it.
    void saveFlushesInOrder()
    {
        QTemporaryDir root;
        FillImageWithNoise(41);
        const QString image = root.filePath(u"image"_s);
        WriteBytes(image, ImageBytes());
        WriteBytes(root.filePath(u"lauf.epr"_s), OldContent(ImageSize));
        WriteBytes(root.filePath(u"kurz.epr"_s), OldContent(2000));
        QVERIFY(::link(QFile::encodeName(root.filePath(u"kurz.epr"_s)).constData(),
                    QFile::encodeName(root.filePath(u"zwilling.epr"_s)).constData())
            == 0);
        const auto trace = [&](const char *name) {
            return TraceSave(
                SaverArguments(root.filePath(QLatin1String(name)), image, true), root.filePath(u"trace"_s));
        };

        // Replaced: the new file whole on the disk, mode given, then named, then renamed,
        // then the folder flushed; the name looked at before the rename and at the end.
        SaveTrace traced = trace("lauf.epr");
        if (!traced.traced)
            QSKIP("strace cannot trace a save here");
        QVERIFY2(traced.saved, qPrintable(traced.said));
        QList<TracedCall> calls = traced.calls;
        const auto isUnnamed = [](const TracedCall &call) {
            return call.name == u"openat"_s && call.arguments.contains(u"O_TMPFILE"_s);
        };
        const qsizetype opened = Find(
            calls, [](const TracedCall &call) { return call.name == u"openat"_s && call.Names("lauf.epr"); });
        qsizetype made = Find(calls, isUnnamed);
        QVERIFY2(opened >= 0 && made > opened, qPrintable(Listing(calls)));
        int file = calls[made].result.toInt();
        qsizetype written = FindLast(calls, CallOn("pwrite64", file));
        const qsizetype moded = FindLast(calls, CallOn("fchmod", file));
        qsizetype flushed = Find(calls, CallOn("fsync", file), std::max(written, moded));
        const qsizetype renamed
            = Find(calls, [](const TracedCall &call) { return call.name == u"renameat"_s; });
        QVERIFY2(written > made && moded > written && flushed > moded, qPrintable(Listing(calls)));
        QVERIFY2(Find(
                     calls, [](const TracedCall &call) { return call.name == u"linkat"_s; }, flushed)
                > flushed,
            qPrintable(Listing(calls)));
        QVERIFY2(renamed > flushed && Find(calls, LookUp("lauf.epr"), flushed) < renamed,
            qPrintable(Listing(calls)));
        const qsizetype folderFlushed = Find(
            calls,
            [&](const TracedCall &call) { return call.name == u"fsync"_s && call.Descriptor() != file; },
            renamed);
        QVERIFY2(folderFlushed > renamed && Find(calls, LookUp("lauf.epr"), folderFlushed) > folderFlushed,
            qPrintable(Listing(calls)));

        // New: the new file whole on the disk, then linked to the name, then the folder flushed.
        traced = trace("neu.epr");
        QVERIFY2(traced.saved, qPrintable(traced.said));
        calls = traced.calls;
        made = Find(calls, isUnnamed);
        QVERIFY2(made >= 0, qPrintable(Listing(calls)));
        file = calls[made].result.toInt();
        written = FindLast(calls, CallOn("pwrite64", file));
        flushed = Find(calls, CallOn("fsync", file), written);
        const qsizetype named = Find(
            calls, [](const TracedCall &call) { return call.name == u"linkat"_s && call.Names("neu.epr"); });
        QVERIFY2(written > made && flushed > written && named > flushed, qPrintable(Listing(calls)));
        QVERIFY2(
            Find(
                calls,
                [&](const TracedCall &call) { return call.name == u"fsync"_s && call.Descriptor() != file; },
                named)
                > named,
            qPrintable(Listing(calls)));

        // In place: the file locked, then the name looked at, then room reserved, all before
        // the first write; the data flushed after the last write and the truncate.
        traced = trace("kurz.epr");
        QVERIFY2(traced.saved, qPrintable(traced.said));
        calls = traced.calls;
        const qsizetype target = Find(calls, [](const TracedCall &call) {
            return call.name == u"openat"_s && call.arguments.contains(u"/proc/self/fd/"_s);
        });
        QVERIFY2(target >= 0, qPrintable(Listing(calls)));
        file = calls[target].result.toInt();
        const qsizetype locked = Find(calls, CallOn("flock", file));
        const qsizetype looked = Find(calls, LookUp("kurz.epr"), locked);
        const qsizetype reserved = Find(calls, CallOn("fallocate", file));
        const qsizetype firstWrite = Find(calls, CallOn("pwrite64", file));
        QVERIFY2(locked > target && looked > locked && reserved > looked && firstWrite > reserved,
            qPrintable(Listing(calls)));
        const qsizetype lastChange
            = std::max(FindLast(calls, CallOn("pwrite64", file)), FindLast(calls, CallOn("ftruncate", file)));
        QVERIFY2(FindLast(calls, CallOn("ftruncate", file)) > FindLast(calls, CallOn("pwrite64", file)),
            qPrintable(Listing(calls)));
        QVERIFY2(Find(calls, CallOn("fdatasync", file), lastChange) > lastChange, qPrintable(Listing(calls)));
    }

    void overwriteKeepsPermissions()
    {
        const QString path = PathOf("shared.EPR");
        WriteBytes(path, QByteArray(ImageSize, '\x01'));
        const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(path, permissions));
        FillImageWithNoise(4);
        WriteProgramFile(path);
        QCOMPARE(ReadAll(path), ImageBytes());
        QCOMPARE(QFile::permissions(path) & 0x7077, permissions);
    }
};

QTEST_GUILESS_MAIN(TestProgramFile)
#include "tst_programfile.moc"
