#include "ErrorBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStyle>

namespace {

// Title bars mostly use a bold face of about 10 points, and carry up to three buttons
// and an icon beside the caption.
constexpr qreal TitleFontPoints = 10;
constexpr int TitleBarItems = 4;

// Widens a box so that a window manager's title bar can show its whole caption beside
// its buttons; Qt sizes a box by its text alone.
void FitCaption(QMessageBox &box)
{
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(qMax(titleFont.pointSizeF(), TitleFontPoints));
    const QFontMetrics metrics(titleFont);
    const int width = metrics.horizontalAdvance(box.windowTitle()) + TitleBarItems * 2 * metrics.height();
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    // The box takes its fixed width from its layout, so a row of that width widens it.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
        grid->columnCount());
}

} // namespace

QMessageBox::StandardButton ShowMessageBox(
    const TMessageBoxContent &content, const std::function<void(QMessageBox &)> &finish)
{
    QMessageBox box(content.icon, content.caption, content.text, content.buttons, content.parent);
    box.setObjectName(QLatin1StringView(content.name));
    box.setTextFormat(Qt::PlainText);
    if (content.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(content.defaultButton);
    if (finish)
        finish(box);
    FitCaption(box);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void ShowErrorBox(const QString &text)
{
    const QString message = text.endsWith(u'.') ? text : text + u'.';
    ShowMessageBox({"ErrorBox", QMessageBox::Critical, QCoreApplication::applicationName(), message});
}
