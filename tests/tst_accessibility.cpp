#include "FileFixture.h"
#include "WindowFixture.h"

#include "ProgramMemory.h"

#include <QAccessible>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

int LedRowChanges = 0;
// When each change came, in nanoseconds of a clock of the test's own.
QList<qint64> LedRowChangeTimes;
QElapsedTimer TestClock;

// Every change event the window sends, as a screen reader's bridge would get it.
void CountLedRowChanges(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::NameChanged && event->object()
        && event->object()->objectName() == u"LEDLamps") {
        ++LedRowChanges;
        LedRowChangeTimes << TestClock.nsecsElapsed();
    }
}

// As a screen reader starting up does: the window's events now reach the handler.
void ListenAsAScreenReader()
{
    QAccessible::installUpdateHandler(CountLedRowChanges);
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
}

QAccessibleInterface *Element(const char *name)
{
    return QAccessible::queryAccessibleInterface(Find<QWidget>(name));
}

QString LedRowText()
{
    return Element("LEDLamps")->text(QAccessible::Name);
}

void Click(const char *name)
{
    QTest::mouseClick(Find<QWidget>(name), Qt::LeftButton);
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

    TBlinkomat *window = nullptr;

private slots:
    void initTestCase() { PrepareOnce(); }
    void init()
    {
        window = OpenWindow();
        ListenAsAScreenReader();
        LedRowChanges = 0;
    }
    void cleanup()
    {
        delete window;
        TestRunning = false;
    }

    void ledRowIsAnElementOfTheWindow()
    {
        QAccessibleInterface *row = Element("LEDLamps");
        QCOMPARE(row->role(), QAccessible::StaticText);
        QCOMPARE(row->parent()->object(), ClientArea());
        QCOMPARE(row->text(QAccessible::Name), QString("Lampen: 1 aus, 2 aus, 3 aus, 4 aus, 5 aus"));
        QVERIFY(!row->state().invisible);
        // It is the painted row, from the first LED's left to the last one's right.
        const QPoint firstLed = ClientArea()->mapToGlobal(QPoint(LedLefts.front(), LedTop));
        QCOMPARE(row->rect(), QRect(firstLed, QSize(LedLefts.back() + LedSize - LedLefts.front(), LedSize)));
    }

    // A screen reader that listens before the window is made, as one started with the desktop.
    void ledRowIsAnElementWhenTheScreenReaderCameFirst()
    {
        delete window;
        window = OpenWindow();
        QCOMPARE(Element("LEDLamps")->role(), QAccessible::StaticText);
        QCOMPARE(LedRowText(), QString("Lampen: 1 aus, 2 aus, 3 aus, 4 aus, 5 aus"));
    }

    void ledRowSaysWhichLampsAreLit_data()
    {
        QTest::addColumn<QString>("change"); // a bit edit, a load, a step of a run
        QTest::addColumn<QString>("text");
        QTest::newRow("bit edit") << "edit"
                                  << "Lampen: 1 an, 2 aus, 3 an, 4 aus, 5 aus";
        QTest::newRow("load") << "load"
                              << "Lampen: 1 aus, 2 an, 3 aus, 4 an, 5 an";
        QTest::newRow("step") << "step"
                              << "Lampen: 1 aus, 2 aus, 3 aus, 4 aus, 5 an";
    }
    void ledRowSaysWhichLampsAreLit()
    {
        QFETCH(QString, change);
        QFETCH(QString, text);
        QTemporaryDir folder;
        if (change == "edit") {
            QTest::mouseClick(Find<QCheckBox>("D0CheckBox"), Qt::LeftButton);
            QTest::mouseClick(Find<QCheckBox>("D2CheckBox"), Qt::LeftButton);
            QCOMPARE(LedRowChanges, 2);
        } else if (change == "load") {
            const QString path = folder.filePath("lauf.EPR");
            WriteBytes(path, QByteArray(1, char(0x3A))); // D1, D3, D4 and the jump back
            window->LoadFromCommandLine(path);
            QCOMPARE(LedRowChanges, 1);
        } else {
            // A run that has just been told of does not keep the next one's first step silent.
            Click("StartTestButton");
            Tick();
            Click("StopTestButton");
            PatternAt(0, 1) = 0x10;
            LedRowChanges = 0;
            Click("StartTestButton");
            Tick();
            QCOMPARE(LedRowChanges, 1);
        }
        QCOMPARE(LedRowText(), text);
    }

    // A screen reader speaks for a while: during a run it hears of the lamps a few times
    // a second, not at every step.
    void runIsAnnouncedNoFasterThanItCanBeSpoken()
    {
        PatternAt(0, 1) = 0x1F;
        auto *tempo = Find<QScrollBar>("TempoSlider");
        tempo->setFocus();
        QTest::keyClick(tempo, Qt::Key_Home); // 20 ms a step
        Click("StartTestButton");
        QTest::qWait(1000);
        const int changes = LedRowChanges;
        const int steps = TestStep;
        Click("StopTestButton");
        QVERIFY2(changes >= 1 && changes <= 3, qPrintable(QString::number(changes)));
        QVERIFY2(steps >= 10, "the run hardly stepped");
        // Stop shows the edited cell again, and says so at once.
        QCOMPARE(LedRowChanges, changes + 1);
    }

    // About two a second are what a screen reader can speak: no two of a run's come closer.
    void runAnnouncementsAreHalfASecondApart()
    {
        auto *tempo = Find<QScrollBar>("TempoSlider");
        tempo->setFocus();
        QTest::keyClick(tempo, Qt::Key_Home); // 20 ms a step
        TestClock.start();
        LedRowChangeTimes.clear();
        Click("StartTestButton");
        QTRY_VERIFY_WITH_TIMEOUT(LedRowChangeTimes.size() >= 4, 5000);
        const QList<qint64> times = LedRowChangeTimes;
        Click("StopTestButton");
        // Measured a little after the window's own clock: a few milliseconds of slack.
        constexpr qint64 halfASecondNs = 500'000'000 - 5'000'000;
        for (int i = 1; i < times.size(); ++i)
            QVERIFY2(times[i] - times[i - 1] >= halfASecondNs,
                qPrintable(QString("%1 ms apart").arg((times[i] - times[i - 1]) / 1'000'000)));
    }

    // A screen reader presses Start and Stop through their elements' press action, and
    // learns that each is a button that takes the focus.
    void runButtonsArePressedAsElements()
    {
        for (const char *name : {"StartTestButton", "StopTestButton"}) {
            QAccessibleInterface *button = Element(name);
            QCOMPARE(button->role(), QAccessible::Button);
            QVERIFY2(button->state().focusable, name);
        }
        QAccessibleActionInterface *start = Element("StartTestButton")->actionInterface();
        QVERIFY(start);
        start->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(TestRunning);
        QVERIFY(Element("StopTestButton")->state().focusable && !Element("StopTestButton")->state().disabled);
        Element("StopTestButton")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(!TestRunning);
    }

    void tempoBarSaysItsPeriod_data()
    {
        QTest::addColumn<int>("key"); // none: the tempo after start
        QTest::addColumn<QString>("period");
        QTest::newRow("1") << int(Qt::Key_Home) << "20 ms je Schritt";
        QTest::newRow("10") << 0 << "200 ms je Schritt";
        QTest::newRow("50") << int(Qt::Key_End) << "1000 ms je Schritt";
    }
    void tempoBarSaysItsPeriod()
    {
        QFETCH(int, key);
        QFETCH(QString, period);
        auto *tempo = Find<QScrollBar>("TempoSlider");
        if (key) {
            tempo->setFocus();
            QTest::keyClick(tempo, Qt::Key(key));
        }
        QCOMPARE(Element("TempoSlider")->text(QAccessible::Description),
            "Stellt das Tempo für das Lichtorgelprogramm ein. " + period);
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
