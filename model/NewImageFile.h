#pragma once

#include "Descriptor.h"

#include <QByteArray>

#include <sys/types.h>
#include <utility>

// A new file in a folder that takes a name only once it is complete. Where the file
// system can, it has no name at all until then (O_TMPFILE), so a kill leaves nothing
// behind; elsewhere it is a hidden file with a short name of its own, which a failed
// save takes away again. A folder that could not take it away (append-only) gets no hidden
// name: a file is then written in place, and a new name there needs an unnamed file.
class TNewImageFile
{
public:
    // mode as for a create: the umask applies.
    TNewImageFile(int folder, mode_t mode);
    ~TNewImageFile();
    TNewImageFile(const TNewImageFile &) = delete;
    TNewImageFile &operator=(const TNewImageFile &) = delete;

    bool valid() const { return file.valid(); }
    int get() const { return file.get(); }

    // Gives the file the name, which must still be free: EEXIST when it is not.
    bool TakeFreeName(const QByteArray &name);
    // Puts the file in the place of the one the name holds.
    bool TakeNameOfFile(const QByteArray &name);
    // The named file's descriptor, to be closed by the caller.
    TDescriptor ReleaseFile() { return std::move(file); }

private:
    bool LinkAs(const QByteArray &name) const;

    int folder;
    TDescriptor file;
    QByteArray entryInProc; // the unnamed file's
    QByteArray hiddenName; // empty while the file has no name
};
