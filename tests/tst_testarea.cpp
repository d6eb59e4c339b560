#include "WindowFixture.h"

#include "ProgramMemory.h"
#include "StepTimeline.h"
#include "TestRun.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

void SetTempo(int steps, Qt::Key key)
{
    auto *slider = Find<QScrollBar>("TempoSlider");
    slider->setFocus();
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(slider, key);
}

// The next step is a whole period away, give or take the early wake-up asked for.
bool NextStepInOnePeriod(int period)
{
    const int remaining = Find<QTimer>("LightTimer")->remainingTime();
    if (remaining > period * 3 / 4 && remaining <= period)
        return true;
    qWarning("next step in %d ms, not one period of %d ms", remaining, period);
    return false;
}

constexpr qint64 NsPerMs = 1'000'000;

// The timer is armed for the step due at dueNs: it is due no later than the step, and woken
// late by the system's slack (a thousandth of the wait) and up to a millisecond of rounding,
// it reaches the step.
bool ArmedFor(qint64 dueNs)
{
    const qint64 before = StepClockNs();
    const int remaining = Find<QTimer>("LightTimer")->remainingTime();
    const qint64 after = StepClockNs();
    // The timer counts whole milliseconds, rounded either way.
    const qint64 earliestNs = (remaining - 1) * NsPerMs;
    const qint64 latestNs = (remaining + 1) * NsPerMs;
    if (earliestNs <= dueNs - before && latestNs + latestNs / 1000 + NsPerMs >= dueNs - after)
        return true;
    qWarning("timer wakes in %d ms, not for the step due in %lld ms", remaining, (dueNs - before) / NsPerMs);
    return false;
}

void Click(const char *button)
{
    QTest::mouseClick(Find<QToolButton>(button), Qt::LeftButton);
}

const char *const EditingControls[] = {"BankSlider", "AddressEdit", "UpButton", "DownButton", "D0CheckBox",
    "D1CheckBox", "D2CheckBox", "D3CheckBox", "D4CheckBox", "D5CheckBox"};

} // namespace

class TestTestArea : public QObject
{
    Q_OBJECT

    TBlinkomat *window = nullptr;

private slots:
    void init() { window = OpenWindow(); }
    void cleanup()
    {
        delete window;
        TestRunning = false;
    }

    void runPlaysTheBankOnTheLeds()
    {
        const Pattern cells[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x30};
        for (int cell = 0; cell < 6; ++cell)
            PatternAt(0, cell) = cells[cell];
        SetTempo(1, Qt::Key_Home);
        QStringList shown;
        connect(Find<QTimer>("LightTimer"), &QTimer::timeout, this, [&shown] { shown << LedRow(); });

        Click("StartTestButton");
        QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 9, 10000);
        Click("StopTestButton");
        const QStringList expected {
            ".*...", "..*..", "...*.", "....*", "*....", ".*...", "..*..", "...*.", "....*"};
        QCOMPARE(shown.mid(0, 9), expected);
    }

    void runLocksTheEditingControls()
    {
        ProgramFileName = "/tmp/lauf.EPR";
        window->UpdateControls();
        Click("StartTestButton");
        QVERIFY(TestRunning);
        for (const char *name : EditingControls)
            QVERIFY2(!Find<QWidget>(name)->isEnabled(), name);
        QVERIFY(!Find<QToolButton>("StartTestButton")->isEnabled());
        QVERIFY(Find<QToolButton>("StopTestButton")->isEnabled());
        QVERIFY(Find<QScrollBar>("TempoSlider")->isEnabled());
        for (const char *item : {"Laden1", "Speichern1", "Speichernals1", "Beenden1", "Hilfe2", "ber1"})
            QVERIFY2(Find<QAction>(item)->isEnabled(), item);
        QVERIFY(Find<QTimer>("LightTimer")->isActive());
        QVERIFY(NextStepInOnePeriod(200));

        Click("StopTestButton");
        QVERIFY(!TestRunning);
        QVERIFY(!Find<QTimer>("LightTimer")->isActive());
        for (const char *name : EditingControls)
            QVERIFY2(Find<QWidget>(name)->isEnabled() || QLatin1StringView(name) == "DownButton", name);
        QVERIFY(Find<QToolButton>("StartTestButton")->isEnabled());
        QVERIFY(!Find<QToolButton>("StopTestButton")->isEnabled());
    }

    void runShowsItsOwnPatternNotTheEditedCell()
    {
        PatternAt(0, 0) = 0xDF;
        PatternAt(0, 5) = 0x15;
        auto *field = Find<QLineEdit>("AddressEdit");
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, "5");
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(LedRow(), QString("*.*.*"));

        SetTempo(1, Qt::Key_End); // no step comes before the row is read
        Click("StartTestButton");
        QCOMPARE(LedRow(), QString("*.*.*"));
        // Covering and uncovering the window repaints it with the run's pattern.
        window->hide();
        window->show();
        QTRY_COMPARE_WITH_TIMEOUT(LedRow(), QString("*****"), 5000);
    }

    void stopReturnsToTheEditedCell()
    {
        PatternAt(0, 5) = 0x15;
        PatternAt(0, 1) = 0x02;
        for (int i = 0; i < 5; ++i)
            QTest::mouseClick(Find<QPushButton>("UpButton"), Qt::LeftButton);
        SetTempo(1, Qt::Key_Home);
        Click("StartTestButton");
        QTRY_VERIFY_WITH_TIMEOUT(TestStep >= 3, 10000);
        Click("StopTestButton");

        QCOMPARE(CurrentCell, 5);
        QCOMPARE(Find<QLineEdit>("AddressEdit")->text(), QString("5"));
        QVERIFY(Find<QCheckBox>("D0CheckBox")->isChecked());
        QVERIFY(!Find<QCheckBox>("D1CheckBox")->isChecked());
        QVERIFY(Find<QCheckBox>("D4CheckBox")->isChecked());
        QCOMPARE(LedRow(), QString("*.*.*"));
    }

    void tempoChangeRestartsThePeriodDuringARun()
    {
        Click("StartTestButton");
        QVERIFY(NextStepInOnePeriod(200));
        QTest::qWait(120);
        // The period under way is dropped: the next step is a whole new period away.
        SetTempo(1, Qt::Key_End);
        QVERIFY(NextStepInOnePeriod(1000));
        SetTempo(40, Qt::Key_Left);
        QVERIFY(NextStepInOnePeriod(200));
    }

    // Many steps, across a change of tempo, are each scheduled on the ideal timeline: start
    // + n periods, and from a change, the change + n new periods. Ticks are sent by hand
    // long before they are due, so no wake-up's lateness comes into it.
    void stepsAreScheduledOnTheTimeline()
    {
        SetTempo(1, Qt::Key_End); // a second per step
        const qint64 beforeStart = StepClockNs();
        Click("StartTestButton");
        const qint64 start = NextStepDueNs() - 1000 * NsPerMs;
        QVERIFY(start >= beforeStart && start <= StepClockNs());
        for (int n = 1; n <= 50; ++n) {
            QCOMPARE(NextStepDueNs(), start + n * (1000 * NsPerMs));
            QVERIFY(ArmedFor(NextStepDueNs()));
            Tick();
        }
        QCOMPARE(TestStep, 50);

        const qint64 beforeChange = StepClockNs();
        SetTempo(1, Qt::Key_Left);
        const qint64 change = NextStepDueNs() - 980 * NsPerMs;
        QVERIFY(change >= beforeChange && change <= StepClockNs());
        for (int n = 1; n <= 50; ++n) {
            QCOMPARE(NextStepDueNs(), change + n * (980 * NsPerMs));
            QVERIFY(ArmedFor(NextStepDueNs()));
            Tick();
        }
        QCOMPARE(TestStep, 100);
    }

    void tempoChangeInEditModeWaitsForTheNextStart()
    {
        SetTempo(1, Qt::Key_End);
        QVERIFY(!Find<QTimer>("LightTimer")->isActive());
        Click("StartTestButton");
        QVERIFY(NextStepInOnePeriod(1000));
    }

    void focusComesBackAfterARun_data()
    {
        QTest::addColumn<QString>("control");
        for (const char *name : EditingControls)
            QTest::newRow(name) << name;
        QTest::newRow("TempoSlider") << "TempoSlider";
    }
    void focusComesBackAfterARun()
    {
        QFETCH(QString, control);
        auto *up = Find<QPushButton>("UpButton");
        QTest::mouseClick(up, Qt::LeftButton); // cell 1, so "-" can take the focus too
        auto *widget = Find<QWidget>(qPrintable(control));
        widget->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), widget);
        QStringList focused;
        QObject listening; // ends the connection with the test, however it ends
        connect(qApp, &QApplication::focusChanged, &listening,
            [&focused](QWidget *, QWidget *now) { focused << (now ? now->objectName() : QString()); });

        Click("StartTestButton");
        // Straight to the one control a run leaves enabled, not through each one disabled.
        const QStringList toTempo = control == "TempoSlider" ? QStringList() : QStringList {"TempoSlider"};
        QCOMPARE(focused, toTempo);
        Click("StopTestButton");
        QCOMPARE(QApplication::focusWidget(), widget);
    }

    // "-" cannot take the focus back at cell 0, where a load during the run has put the cell.
    void focusStaysWhenItsControlIsDisabled()
    {
        auto *minus = Find<QPushButton>("DownButton");
        QTest::mouseClick(Find<QPushButton>("UpButton"), Qt::LeftButton);
        minus->setFocus(Qt::TabFocusReason);
        Click("StartTestButton");
        QTemporaryDir folder;
        const QString path = folder.filePath("lauf.EPR");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(ImageSize, '\0')) == ImageSize);
        file.close();
        window->LoadFromCommandLine(path);
        Click("StopTestButton");
        QCOMPARE(CurrentCell, 0);
        QVERIFY(!minus->isEnabled());
        QCOMPARE(QApplication::focusWidget(), Find<QWidget>("TempoSlider"));
    }

    // Where no control had the focus, as in a window never yet active, a run gives none of them
    // the focus, and Stop none either.
    void runWithoutFocusLeavesItSo()
    {
        window->focusWidget()->clearFocus();
        QVERIFY(!window->focusWidget());
        Click("StartTestButton");
        QVERIFY(!window->focusWidget());
        Click("StopTestButton");
        QVERIFY(!window->focusWidget());
    }

    void restartBeginsAtCellZero()
    {
        SetTempo(1, Qt::Key_Home);
        Click("StartTestButton");
        QTRY_VERIFY_WITH_TIMEOUT(TestStep >= 2, 10000);
        Click("StopTestButton");
        Click("StartTestButton");
        QCOMPARE(TestStep, 0);
    }
};

QTEST_MAIN(TestTestArea)
#include "tst_testarea.moc"
