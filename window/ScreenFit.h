#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// Keeping windows inside the part of their screen that panels leave free.

// Where a window's frame goes: where it stands when it fits in area, else moved by the
// least distance that puts it inside; one larger than area goes to area's top left.
QPoint PlaceInside(const QRect &frame, const QRect &area);

// Where a window's frame reaches. Qt reckons it in whole pixels of 96 dpi, rounded from the
// screen's own pixels; on a scaled screen it may reach up to one such pixel further right
// and down than Qt says.
QRect FrameReach(const QWidget *window);

// Places a dialog that is about to be shown centred over owner, and shrinks it as far as
// its own minimum allows, so that its frame lies in the free area of owner's screen. The
// dialog has its size already: a file dialog takes Qt's own when it is made.
void FitDialogToScreen(QWidget *dialog, const QWidget *owner);
