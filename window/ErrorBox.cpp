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

} // namespace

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

void ShowErrorBox(const QString &text)
{
    const QString message = text.endsWith(u'.') ? text : text + u'.';
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), message, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setTextFormat(Qt::PlainText); // the text carries file names, which may look like markup
    FitCaption(box);
    box.exec();
}
