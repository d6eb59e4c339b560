// The editor's window without its logic, the floor of the editor's start-up: the same
// widgets at the same places, with the same texts, font, frames, scroll bars, LED row and
// pictures, but no handlers, no model and no command line; it ends at its first painted
// frame, as the editor's start-up bench does.

#include "Application.h"
#include "ClassicScrollBar.h"
#include "DrawnPicture.h"
#include "FirstPaint.h"
#include "GroupFrame.h"
#include "LedLamps.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

namespace {

template<typename Widget> Widget *Place(QWidget *parent, QRect geometry)
{
    auto *widget = new Widget(parent);
    widget->setGeometry(geometry);
    return widget;
}

void PlaceText(QWidget *parent, QPoint position, const QString &text)
{
    auto *label = Place<QLabel>(parent, QRect(position, QSize()));
    label->setText(text);
    label->adjustSize();
}

QWidget *Frame(QWidget *parent, QRect geometry, const QString &title)
{
    auto *frame = Place<TGroupFrame>(parent, geometry);
    frame->setTitle(title);
    return frame;
}

void PlaceBar(QWidget *parent, QRect geometry, int maximum)
{
    auto *bar = Place<TClassicScrollBar>(parent, geometry);
    bar->setRange(0, maximum);
}

void PlaceImageButton(QWidget *parent, QPoint position, const QString &picture, bool enabled)
{
    auto *button = Place<QToolButton>(parent, QRect(position, QSize(23, 22)));
    button->setIcon(DrawnPicture(picture, picture + QStringLiteral("-disabled")));
    button->setIconSize(QSize(16, 16));
    button->setEnabled(enabled);
}

void PlaceAddressFrame(QWidget *client)
{
    QWidget *frame = Frame(client, {8, 64, 257, 73}, QStringLiteral("Adresse im EPROM"));
    PlaceBar(frame, {8, 16, 145, 17}, 15);
    PlaceText(frame, {160, 16}, QStringLiteral("Speicherbank 0"));
    Place<QLineEdit>(frame, {8, 40, 81, 21})->setText(QStringLiteral("0"));
    Place<QPushButton>(frame, {96, 40, 25, 17})->setText(QStringLiteral("+"));
    auto *down = Place<QPushButton>(frame, {128, 40, 25, 17});
    down->setText(QStringLiteral("-"));
    down->setEnabled(false);
    PlaceText(frame, {160, 40}, QStringLiteral("Programmzelle"));
}

void PlaceBitsFrame(QWidget *client)
{
    QWidget *frame = Frame(client, {8, 144, 257, 105}, QStringLiteral("Anzeige-Bits"));
    const std::pair<QPoint, const char *> boxes[]
        = {{{8, 16}, "D0 - Tiefen"}, {{8, 32}, "D1 - Mitten 1"}, {{8, 48}, "D2 - Mitten 2"},
            {{8, 64}, "D3 - Mitten 3"}, {{8, 80}, "D4 - Höhen"}, {{136, 16}, "Rücksprung"}};
    for (const auto &[position, text] : boxes)
        Place<QCheckBox>(frame, QRect(position, QSize(97, 17)))->setText(QString::fromUtf8(text));
}

void PlaceTestFrame(QWidget *client)
{
    QWidget *frame = Frame(client, {8, 256, 257, 49}, QStringLiteral("Testbereich"));
    PlaceImageButton(frame, {8, 16}, QStringLiteral("stop"), false);
    PlaceImageButton(frame, {32, 16}, QStringLiteral("start"), true);
    PlaceBar(frame, {64, 19, 113, 17}, 50);
    PlaceText(frame, {184, 20}, QStringLiteral("Tempo"));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    PrepareApplication(application);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Zazezoderazavezuro-Zevirivud"));
    window.move(333, 110);
    window.resize(280, 363);
    auto *client = new QWidget(&window);
    window.setCentralWidget(client);
    Frame(client, {8, 0, 257, 17}, QStringLiteral("LED-Anzeige"));
    Place<TLedLamps>(client, TLedLamps::Place);
    PlaceAddressFrame(client);
    PlaceBitsFrame(client);
    PlaceTestFrame(client);
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("&Datei"));
    for (const char *item : {"&Laden...", "&Speichern", "Speichern als..."})
        file->addAction(QString::fromUtf8(item));
    file->addSeparator();
    file->addAction(QStringLiteral("&Beenden"));
    QMenu *help = window.menuBar()->addMenu(QStringLiteral("&Hilfe"));
    help->addAction(QStringLiteral("&Hilfe..."));
    help->addAction(QStringLiteral("Über..."));
    ReportFirstPaint(&window);
    window.show();
    return application.exec();
}
