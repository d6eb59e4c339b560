#include "DrawnPicture.h"

#include "XpmPicture.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int LogicalSide = 16;
// The ratios drawn, lowest first, with the suffix of their file.
constexpr std::pair<qreal, const char *> DrawnRatios[]
    = {{1, ""}, {1.25, "@1.25x"}, {1.5, "@1.5x"}, {1.75, "@1.75x"}, {2, "@2x"}, {3, "@3x"}};

// The file of the lowest ratio drawn at least as large as side pixels, else of the
// highest, as Qt's own icons choose among their pictures.
QString DrawingFor(const QString &name, int side)
{
    const char *suffix = "";
    for (const auto &[ratio, drawn] : DrawnRatios) {
        suffix = drawn;
        if (qRound(LogicalSide * ratio) >= side)
            break;
    }
    return u":/%1%2.xpm"_s.arg(name, QLatin1StringView(suffix));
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
        const QString file = DrawingFor(
            mode == QIcon::Disabled && !disabledName.isEmpty() ? disabledName : name, size.width());
        auto decoded = drawings.find(file);
        if (decoded == drawings.end())
            decoded = drawings.insert(file, XpmPicture(file));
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
    QHash<QString, QPixmap> drawings; // by file, decoded as the screens ask for them
};

} // namespace

QIcon DrawnPicture(const QString &name, const QString &disabledName)
{
    return QIcon(new TDrawnPictureEngine(name, disabledName));
}
