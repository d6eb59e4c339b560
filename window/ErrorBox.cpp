#include "ErrorBox.h"

#include "BoxCaption.h"

#include <QCoreApplication>
#include <QMessageBox>

void ShowErrorBox(const QString &text)
{
    const QString message = text.endsWith(u'.') ? text : text + u'.';
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), message, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorBox"));
    FitCaption(box);
    box.exec();
}
