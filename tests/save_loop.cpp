// Saves program files for the tests that watch a save from outside.
//   save_loop NAME               saves over and over, alternating two images, until killed
//   save_loop NAME IMAGE [--no-unnamed-files]
//                                loads IMAGE, saves it once under NAME between two marks
//                                that stand out in a system-call trace, and says whether
//                                the save worked; the option makes unnamed files fail as
//                                on a file system without them. A save that finds the file
//                                locked says "waits", once.

#include "CallTrace.h"
#include "ProgramFile.h"
#include "ProgramMemory.h"

#include <QCoreApplication>
#include <QString>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

// Says "waits" when the save first finds the file locked, so that a test can let the save
// that holds the lock go on.
extern "C" int flock(int fd, int operation) noexcept
{
    const int result = int(::syscall(SYS_flock, fd, operation));
    static bool said = false;
    if (result != 0 && errno == EWOULDBLOCK && !std::exchange(said, true)) {
        std::puts("waits");
        std::fflush(stdout);
        errno = EWOULDBLOCK;
    }
    return result;
}

namespace {

int SaveForever(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[1]);
    for (long round = 0;; ++round) {
        EpromImage.fill(round % 2 ? 0x55 : 0xAA);
        WriteProgramFile(path);
        if (round == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}

// Every openat with O_TMPFILE fails with EOPNOTSUPP, as where the file system has none.
bool RefuseUnnamedFiles()
{
    constexpr unsigned unnamed = O_TMPFILE & ~O_DIRECTORY;
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 4),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_STMT(BPF_ALU | BPF_AND | BPF_K, unnamed),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unnamed, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program {static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

int SaveOnce(const QString &path, const QString &image)
{
    ReadProgramFile(image);
    Mark("/save-mark/begin");
    try {
        WriteProgramFile(path);
    } catch (const TProgramFileError &error) {
        Mark("/save-mark/end");
        std::puts(qPrintable(error.message()));
        return 1;
    }
    Mark("/save-mark/end");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 2)
        return SaveForever(argc, argv);
    const bool noUnnamedFiles = argc == 4 && std::strcmp(argv[3], "--no-unnamed-files") == 0;
    if ((argc != 3 && !noUnnamedFiles) || (noUnnamedFiles && !RefuseUnnamedFiles()))
        return 2;
    return SaveOnce(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
}
