// Loads any file content and checks that exactly its first bytes reach the image.

#include "ProgramFile.h"
#include "ProgramMemory.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fuzz.epr"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    ProgramImage before;
    for (int i = 0; i < ImageSize; ++i)
        before[i] = static_cast<Pattern>(i * 31 + size);
    EpromImage = before;

    ReadProgramFile(path);

    const size_t taken = std::min<size_t>(size, ImageSize);
    if (std::memcmp(EpromImage.data(), data, taken) != 0)
        std::abort(); // the file's bytes did not arrive in order
    if (std::memcmp(EpromImage.data() + taken, before.data() + taken, ImageSize - taken) != 0)
        std::abort(); // the tail past a short file was touched
    return 0;
}
