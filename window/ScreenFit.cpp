#include "ScreenFit.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

int PlaceAlong(int start, int length, int areaStart, int areaLength)
{
    if (length > areaLength)
        return areaStart;
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

} // namespace

QRect FrameReach(const QWidget *window)
{
    const int rounding = window->devicePixelRatio() == 1.0 ? 0 : 1;
    return window->frameGeometry().adjusted(0, 0, rounding, rounding);
}

QPoint PlaceInside(const QRect &frame, const QRect &area)
{
    return {PlaceAlong(frame.x(), frame.width(), area.x(), area.width()),
        PlaceAlong(frame.y(), frame.height(), area.y(), area.height())};
}

void FitDialogToScreen(QWidget *dialog, const QWidget *owner)
{
    // Its frame is known only once it is on screen; the window manager decorates it as
    // it decorates the owner.
    const QSize decorations = FrameReach(owner).size() - owner->size();
    const QRect area = owner->screen()->availableGeometry();
    dialog->resize(dialog->size().boundedTo(area.size() - decorations));
    // Centred over the owner, as Qt would place it, but placed here, since Qt's own
    // placement reckons with a frame of its guess and can leave an edge off screen.
    QRect frame(QPoint(), dialog->size() + decorations);
    frame.moveCenter(owner->frameGeometry().center());
    dialog->move(PlaceInside(frame, area));
}
