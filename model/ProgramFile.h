#pragma once

#include <QString>

#include <stdexcept>

// An ".epr" file is the raw EPROM image, bank after bank, no header.

class TProgramFileError : public std::runtime_error
{
public:
    explicit TProgramFileError(const QString &message);
    QString message() const;
};

// Fills the image from the first bytes of the file; a short file leaves the
// tail as it was. On any error the image is unchanged.
void ReadProgramFile(const QString &name);

// Saves the image under the name, which stays the same file: its owner, group, mode, file
// flags, links and attributes are kept (where it is written in place, the kernel takes away
// its file capabilities, as on any write, and clears set-id bits as for any write by a user
// who may not set them). It succeeds only when the name, looked up at the end, holds the
// new image. It writes into no file that the name is seen not to hold; a file moved in the
// instant between the last look and the write gets the new image, and the save then starts
// over from the name. In a sticky folder that all (for files: or its group) may write to,
// it follows no link and writes no file of another user than the folder's owner, as a plain
// create refuses them under Debian's defaults. It waits, as a plain open would, for a file
// server's lease on the file to be given up (where /proc is no procfs, such a file is
// refused). Written in place (as a name that is a descriptor's link in /proc always is), it
// holds a lock of its own on the file, and waits up to 2 s for another save, or a reader,
// that holds it; then it writes as a plain write would. In a folder that only takes new
// names (chattr +a) it makes no hidden file, except where the file system cannot say that
// the folder is one (FUSE): there each save leaves one behind. What a file system hides, it
// cannot keep, as no program writing there can: below bindfs --xattr-none attributes and an
// ACL, below --hide-hard-links a second link, below --resolve-symlinks a link, which
// becomes a file; and in an overlay, whose open for writing copies a file of the lower
// layer up alone, a second link there, which keeps the old image.
//
// What a failed save leaves:
// - Until the new image is complete in the file the name holds, the old file is
//   byte-identical, size included, and a new name stays free; a file moved away before the
//   last look is not touched at all, its times included. No hidden file is left.
// - Once it is (renamed into place, or written over the old file in full), a failure of
//   a later step, the cut to its size, a flush or the close, leaves the new image under the
//   name (a longer old file's tail perhaps still after it, which a load does not read),
//   perhaps not yet safe from a power cut.
// - On copy-on-write file systems (Btrfs, ZFS) a full disk can stop an in-place write part
//   way, which then leaves part of the new image.
// A kill leaves the name holding a file that loads as the old or the new image (a new name:
// no file, or the new image), and nothing else, except
// - a hidden ".lichtorgel-" file when it comes in the instant between naming a finished
//   temporary and renaming it, or, on file systems without unnamed files (O_TMPFILE),
//   any time after that file is made; it has the old file's mode only just before the
//   rename;
// - an old short file's head before the new tail when it comes between the two writes
//   into such a file where the file system can reserve no room (ext2, ext3).
void WriteProgramFile(const QString &name);
