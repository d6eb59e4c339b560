#include "SaveTarget.h"

#include <fcntl.h>
#include <optional>

bool OpenSaveTarget(const QByteArray &name, TSaveTarget &target)
{
    std::optional<TFoundName> found = FindName(name);
    if (!found)
        return false;
    const bool exists = found->file.valid();
    if (exists && (!S_ISREG(found->entry.st_mode) || !MayUse(found->folder.get(), found->entry)))
        return false;
    TDescriptor file = exists ? OpenFound(*found, O_WRONLY) : TDescriptor();
    if (exists && !file.valid())
        return false;
    target = TSaveTarget {name, std::move(found->folder), found->base, std::move(file), found->entry};
    return true;
}
