#pragma once

#include <QPixmap>
#include <QString>

// The XPM picture in the resource file, decoded from its text without Qt's image readers,
// whose first use scans every image plugin installed: a twentieth of the program's start.
QPixmap XpmPicture(const QString &resource);
