#pragma once

#include <QPixmap>
#include <QString>

// The XPM picture in the resource file, decoded from its text straight into an image: an
// image reader would first look up which of the image plugins installed reads the file.
QPixmap XpmPicture(const QString &resource);
