#pragma once

#include "Descriptor.h"

#include <QByteArray>

#include <optional>
#include <sys/stat.h>

// A name looked up one part at a time, each folder held open on the way, so that the
// folder found is the one that really holds the last part, whatever is renamed meanwhile.
struct TFoundName
{
    TDescriptor folder; // opened for lookups only (O_PATH): needs no read permission
    QByteArray base; // the last part, a name in that folder
    TDescriptor file; // what the name holds, opened for lookups only; not valid when the name is free
    struct stat entry = {}; // that file's (a link itself, but for those of /proc); st_mode 0: nothing
};

// The descriptor's entry in /proc, through which the kernel opens or names its very file;
// empty where /proc is no procfs (a chroot's plain folder, which another user may fill).
QByteArray EntryInProc(int fd);

// Follows every link on the way, in every folder of the path, under the kernel's rule for
// links in shared folders (fs.protected_symlinks), which is applied here even where a
// machine has it switched off; the links of /proc the kernel follows itself. Nothing when a
// part is missing or refused, or the name ends in a folder. Works for names longer than
// PATH_MAX.
std::optional<TFoundName> FindName(const QByteArray &name);

// Whether the name, looked up afresh from its start, holds that file.
bool NameHolds(const QByteArray &name, const struct stat &file);

// In a sticky folder that all may write to (or, for a file, its group), whether what it lists
// may be followed (a link) or written (a file): only the saving user's or the folder owner's.
bool MayUse(int folder, const struct stat &entry);

// The file found, opened for reading or writing as a plain open opens a regular file; its
// link count in entry read afresh. ESTALE when the open made it another file.
TDescriptor OpenFound(TFoundName &found, int flags);
