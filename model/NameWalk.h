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
    struct stat entry = {}; // what the folder lists under it, links not followed; st_mode 0: nothing
};

// Follows every link on the way, in every folder of the path, under the kernel's rule for
// links in shared folders (fs.protected_symlinks), which is applied here even where a
// machine has it switched off. Nothing when a part is missing or refused, or the name
// ends in a folder. Works for names longer than PATH_MAX.
std::optional<TFoundName> FindName(const QByteArray &name);
