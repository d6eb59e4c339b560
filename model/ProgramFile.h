#pragma once

#include <QString>

#include <stdexcept>

// An ".epr" file is the raw EPROM image, bank after bank, no header.

class ProgramFileError : public std::runtime_error
{
public:
    explicit ProgramFileError(const QString &message);
    QString message() const;
};

// Fills the image from the first bytes of the file; a short file leaves the
// tail as it was. On any error the image is unchanged.
void ReadProgramFile(const QString &name);

// Saves the image under the name, which stays the same file: its owner, group, mode,
// links and attributes are kept. A save that fails leaves the old content whole.
void WriteProgramFile(const QString &name);
