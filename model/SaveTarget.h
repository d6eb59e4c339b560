#pragma once

#include "NameWalk.h"

#include <QByteArray>

#include <sys/stat.h>

// The place a save writes: the folder that holds the chosen name, and the file the name
// holds there, opened for writing the way a plain create-or-truncate opens an existing
// file (but without truncating), so that the kernel's permission checks decide.
struct TSaveTarget
{
    QByteArray name; // as chosen
    TDescriptor folder; // lookups only; needs no read permission
    QByteArray base; // the name in that folder
    TDescriptor file; // not valid when the name is free: the save makes a new file
    struct stat info = {}; // the file's, when there is one, its link count read afresh
};

// False when the name cannot be reached, holds no regular file, or its file may not be written.
bool OpenSaveTarget(const QByteArray &name, TSaveTarget &target);
