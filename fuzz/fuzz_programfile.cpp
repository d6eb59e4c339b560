// Loads and saves any file content under any kind of name, and checks that a load
// takes exactly the file's first bytes, a save leaves exactly the image in the file
// behind the name, a refused name changes neither the image nor what lies behind it,
// and a file moved away during the save keeps its old content. The input chooses all
// of it: the kind of name, the file's name, its content and size, and the image saved.

#include "ProgramFile.h"
#include "ProgramMemory.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// What the name the user chose turns out to be.
enum class Kind : std::uint8_t {
    File,
    HardLinked,
    Link,
    LinkChain, // a link to a link to the file
    ThroughLinkedFolder, // a link to a folder on the way
    UpAndDown, // "sub/../" on the way
    Missing,
    DanglingLink,
    Folder,
    Fifo,
    TrailingSlash, // names a folder, but there is a file
    MovedDuringSave, // renamed away while the save runs, as another program might
    HardLinkedMovedDuringSave,
    Count
};

// The file the test moves away when the save next calls fsync or flock: a file written in
// place is looked at once it is locked, so a move before then must keep it untouched.
QString MoveAwayNow;

void MoveAwayIfAsked()
{
    if (MoveAwayNow.isEmpty())
        return;
    const QByteArray from = QFile::encodeName(MoveAwayNow);
    MoveAwayNow.clear();
    if (::rename(from.constData(), (from + ".bak").constData()) != 0)
        std::abort();
}

} // namespace

// This program's own, so the save's calls come here first.
extern "C" int fsync(int fd)
{
    MoveAwayIfAsked();
    return int(::syscall(SYS_fsync, fd));
}

extern "C" int flock(int fd, int operation)
{
    MoveAwayIfAsked();
    return int(::syscall(SYS_flock, fd, operation));
}

namespace {

QByteArray Content(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        std::abort();
}

void Link(const QString &target, const QString &link)
{
    if (!QFile::link(target, link))
        std::abort();
}

// The name as chosen, and the file that must hold the image after the save (empty
// where the save must refuse).
struct Name
{
    QString chosen;
    QString behind;
};

// Builds the name's kind afresh, with the content where there is a file.
Name Prepare(const QTemporaryDir &folder, Kind kind, const QString &fileName, const QByteArray &content)
{
    QDir(folder.path()).removeRecursively();
    QDir().mkpath(folder.filePath(QStringLiteral("sub")));
    const QString path = folder.filePath(fileName);
    const QString real = folder.filePath(QStringLiteral("real.epr"));
    switch (kind) {
    case Kind::File:
    case Kind::MovedDuringSave:
        Write(path, content);
        return {path, path};
    case Kind::HardLinked:
    case Kind::HardLinkedMovedDuringSave:
        Write(path, content);
        if (::link(QFile::encodeName(path).constData(), QFile::encodeName(real).constData()) != 0)
            std::abort();
        // Moved away, the twin stays with the old file; the name gets a new one.
        return {path, kind == Kind::HardLinked ? real : path};
    case Kind::Link:
        Write(real, content);
        Link(real, path);
        return {path, real};
    case Kind::LinkChain:
        Write(real, content);
        Link(QStringLiteral("mid.epr"), path);
        Link(QStringLiteral("real.epr"), folder.filePath(QStringLiteral("mid.epr")));
        return {path, real};
    case Kind::ThroughLinkedFolder:
        Write(folder.filePath(QStringLiteral("sub/") + fileName), content);
        Link(QStringLiteral("sub"), folder.filePath(QStringLiteral("ordner")));
        return {folder.filePath(QStringLiteral("ordner/") + fileName),
            folder.filePath(QStringLiteral("sub/") + fileName)};
    case Kind::UpAndDown:
        Write(path, content);
        return {folder.filePath(QStringLiteral("sub/../") + fileName), path};
    case Kind::Missing:
        return {path, path};
    case Kind::DanglingLink:
        QFile::link(real, path);
        return {path, real};
    case Kind::Folder:
        QDir().mkdir(path);
        return {path, {}};
    case Kind::Fifo:
        ::mkfifo(QFile::encodeName(path).constData(), 0600);
        return {path, {}};
    case Kind::TrailingSlash:
        Write(path, content);
        return {path + QLatin1Char('/'), {}};
    case Kind::Count:
        break;
    }
    std::abort();
}

bool Throws(void (*operation)(const QString &), const QString &name)
{
    try {
        operation(name);
    } catch (const TProgramFileError &) {
        return true;
    }
    return false;
}

bool Readable(Kind kind)
{
    return kind != Kind::Missing && kind != Kind::DanglingLink && kind != Kind::Folder && kind != Kind::Fifo
        && kind != Kind::TrailingSlash;
}

void CheckLoad(const Name &name, Kind kind, const QByteArray &content)
{
    ProgramImage before;
    for (int i = 0; i < ImageSize; ++i)
        before[i] = static_cast<Pattern>(qsizetype(i) * 31 + content.size());
    EpromImage = before;
    const bool readable = Readable(kind);
    if (Throws(ReadProgramFile, name.chosen) == readable)
        std::abort(); // a file was refused, or what is no file was read
    const size_t taken = readable ? std::min<size_t>(content.size(), ImageSize) : 0;
    if (std::memcmp(EpromImage.data(), content.data(), taken) != 0)
        std::abort(); // the file's bytes did not arrive in order
    if (std::memcmp(EpromImage.data() + taken, before.data() + taken, ImageSize - taken) != 0)
        std::abort(); // the tail past a short file was touched
}

void CheckSave(const Name &name, Kind kind, const QString &fileName, const QByteArray &content,
    const QTemporaryDir &folder)
{
    const bool moved = kind == Kind::MovedDuringSave || kind == Kind::HardLinkedMovedDuringSave;
    const QString chosenFile = folder.filePath(fileName);
    if (moved)
        MoveAwayNow = chosenFile;
    const bool writable = !name.behind.isEmpty();
    if (Throws(WriteProgramFile, name.chosen) == writable)
        std::abort(); // a writable name was refused, or a folder, FIFO or folder name was written
    MoveAwayNow.clear();
    const QByteArray image(reinterpret_cast<const char *>(EpromImage.data()), ImageSize);
    if (writable && (Content(name.chosen) != image || Content(name.behind) != image))
        std::abort(); // the save did not leave exactly the image in the file behind the name
    if (moved && Content(chosenFile + QStringLiteral(".bak")) != content)
        std::abort(); // the file moved away was written, though the name no longer held it
    if (kind == Kind::TrailingSlash && Content(chosenFile) != content)
        std::abort(); // a refused name changed the file
    const QDir stage(folder.path());
    if (!stage.entryList({QStringLiteral(".lichtorgel-*")}, QDir::Hidden | QDir::Files).isEmpty())
        std::abort(); // a temporary file was left behind
}

// The names the cases make beside the chosen one.
const QStringList HelperNames {
    QStringLiteral("sub"), QStringLiteral("real.epr"), QStringLiteral("mid.epr"), QStringLiteral("ordner")};

// A file name made of the bytes, each standing for one character of names that users
// type or that trip code up: letters, digits, blanks, dots, dashes, umlauts, a backslash,
// a line feed, quotes and signs that shells and markup read. Never ".", "..", a name of the cases' own, nor
// one of the save's temporary files.
QString FileName(QByteArrayView bytes)
{
    static const QString alphabet = QStringLiteral("aZ09 .-_äöüÄß\\\n%<$~#'EPRepr");
    QString name;
    for (char byte : bytes)
        name += alphabet[static_cast<std::uint8_t>(byte) % alphabet.size()];
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")
        || HelperNames.contains(name) || name.startsWith(QStringLiteral(".lichtorgel-")))
        name += QStringLiteral("_x");
    return name;
}

// The image the save writes: the bytes over and over, or the image as loaded when there
// are none.
void SetImage(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    for (int i = 0; i < ImageSize; ++i)
        EpromImage[i] = static_cast<Pattern>(bytes[i % bytes.size()]);
}

} // namespace

// The input, in this order: one byte for the kind of name; one byte for the length of
// the file's name (up to 31) and as many for the name; one byte for the share of the
// rest that is the file's content; the content; and what the save writes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    const QByteArrayView input(data, static_cast<qsizetype>(size));
    if (input.size() < 3)
        return 0;
    const auto kind = static_cast<Kind>(data[0] % static_cast<std::uint8_t>(Kind::Count));
    const qsizetype nameLength = std::min<qsizetype>(data[1] % 32, input.size() - 3);
    const QString fileName = FileName(input.sliced(2, nameLength));
    const std::uint8_t share = data[2 + nameLength];
    const QByteArrayView rest = input.sliced(3 + nameLength);
    const qsizetype contentSize = rest.size() * share / 255;
    const QByteArray content = rest.first(contentSize).toByteArray();
    const Name name = Prepare(folder, kind, fileName, content);
    CheckLoad(name, kind, content);
    SetImage(rest.sliced(contentSize));
    CheckSave(name, kind, fileName, content, folder);
    return 0;
}
