#pragma once

#include <QStringView>

// The window's pictures as scripts/draw-pictures drew them into resources/, compiled in:
// an XPM file is C source, an array of the picture's lines, which QPixmap takes as it is.

// The pixel ratios each picture is drawn for, lowest first.
inline constexpr int DrawnRatioCount = 6;
inline constexpr qreal DrawnRatios[DrawnRatioCount] = {1, 1.25, 1.5, 1.75, 2, 3};

// The lines of the picture name ("led-lit", "start-disabled", ...) drawn for
// DrawnRatios[ratio]; nullptr for a name that was not drawn.
const char *const *Drawing(QStringView name, int ratio);
