#pragma once

#include <QIcon>
#include <QString>

// A picture of 16 x 16 pixels of 96 dpi, drawn for each pixel ratio a scaled screen may
// have (resources name.xpm, name@1.25x.xpm, ... name@3x.xpm), so that it is crisp at 125,
// 150 or 175 % too, where Qt would only scale the nearest one pixel by pixel. Only the
// drawing a screen needs is decoded, when it is first painted there: all of them decoded
// at start cost the program a fifth of its start-up. A button's picture names the drawing
// shown while it is disabled as well.
QIcon DrawnPicture(const QString &name, const QString &disabledName = {});
