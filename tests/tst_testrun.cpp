#include "ProgramMemory.h"
#include "StepTimeline.h"
#include "TestRun.h"

#include <QTest>

using CellList = QList<int>;

constexpr qint64 NsPerMs = 1'000'000;
// Any moment of the monotonic clock, far from zero.
constexpr qint64 SomeMoment = 987'654'321'000;

class TestTestRun : public QObject
{
    Q_OBJECT

    // Lamp patterns that differ from cell to cell, without the jump-back bit.
    static void FillBank(int bank, const CellList &jumpCells)
    {
        for (int cell = 0; cell < CellCount; ++cell)
            PatternAt(bank, cell) = static_cast<Pattern>((cell % 31) + 1);
        for (int cell : jumpCells)
            PatternAt(bank, cell) |= JumpBackMask;
    }

    // The cells reached, told apart by the pattern shown; -1 where the shown pattern is not the cell's.
    static CellList Play(int steps)
    {
        CellList reached;
        for (int i = 0; i < steps; ++i) {
            StepTestRun();
            reached << (DisplayPattern == PatternAt(CurrentBank, TestStep) ? TestStep : -1);
        }
        return reached;
    }

    static CellList Sequence(int from, int count)
    {
        CellList cells;
        for (int i = 0; i < count; ++i)
            cells << (from + i) % CellCount;
        return cells;
    }

private slots:
    void init() { ResetProgram(); }

    void stepsFollowTheCounter_data()
    {
        QTest::addColumn<CellList>("jumpCells");
        QTest::addColumn<int>("steps");
        QTest::addColumn<CellList>("reached");
        QTest::newRow("D5 in cell 4") << CellList {4} << 9 << CellList {1, 2, 3, 0, 1, 2, 3, 0, 1};
        QTest::newRow("no D5 wraps after 255") << CellList {} << 258 << Sequence(1, 258);
        QTest::newRow("D5 in cell 1") << CellList {1} << 4 << CellList {0, 0, 0, 0};
        QTest::newRow("D5 in cell 0 changes nothing") << CellList {0} << 257 << Sequence(1, 257);
        QTest::newRow("D5 in cell 255") << CellList {255} << 256 << (Sequence(1, 254) << 0 << 1);
    }
    void stepsFollowTheCounter()
    {
        QFETCH(CellList, jumpCells);
        QFETCH(int, steps);
        QFETCH(CellList, reached);
        SelectBank(5);
        FillBank(5, jumpCells);
        StartTestRun();
        QVERIFY(TestRunning);
        QCOMPARE(TestStep, 0);
        QCOMPARE(DisplayPattern, PatternAt(5, 0));
        QCOMPARE(Play(steps), reached);
    }

    void jumpShowsCellZeroWhateverItsBits()
    {
        FillBank(0, {0, 2});
        StartTestRun();
        QCOMPARE(Play(3), (CellList {1, 0, 1}));
        QCOMPARE(DisplayPattern, PatternAt(0, 1));
    }

    void stopKeepsStepAndEditingPosition()
    {
        FillBank(3, {});
        SelectBank(3);
        SelectCell(42);
        StartTestRun();
        Play(7);
        const Pattern shown = DisplayPattern;
        StopTestRun();
        QVERIFY(!TestRunning);
        QCOMPARE(TestStep, 7);
        QCOMPARE(DisplayPattern, shown);
        QCOMPARE(CurrentCell, 42);
        StartTestRun();
        QCOMPARE(TestStep, 0);
        QCOMPARE(Play(1), CellList {1});
    }

    void periodIsTwentyMillisecondsPerTempo_data()
    {
        QTest::addColumn<int>("tempo");
        QTest::addColumn<int>("period");
        QTest::newRow("fastest") << MinTempo << 20;
        QTest::newRow("start tempo") << StartTempo << 200;
        QTest::newRow("slowest") << MaxTempo << 1000;
    }
    void periodIsTwentyMillisecondsPerTempo()
    {
        QFETCH(int, tempo);
        QFETCH(int, period);
        QCOMPARE(TestPeriod(tempo), period);
    }

    // The system wakes a wait of w ms late by its timer slack, a thousandth of w, and by the
    // event loop's rounding up to whole milliseconds, half a millisecond on the average: so
    // woken, the wait asked for lands within half a millisecond of the step, for every
    // remaining time from now to the slowest tempo's period.
    void waitLandsOnTheStep()
    {
        constexpr qint64 averageRoundingNs = NsPerMs / 2;
        for (qint64 remainingNs = 0; remainingNs <= 1000 * NsPerMs; remainingNs += 37'000) {
            const qint64 waitNs = StepWaitMs(remainingNs) * NsPerMs;
            const qint64 wokenNs = waitNs + waitNs / 1000 + averageRoundingNs;
            const QString due = QString::number(remainingNs / 1000);
            const QString woken = QString::number(wokenNs / 1000);
            QVERIFY2(qAbs(wokenNs - remainingNs) <= averageRoundingNs + 2000,
                qPrintable(QString("a step due in %1 us is woken for at %2 us").arg(due, woken)));
            QVERIFY(waitNs >= 0);
        }
    }

    // On a clock the test moves: however late each wake-up comes, as long as it is within
    // its period, step n stays due at start + n periods.
    void stepsStayOnTheTimeline_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QList<int>>("lateUs"); // how late the wake-ups come, in turn
        QTest::newRow("fastest tempo, on time") << 20 << QList<int> {0};
        QTest::newRow("fastest tempo, late") << 20 << QList<int> {2000, 0, 19'999, 350, 7000};
        QTest::newRow("start tempo, late") << 200 << QList<int> {5000, 120'000, 0, 199'000};
        QTest::newRow("slowest tempo, late") << 1000 << QList<int> {2000, 999'999};
    }
    void stepsStayOnTheTimeline()
    {
        QFETCH(int, period);
        QFETCH(QList<int>, lateUs);
        TStepTimeline timeline;
        timeline.Restart(SomeMoment, period);
        for (int n = 1; n <= 1000; ++n) {
            QCOMPARE(timeline.NextStepDueNs(), SomeMoment + n * (period * NsPerMs));
            const qint64 wokenAt = timeline.NextStepDueNs() + lateUs[n % lateUs.size()] * qint64(1000);
            timeline.StepTaken(wokenAt, period);
        }
    }

    // A change of tempo drops the period under way: the timeline starts afresh one new
    // period after the change and keeps to the new period from there.
    void tempoChangeRestartsTheTimeline()
    {
        TStepTimeline timeline;
        timeline.Restart(SomeMoment, TestPeriod(10));
        for (int n = 0; n < 7; ++n)
            timeline.StepTaken(timeline.NextStepDueNs() + 3 * NsPerMs, TestPeriod(10));
        const qint64 change = timeline.NextStepDueNs() - 80 * NsPerMs;
        timeline.Restart(change, TestPeriod(50));
        for (int n = 1; n <= 100; ++n) {
            QCOMPARE(timeline.NextStepDueNs(), change + n * (1000 * NsPerMs));
            timeline.StepTaken(timeline.NextStepDueNs() + NsPerMs, TestPeriod(50));
        }
    }

    // A wake-up later than a whole period: the next step comes a period after it, not at once.
    void wakeUpAPeriodLateStartsAfresh()
    {
        TStepTimeline timeline;
        timeline.Restart(SomeMoment, 20);
        const qint64 wokenAt = timeline.NextStepDueNs() + 45 * NsPerMs;
        timeline.StepTaken(wokenAt, 20);
        QCOMPARE(timeline.NextStepDueNs(), wokenAt + 20 * NsPerMs);
        timeline.StepTaken(timeline.NextStepDueNs(), 20);
        QCOMPARE(timeline.NextStepDueNs(), wokenAt + 40 * NsPerMs);
    }
};

QTEST_GUILESS_MAIN(TestTestRun)
#include "tst_testrun.moc"
