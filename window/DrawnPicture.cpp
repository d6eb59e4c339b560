#include "DrawnPicture.h"

#include "Drawings.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <utility>

namespace {

constexpr int LogicalSide = 16;

// The drawing of the lowest ratio drawn at least as large as side pixels, else of the
// highest, as Qt's own icons choose among their pictures.
const char *const *DrawingFor(const QString &name, int side)
{
    int ratio = 0;
    while (ratio < DrawnRatioCount - 1 && qRound(LogicalSide * DrawnRatios[ratio]) < side)
        ++ratio;
    return Drawing(name, ratio);
}

class TDrawnPictureEngine : public QIconEngine
{
public:
    TDrawnPictureEngine(QString name, QString disabledName)
        : name(std::move(name))
        , disabledName(std::move(disabledName))
    { }

    QIconEngine *clone() const override { return new TDrawnPictureEngine(*this); }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        const char *const *drawing = DrawingFor(
            mode == QIcon::Disabled && !disabledName.isEmpty() ? disabledName : name, size.width());
        auto decoded = drawings.find(drawing);
        if (decoded == drawings.end())
            decoded = drawings.insert(drawing, QPixmap(drawing));
        // Larger than asked, it is scaled down, as Qt's icons do; smaller, it is left for the painter.
        if (decoded->width() > size.width() || decoded->height() > size.height())
            return decoded->scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return *decoded;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size() * painter->device()->devicePixelRatio(), mode, state));
    }

private:
    QString name;
    QString disabledName;
    QHash<const char *const *, QPixmap> drawings; // decoded as the screens ask for them
};

} // namespace

QIcon DrawnPicture(const QString &name, const QString &disabledName)
{
    return QIcon(new TDrawnPictureEngine(name, disabledName));
}
