#pragma once

#include <QByteArray>

#include <optional>
#include <sys/stat.h>

// A file descriptor that closes itself.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : fd(fd)
    { }
    Descriptor(Descriptor &&other) noexcept
        : fd(other.release())
    { }
    Descriptor &operator=(Descriptor &&other) noexcept;
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor();

    int get() const { return fd; }
    bool valid() const { return fd >= 0; }
    int release();
    // Closes now and says whether the close went well.
    bool close();

private:
    int fd;
};

// The file a save writes, opened for writing the way a plain create-or-truncate
// would open it (but without truncating), so the kernel's permission and link
// checks decide, and then found on disk from the open descriptor.
struct SaveTarget
{
    Descriptor file;
    struct stat info {};
    bool created = false; // made by this save, so a failed save takes it away again
    Descriptor folder; // the folder that really holds the file
    QByteArray base; // the file's name in that folder
};

// Nothing when the name cannot be opened for writing or is no regular file.
std::optional<SaveTarget> OpenSaveTarget(const QByteArray &name);

// Whether the folder still lists the target's file under its name.
bool FolderStillHolds(const SaveTarget &target);

// Takes away a file that this save created, when the save failed.
void RemoveIfCreated(const SaveTarget &target);
