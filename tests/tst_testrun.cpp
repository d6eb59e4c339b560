#include "ProgramMemory.h"
#include "TestRun.h"

#include <QTest>

using CellList = QList<int>;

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

    void waitEndsEarlyByTheSystemsLateness_data()
    {
        QTest::addColumn<qint64>("remainingNs");
        QTest::addColumn<int>("waitMs");
        QTest::newRow("fastest tempo") << qint64(20'000'000) << 19;
        QTest::newRow("start tempo") << qint64(200'000'000) << 199;
        QTest::newRow("slowest tempo") << qint64(1'000'000'000) << 999;
        QTest::newRow("due now") << qint64(0) << 0;
        QTest::newRow("under a millisecond") << qint64(400'000) << 0;
        QTest::newRow("odd remainder") << qint64(7'600'000) << 7;
    }
    void waitEndsEarlyByTheSystemsLateness()
    {
        QFETCH(qint64, remainingNs);
        QFETCH(int, waitMs);
        QCOMPARE(StepWaitMs(remainingNs), waitMs);
    }
};

QTEST_GUILESS_MAIN(TestTestRun)
#include "tst_testrun.moc"
