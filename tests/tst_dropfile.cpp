#include "FileFixture.h"
#include "MenuFixture.h"
#include "WindowFixture.h"

#include "ProgramMemory.h"

#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QWindow>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

namespace {

struct DropSeen
{
    bool entered = false; // the drag was taken when it came in
    bool dropped = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// A file manager's drag of these addresses, let go on target. It offers them as text too,
// which a text field would take.
DropSeen DragAndDrop(
    QWidget *target, const QList<QUrl> &urls, Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction)
{
    QMimeData data;
    data.setUrls(urls);
    QStringList addresses;
    for (const QUrl &url : urls)
        addresses << url.toString();
    data.setText(addresses.join(u'\n'));
    const QPointF at = QRectF(target->rect()).center();
    QDragEnterEvent enter(at.toPoint(), offered, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(target, &drop);
    return {enter.isAccepted(), drop.isAccepted(), drop.dropAction()};
}

QWidget *DropTarget(const QString &target)
{
    return target == "window" ? static_cast<QWidget *>(Blinkomat) : Find<QWidget>("AddressEdit");
}

} // namespace

class TestDropFile : public QObject
{
    Q_OBJECT

    TBlinkomat *window = nullptr;
    QTemporaryDir *folder = nullptr;
    QString PathOf(const QString &name) const { return QDir(folder->path()).filePath(name); }

private slots:
    void init()
    {
        window = OpenWindow();
        folder = new QTemporaryDir;
    }
    void cleanup()
    {
        delete window;
        delete folder;
        TestRunning = false;
    }

    void droppedFileLoadsAsLadenWould_data()
    {
        // Each row on one line, as a table reads.
        // clang-format off
        QTest::addColumn<QString>("target"); // the window or the cell field
        QTest::addColumn<QStringList>("dropped"); // names in the folder, or whole addresses
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("error"); // the error box's text, %1 the dropped file; empty: none
        for (const QString target : {"window", "field"}) {
            const QByteArray row = target.toLatin1();
            QTest::newRow(row + ": valid file") << target << QStringList {"lauf.epr"} << true << "";
            QTest::newRow(row + ": short file") << target << QStringList {"kurz.EPR"} << true << "";
            QTest::newRow(row + ": missing file") << target << QStringList {"fehlt.EPR"} << true << "Datei %1 kann nicht geöffnet werden.";
            QTest::newRow(row + ": folder") << target << QStringList {"ordner"} << true << "Datei %1 kann nicht geöffnet werden.";
            QTest::newRow(row + ": two files") << target << QStringList {"lauf.epr", "kurz.EPR"} << false << "";
            QTest::newRow(row + ": web address") << target << QStringList {"https://example.org/lauf.epr"} << false << "";
        }
        // clang-format on
    }
    void droppedFileLoadsAsLadenWould()
    {
        QFETCH(QString, target);
        QFETCH(QStringList, dropped);
        QFETCH(bool, taken);
        QFETCH(QString, error);
        QByteArray whole(ImageSize, char(0x01));
        whole[0] = 0x15;
        WriteBytes(PathOf("lauf.epr"), whole);
        WriteBytes(PathOf("kurz.EPR"), QByteArray(2, char(0x0A)));
        QVERIFY(QDir(folder->path()).mkdir("ordner"));
        EpromImage.fill(0xC0);
        ProgramFileName = PathOf("vorher.EPR");
        SelectBank(3);
        SelectCell(7);
        window->UpdateControls();
        const QByteArray before = ImageBytes();
        QList<QUrl> urls;
        for (const QString &name : dropped)
            urls << (name.contains(u':') ? QUrl(name) : QUrl::fromLocalFile(PathOf(name)));
        SeenBox box;
        AnswerBox("ErrorBox", &box);

        const DropSeen seen = DragAndDrop(DropTarget(target), urls);
        QVERIFY(!box.seen); // the drop is over before the load, so no box keeps the file manager waiting
        QCOMPARE(seen.entered, taken);
        QCOMPARE(seen.dropped, taken);
        if (taken)
            QCOMPARE(seen.action, Qt::CopyAction); // never a move: the file manager keeps its file
        const QString file = urls.front().toLocalFile();
        if (!error.isEmpty()) {
            // The load follows the drop at once.
            QTRY_VERIFY2_WITH_TIMEOUT(box.seen, "no ErrorBox came", 1000);
            QCOMPARE(box.text, error.arg(file));
        }
        QCoreApplication::processEvents(); // the load, if there is one, is done by now
        QVERIFY(!box.seen || !error.isEmpty());

        const bool loaded = taken && error.isEmpty();
        QCOMPARE(ProgramFileName, loaded ? file : PathOf("vorher.EPR"));
        QCOMPARE(CurrentBank, loaded ? 0 : 3);
        QCOMPARE(CurrentCell, loaded ? 0 : 7);
        // The field takes no dropped names: it shows the edited cell.
        QCOMPARE(Find<QLineEdit>("AddressEdit")->text(), loaded ? QString("0") : QString("7"));
        if (!loaded)
            QCOMPARE(ImageBytes(), before);
        else if (dropped.front() == "lauf.epr")
            QCOMPARE(ImageBytes(), whole);
        else // a short file loads its bytes and leaves the rest of the image as it was
            QCOMPARE(ImageBytes(), QByteArray(2, char(0x0A)) + before.mid(2));
    }

    // An address that names a host names a file of that host: only this machine's are loaded,
    // by their path, and another machine's is refused as any address that is no local file.
    void onlyFilesOfThisMachineLoad_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("localhost") << "localhost" << true;
        QTest::newRow("this machine's name") << QSysInfo::machineHostName() << true;
        // Host names know no case, and an address holds them in small letters.
        QTest::newRow("this machine's name in capitals") << QSysInfo::machineHostName().toUpper() << true;
        QTest::newRow("another machine") << "anderer-rechner" << false;
    }
    void onlyFilesOfThisMachineLoad()
    {
        QFETCH(QString, host);
        QFETCH(bool, loaded);
        WriteBytes(PathOf("lauf.epr"), QByteArray(ImageSize, char(0x04)));
        QUrl address = QUrl::fromLocalFile(PathOf("lauf.epr"));
        address.setHost(host);
        SeenBox box;
        AnswerBox("ErrorBox", &box);

        const DropSeen seen = DragAndDrop(Blinkomat, {address});
        QCOMPARE(seen.entered, loaded);
        QCOMPARE(seen.dropped, loaded);
        QCoreApplication::processEvents(); // the load, if there is one, is done by now
        QVERIFY2(!box.seen, qPrintable(box.text));
        QCOMPARE(ProgramFileName, loaded ? PathOf("lauf.epr") : QString());
        QCOMPARE(LedRow(), loaded ? QString("..*..") : QString("....."));
    }

    // Dragged over the window as a file manager drags, to wherever the pointer is: a bit box
    // takes no drops, so the window takes the file.
    void fileDraggedOverAControlReachesTheWindow()
    {
        WriteBytes(PathOf("lauf.epr"), QByteArray(ImageSize, char(0x04)));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(PathOf("lauf.epr"))});
        QWidget *box = Find<QWidget>("D3CheckBox");
        const QPoint at = box->mapTo(window, box->rect().center());
        QWindow *screenWindow = window->windowHandle();
        const auto offered = Qt::CopyAction | Qt::MoveAction;
        const QPlatformDragQtResponse drag
            = QWindowSystemInterface::handleDrag(screenWindow, &data, at, offered, Qt::LeftButton, {});
        QVERIFY(drag.isAccepted());
        const QPlatformDropQtResponse drop
            = QWindowSystemInterface::handleDrop(screenWindow, &data, at, offered, Qt::LeftButton, {});
        QVERIFY(drop.isAccepted());
        QTRY_COMPARE(ProgramFileName, PathOf("lauf.epr"));
        QCOMPARE(LedRow(), QString("..*.."));
    }

    // Only a copy is taken: a drag that offers to move the file alone is refused.
    void moveOnlyDragIsRefused()
    {
        WriteBytes(PathOf("lauf.epr"), QByteArray(ImageSize, char(0x04)));
        const DropSeen seen
            = DragAndDrop(Blinkomat, {QUrl::fromLocalFile(PathOf("lauf.epr"))}, Qt::MoveAction);
        QVERIFY(!seen.entered);
        QVERIFY(!seen.dropped);
        QCoreApplication::processEvents();
        QVERIFY(ProgramFileName.isEmpty());
    }

    // Text that is no file may still be dropped into the field, as into any text field.
    void fieldStillTakesDroppedText()
    {
        QMimeData data;
        data.setText("12");
        auto *field = Find<QLineEdit>("AddressEdit");
        QDragEnterEvent enter(field->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &enter);
        QVERIFY(enter.isAccepted());
    }

    void dropDuringARunKeepsItGoing()
    {
        WriteBytes(PathOf("lauf.epr"), QByteArray(ImageSize, char(0x02)));
        SelectCell(9);
        window->UpdateControls();
        QTest::mouseClick(Find<QToolButton>("StartTestButton"), Qt::LeftButton);

        QVERIFY(DragAndDrop(Blinkomat, {QUrl::fromLocalFile(PathOf("lauf.epr"))}).dropped);
        QTRY_COMPARE(ProgramFileName, PathOf("lauf.epr"));
        QVERIFY(TestRunning);
        QVERIFY(Find<QTimer>("LightTimer")->isActive());
        QTest::mouseClick(Find<QToolButton>("StopTestButton"), Qt::LeftButton);
        QCOMPARE(CurrentCell, 0);
        QCOMPARE(LedRow(), QString(".*..."));
    }
};

QTEST_MAIN(TestDropFile)
#include "tst_dropfile.moc"
