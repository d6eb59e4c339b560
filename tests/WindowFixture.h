#pragma once

// Helpers shared by the window tests: a fresh window per test, the LED row as
// the screen shows it, and a way to answer modal boxes from inside their loop.

#include "Application.h"
#include "Main.h"
#include "ProgramMemory.h"

#include <QApplication>
#include <QBackingStore>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include <array>
#include <functional>

inline constexpr std::array<int, LampCount> LedLefts {40, 75, 110, 145, 180};
inline constexpr int LedTop = 34;
inline constexpr int LedSize = 16;
// The bit boxes D0 to D5, in bit order.
inline constexpr const char *BitBoxNames[]
    = {"D0CheckBox", "D1CheckBox", "D2CheckBox", "D3CheckBox", "D4CheckBox", "D5CheckBox"};

inline void PrepareOnce()
{
    static bool prepared = false;
    if (!prepared) {
        // Settings (the file dialogs' history of test folders) go to a test folder of
        // their own, also when a test program is run by hand.
        QStandardPaths::setTestModeEnabled(true);
        PrepareApplication(*qApp);
    }
    prepared = true;
}

// The boxes a test is waiting for with OnModal, to name when one does not come.
inline QStringList &AwaitedBoxes()
{
    // Filled through the reference returned, which cppcheck does not follow.
    // cppcheck-suppress unassignedVariable
    static QStringList names;
    return names;
}

// A box or dialog that no one answers would hold its test in its modal loop until ctest
// kills it minutes later, saying nothing. One that stays open this long fails the test,
// naming it and the boxes the test waits for, and is closed, so that the test ends. Once
// one has, the fault is known, and the tests after it wait a second, not ten, for theirs.
inline int ModalPatienceMs = 10000;

inline void GuardModals(QObject *window)
{
    auto *guard = new QTimer(window);
    guard->setInterval(100);
    QObject::connect(
        guard, &QTimer::timeout, [open = QPointer<QWidget>(), since = QElapsedTimer()]() mutable {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal != open) {
                open = modal;
                since.start();
                return;
            }
            if (!modal || since.elapsed() < ModalPatienceMs)
                return;
            const QString awaited = AwaitedBoxes().isEmpty() ? QString("none") : AwaitedBoxes().join(", ");
            const QString shown = QString("%1 \"%2\"").arg(modal->objectName(), modal->windowTitle());
            const QString message = QString("%1 open for %2 ms without an answer; awaited: %3")
                                        .arg(shown, QString::number(since.elapsed()), awaited);
            QTest::qFail(qPrintable(message), __FILE__, __LINE__);
            ModalPatienceMs = 1000;
            since.start();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
    guard->start();
}

// A shown, active window, as a person would find it after start-up.
inline TBlinkomat *OpenWindow()
{
    PrepareOnce();
    AwaitedBoxes().clear();
    auto *window = new TBlinkomat;
    GuardModals(window);
    // A box that never came fails its test where the test looks for what it showed; the
    // message there may not say which box it was.
    QObject::connect(window, &QObject::destroyed, [] {
        if (QTest::currentTestFailed() && !AwaitedBoxes().isEmpty())
            qWarning("awaited, never came: %s", qPrintable(AwaitedBoxes().join(", ")));
    });
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        qWarning("window did not become active");
    return window;
}

template<typename Widget> Widget *Find(const char *name)
{
    return Blinkomat ? Blinkomat->findChild<Widget *>(QLatin1StringView(name)) : nullptr;
}

inline QWidget *ClientArea()
{
    return Blinkomat->centralWidget();
}

// The control that paints the LED row.
inline QWidget *LedLamps()
{
    return Find<QWidget>("LEDLamps");
}

// A tick of the run's timer, sent at once rather than waited for.
inline void Tick()
{
    auto *timer = Find<QTimer>("LightTimer");
    QTimerEvent tick(timer->timerId());
    QCoreApplication::sendEvent(timer, &tick);
}

// What the window last put on the screen in the given part of its client area, read from
// its backing store rather than painted anew as grab() would: a repaint that never
// happened, or one only asked for where the window must have painted before returning,
// shows. (QScreen::grabWindow reads the same store but cuts it to the window's size in
// pixels of 96 dpi on a scaled offscreen screen.)
inline const QImage &BackingStore(QWidget *window = Blinkomat)
{
    const QPaintDevice *device = window->backingStore()->paintDevice();
    // The raster platforms, offscreen among them, paint into an image; another would be misread.
    if (!device || device->devType() != QInternal::Image)
        qFatal("the window's backing store is no image on the platform %s",
            qPrintable(QGuiApplication::platformName()));
    return *static_cast<const QImage *>(device);
}

inline QImage OnScreen(const QRect &part)
{
    const QImage &store = BackingStore();
    const qreal ratio = store.devicePixelRatio();
    const QPointF at = ClientArea()->mapTo(Blinkomat, part.topLeft());
    QImage shot = store.copy(QRectF(at * ratio, QSizeF(part.size()) * ratio).toAlignedRect());
    shot.setDevicePixelRatio(ratio);
    return shot;
}

inline QImage LedRowOnScreen()
{
    return OnScreen(QRect(LedLefts.front(), LedTop, LedLefts.back() + LedSize - LedLefts.front(), LedSize));
}

// The lamp's centre is bright red when lit and dark red when not.
inline QString LedRow()
{
    const QImage shot = LedRowOnScreen();
    QString row;
    for (int left : LedLefts) {
        const QPoint centre(left - LedLefts.front() + LedSize / 2, LedSize / 2);
        const QColor colour = shot.pixelColor(centre * shot.devicePixelRatio());
        row += colour.red() > 200 ? u'*' : colour.red() > 90 ? u'.' : u'?';
    }
    return row;
}

// Calls action with the modal box named name as soon as it is open. A box that never
// opens leaves nothing behind: the wait ends with the window.
inline void OnModal(const QString &name, std::function<void(QWidget *)> action)
{
    AwaitedBoxes() << name;
    auto *poll = new QTimer(Blinkomat);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, name, action = std::move(action)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != name)
            return;
        poll->stop();
        poll->deleteLater();
        AwaitedBoxes().removeOne(name);
        action(modal);
    });
    poll->start();
}
