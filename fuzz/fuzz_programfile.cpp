// Loads and saves any file content under any kind of name, and checks that a load
// takes exactly the file's first bytes, a save leaves exactly the image, and a
// refused name changes neither the image nor what lies behind the name.

#include "ProgramFile.h"
#include "ProgramMemory.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the name the user chose turns out to be.
enum class Kind : std::uint8_t { File, HardLinked, Link, Missing, DanglingLink, Folder, Fifo, Count };

QByteArray Content(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds the name's kind afresh, with the content where there is a file.
QString Prepare(const QTemporaryDir &folder, Kind kind, const QByteArray &content)
{
    QDir(folder.path()).removeRecursively();
    QDir().mkpath(folder.path());
    const QString path = folder.filePath(QStringLiteral("fuzz.epr"));
    const QString real = folder.filePath(QStringLiteral("real.epr"));
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case Kind::File:
    case Kind::HardLinked:
    case Kind::Link: {
        QFile file(kind == Kind::Link ? real : path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            std::abort();
        file.close();
        if (kind == Kind::HardLinked && ::link(name.constData(), QFile::encodeName(real).constData()) != 0)
            std::abort();
        if (kind == Kind::Link && !QFile::link(real, path))
            std::abort();
        break;
    }
    case Kind::DanglingLink:
        QFile::link(real, path);
        break;
    case Kind::Folder:
        QDir().mkdir(path);
        break;
    case Kind::Fifo:
        ::mkfifo(name.constData(), 0600);
        break;
    case Kind::Missing:
    case Kind::Count:
        break;
    }
    return path;
}

bool Throws(void (*operation)(const QString &), const QString &name)
{
    try {
        operation(name);
    } catch (const ProgramFileError &) {
        return true;
    }
    return false;
}

void CheckLoad(const QString &path, Kind kind, const QByteArray &content)
{
    ProgramImage before;
    for (int i = 0; i < ImageSize; ++i)
        before[i] = static_cast<Pattern>(i * 31 + content.size());
    EpromImage = before;
    const bool readable = kind == Kind::File || kind == Kind::HardLinked || kind == Kind::Link;
    if (Throws(ReadProgramFile, path) == readable)
        std::abort(); // a file was refused, or what is no file was read
    const size_t taken = readable ? std::min<size_t>(content.size(), ImageSize) : 0;
    if (std::memcmp(EpromImage.data(), content.data(), taken) != 0)
        std::abort(); // the file's bytes did not arrive in order
    if (std::memcmp(EpromImage.data() + taken, before.data() + taken, ImageSize - taken) != 0)
        std::abort(); // the tail past a short file was touched
}

void CheckSave(const QString &path, Kind kind, const QTemporaryDir &folder)
{
    const bool writable = kind != Kind::Folder && kind != Kind::Fifo;
    if (Throws(WriteProgramFile, path) == writable)
        std::abort(); // a writable name was refused, or a folder or FIFO was written
    const QByteArray image(reinterpret_cast<const char *>(EpromImage.data()), ImageSize);
    if (writable && Content(path) != image)
        std::abort(); // the save did not leave exactly the image
    const bool twin = kind == Kind::HardLinked || kind == Kind::Link || kind == Kind::DanglingLink;
    if (twin && Content(folder.filePath(QStringLiteral("real.epr"))) != image)
        std::abort(); // the file behind the name was not the one written
    if (!QDir(folder.path()).entryList({QStringLiteral(".lichtorgel-*")}, QDir::Hidden | QDir::Files).isEmpty())
        std::abort(); // a temporary file was left behind
}

} // namespace

// The first byte picks the kind of name, the rest is the file's content.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    if (size == 0)
        return 0;
    const auto kind = static_cast<Kind>(data[0] % static_cast<std::uint8_t>(Kind::Count));
    const QByteArray content(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    const QString path = Prepare(folder, kind, content);
    CheckLoad(path, kind, content);
    CheckSave(path, kind, folder);
    return 0;
}
