#pragma once

// Menu items triggered as a click would, and the boxes they open answered from inside
// their loop, with what each showed.

#include "WindowFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// What a box showed before it was closed.
struct SeenBox
{
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool seen = false;
    Qt::TextFormat format = Qt::AutoText; // of the label that shows the text
};

inline SeenBox Seen(const QMessageBox *box)
{
    return {box->windowTitle(), box->text(), box->icon(), box->standardButtons(), true,
        box->findChild<QLabel *>("qt_msgbox_label")->textFormat()};
}

inline void AnswerBox(
    const QString &name, SeenBox *seen, QMessageBox::StandardButton answer = QMessageBox::Ok)
{
    OnModal(name, [seen, answer](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (seen)
            *seen = Seen(box);
        QTest::mouseClick(box->button(answer), Qt::LeftButton);
    });
}

// Answers every box named name with OK as long as the window lives, so that one more
// than expected cannot hang a test; count says how many there were.
inline void AnswerEvery(const QString &name, SeenBox *first, int *count)
{
    auto *poll = new QTimer(Blinkomat);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [name, first, count] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box->objectName() != name)
            return;
        if (++*count == 1)
            *first = Seen(box);
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    poll->start();
}

inline void Trigger(const char *item)
{
    Find<QAction>(item)->trigger();
}
