#include "ErrorBox.h"

#include "BoxCaption.h"

#include <QCoreApplication>
#include <QMessageBox>

void ShowErrorBox(const QString &text)
{
    const QString message = text.endsWith(u'.') ? text : text + u'.';
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), message, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setTextFormat(Qt::PlainText); // the text carries file names, which may look like markup
    FitCaption(box);
    box.exec();
}
