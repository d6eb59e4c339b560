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

#include <utility>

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

QString FocusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// Presses key on the control with the focus, as a keyboard does.
void PressOnFocus(const QKeySequence &key)
{
    QWidget *focused = QApplication::focusWidget();
    QVERIFY2(focused, "no control has the focus");
    QTest::keyClick(focused, key[0].key(), key[0].keyboardModifiers());
}

// Tab (or Shift+Tab) until the focus is on the control named target, at most once round
// the window; the controls passed on the way, target last.
QStringList TabTo(const char *target, const QKeySequence &tab)
{
    QStringList passed;
    for (int press = 0; press < 16 && FocusName() != target; ++press) {
        PressOnFocus(tab);
        passed << FocusName();
    }
    return passed;
}

// Every control that Tab reaches, once round from the one with the focus.
QStringList TabChain()
{
    const QString first = FocusName();
    QStringList chain {first};
    for (int press = 0; press < 30; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (FocusName() == first)
            return chain;
        chain << FocusName();
    }
    qWarning("Tab never came back to %s", qPrintable(first));
    return chain;
}

// Each focus change while it lives, by the name of the control that got it.
class TFocusLog
{
public:
    TFocusLog()
    {
        QObject::connect(qApp, &QApplication::focusChanged, &listening,
            [this](QWidget *, QWidget *now) { taken << (now ? now->objectName() : QString()); });
    }
    QStringList taken;

private:
    QObject listening; // ends the connection with the log
};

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
        TFocusLog log;

        Click("StartTestButton");
        // Straight to the tempo bar, which the run leaves enabled, not through each control
        // disabled; the click itself gives Start no focus.
        const QStringList toTempo = control == "TempoSlider" ? QStringList() : QStringList {"TempoSlider"};
        QCOMPARE(log.taken, toTempo);
        Click("StopTestButton");
        QCOMPARE(QApplication::focusWidget(), widget);
        QCOMPARE(log.taken, control == "TempoSlider" ? QStringList() : toTempo + QStringList {control});
    }

    // After a run the focus stays where the user then puts it: a click or the keys that
    // change the cell or the bank refresh the window, and that never hands the focus back to
    // the control that had it before the run.
    void focusStaysWhereTheUserPutsItAfterARun_data()
    {
        QTest::addColumn<QString>("control"); // clicked after the run
        QTest::addColumn<QString>("typed"); // then typed there key by key, Return last
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("bank");
        // Each row on one line, as a table reads.
        // clang-format off
        QTest::newRow("a number in the cell field") << "AddressEdit" << "7" << 17 << 0;
        QTest::newRow("a click on +") << "UpButton" << "" << 2 << 0;
        QTest::newRow("a click on the bank bar") << "BankSlider" << "" << 0 << 1;
        // clang-format on
    }
    void focusStaysWhereTheUserPutsItAfterARun()
    {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(int, cell);
        QFETCH(int, bank);
        QTest::mouseClick(Find<QPushButton>("UpButton"), Qt::LeftButton);
        Find<QWidget>("D0CheckBox")->setFocus(Qt::TabFocusReason);
        Click("StartTestButton");
        Click("StopTestButton");
        QCOMPARE(FocusName(), QString("D0CheckBox"));

        auto *widget = Find<QWidget>(qPrintable(control));
        // At the right end, past the cell field's text and on the bank bar's page area.
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() * 3 / 4, widget->height() / 2));
        if (!typed.isEmpty()) {
            QTest::keyClick(widget, Qt::Key_End);
            QTest::keyClicks(widget, typed);
            QTest::keyClick(widget, Qt::Key_Return);
        }
        QCOMPARE(CurrentCell, cell);
        QCOMPARE(CurrentBank, bank);
        QCOMPARE(FocusName(), control);
    }

    // The run from the keyboard alone: from any control Tab (or Shift+Tab) reaches Start,
    // the key starts the run and the focus goes straight to Stop, the same key stops it and
    // the focus is back on Start.
    void keyboardRunsTheTest_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QKeySequence>("tab");
        QTest::addColumn<QKeySequence>("press");
        const std::pair<QKeySequence, const char *> tabs[] = {{QKeySequence(Qt::Key_Tab), "Tab"},
            {QKeySequence(Qt::ShiftModifier | Qt::Key_Backtab), "Shift+Tab"}};
        const std::pair<QKeySequence, const char *> presses[] = {{QKeySequence(Qt::Key_Space), "Space"},
            {QKeySequence(Qt::Key_Return), "Return"}, {QKeySequence(Qt::Key_Enter), "Enter"}};
        for (const char *name : EditingControls)
            for (const auto &[tab, tabName] : tabs)
                for (const auto &[press, pressName] : presses)
                    QTest::addRow("%s, %s, %s", name, tabName, pressName) << name << tab << press;
        for (const auto &[press, pressName] : presses)
            QTest::addRow("TempoSlider, Tab, %s", pressName) << "TempoSlider" << tabs[0].first << press;
    }
    void keyboardRunsTheTest()
    {
        QFETCH(QString, control);
        QFETCH(QKeySequence, tab);
        QFETCH(QKeySequence, press);
        QTest::mouseClick(
            Find<QPushButton>("UpButton"), Qt::LeftButton); // cell 1, so "-" takes the focus too
        Find<QWidget>(qPrintable(control))->setFocus(Qt::TabFocusReason);
        const QStringList passed = TabTo("StartTestButton", tab);
        QCOMPARE(FocusName(), QString("StartTestButton"));
        QVERIFY2(!passed.contains("StopTestButton"), qPrintable(passed.join(", ")));

        TFocusLog log;
        PressOnFocus(press);
        QVERIFY(TestRunning);
        QVERIFY(Find<QTimer>("LightTimer")->isActive());
        QCOMPARE(log.taken, QStringList {"StopTestButton"});
        Tick();
        PressOnFocus(press);
        QVERIFY(!TestRunning);
        QVERIFY(!Find<QTimer>("LightTimer")->isActive());
        QCOMPARE(log.taken, (QStringList {"StopTestButton", "StartTestButton"}));
        QCOMPARE(CurrentCell, 1);
    }

    // A key held down on Start starts the run once: the repeats the keyboard sends while it
    // is held reach Stop, which now has the focus, and must not stop the run again.
    void heldKeyStartsTheRunOnce_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    void heldKeyStartsTheRunOnce()
    {
        QFETCH(int, key);
        Find<QWidget>("StartTestButton")->setFocus(Qt::TabFocusReason);
        QTest::simulateEvent(QApplication::focusWidget(), true, key, Qt::NoModifier, QString(), false);
        QVERIFY(TestRunning);
        QCOMPARE(FocusName(), QString("StopTestButton"));
        for (int repeat = 0; repeat < 3; ++repeat)
            QTest::simulateEvent(QApplication::focusWidget(), true, key, Qt::NoModifier, QString(), true);
        QTest::simulateEvent(QApplication::focusWidget(), false, key, Qt::NoModifier, QString(), false);
        QVERIFY(TestRunning);
        QCOMPARE(FocusName(), QString("StopTestButton"));
        PressOnFocus(QKeySequence(key));
        QVERIFY(!TestRunning);
    }

    // A run started with the mouse and stopped from the keyboard gives the focus back to
    // the control that had it; where that control is disabled now, Start takes it.
    void keyboardStopGivesTheFocusBack_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("loadDuringRun"); // puts the cell at 0, where "-" is disabled
        QTest::addColumn<QString>("after");
        QTest::newRow("D0CheckBox") << "D0CheckBox" << false << "D0CheckBox";
        QTest::newRow("DownButton") << "DownButton" << false << "DownButton";
        QTest::newRow("DownButton, disabled by a load") << "DownButton" << true << "StartTestButton";
    }
    void keyboardStopGivesTheFocusBack()
    {
        QFETCH(QString, control);
        QFETCH(bool, loadDuringRun);
        QFETCH(QString, after);
        QTest::mouseClick(Find<QPushButton>("UpButton"), Qt::LeftButton);
        Find<QWidget>(qPrintable(control))->setFocus(Qt::TabFocusReason);
        Click("StartTestButton");
        QCOMPARE(FocusName(), QString("TempoSlider"));
        QTemporaryDir folder;
        if (loadDuringRun) {
            const QString path = folder.filePath("lauf.EPR");
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(ImageSize, '\0')) == ImageSize);
            file.close();
            window->LoadFromCommandLine(path);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(FocusName(), QString("StopTestButton"));
        TFocusLog log;
        PressOnFocus(Qt::Key_Space);
        QVERIFY(!TestRunning);
        QCOMPARE(log.taken, QStringList {after});
    }

    // The buttons take turns: in edit mode Tab reaches Start, during a run Stop, never both.
    void tabReachesOneRunButtonAtATime()
    {
        Find<QWidget>("TempoSlider")->setFocus(Qt::TabFocusReason);
        const QStringList editing = TabChain();
        QVERIFY2(editing.contains("StartTestButton") && !editing.contains("StopTestButton"),
            qPrintable(editing.join(", ")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        PressOnFocus(Qt::Key_Space);
        QVERIFY(TestRunning);
        QCOMPARE(TabChain(), (QStringList {"StopTestButton", "TempoSlider"}));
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
