#include "XpmPicture.h"

#include <QFile>
#include <QImage>

#include <vector>

QPixmap XpmPicture(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = file.readAll();
    char *const data = text.data();
    // The picture's lines are the C strings of its text; our drawings hold no quote or
    // backslash inside them. Each is ended in place and handed to the decoder as an array.
    std::vector<const char *> lines;
    for (qsizetype open = text.indexOf('"'); open >= 0; open = text.indexOf('"', open + 1)) {
        const qsizetype close = text.indexOf('"', open + 1);
        if (close < 0)
            break;
        data[close] = '\0';
        lines.push_back(data + open + 1);
        open = close;
    }
    if (lines.empty())
        return {};
    return QPixmap::fromImage(QImage(lines.data()));
}
