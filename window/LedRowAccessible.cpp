#include "LedRowAccessible.h"

#include "ProgramMemory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QStringList>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

class TLedRowAccessible : public QAccessibleWidget
{
public:
    explicit TLedRowAccessible(QWidget *row)
        : QAccessibleWidget(row, QAccessible::StaticText)
    { }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? LampText(ShownPattern()) : QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface *LedRowFactory(const QString &, QObject *object)
{
    if (object->isWidgetType() && object->objectName() == QLatin1StringView(LedRowElementName))
        return new TLedRowAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void InstallLedRowAccessible()
{
    QAccessible::installFactory(LedRowFactory);
}

void AnnounceLedRow(QWidget *row)
{
    QAccessibleEvent changed(row, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

QString LampText(std::uint8_t pattern)
{
    QStringList lamps;
    for (int lamp = 0; lamp < LampCount; ++lamp)
        lamps << u"%1 %2"_s.arg(lamp + 1).arg(pattern & (1u << lamp) ? u"an"_s : u"aus"_s);
    return u"Lampen: "_s + lamps.join(u", "_s);
}

bool TSpeechPace::Admit(std::int64_t nowNs)
{
    if (nowNs - lastAdmittedNs < SpeechIntervalNs)
        return false;
    lastAdmittedNs = nowNs;
    return true;
}
