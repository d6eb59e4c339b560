#include "ProgramMemory.h"

#include <QTest>

class TestProgramMemory : public QObject
{
    Q_OBJECT

private slots:
    void init() { ResetProgram(); }

    void resetClearsEverything()
    {
        EpromImage.fill(0xFF);
        CurrentBank = 9;
        CurrentCell = 77;
        TestRunning = true;
        ProgramFileName = QStringLiteral("/tmp/x.EPR");
        ResetProgram();
        QVERIFY(std::all_of(EpromImage.begin(), EpromImage.end(), [](Pattern p) { return p == 0; }));
        QCOMPARE(CurrentBank, 0);
        QCOMPARE(CurrentCell, 0);
        QCOMPARE(TestRunning, false);
        QVERIFY(ProgramFileName.isEmpty());
    }

    void selectBankReturnsToCellZero()
    {
        CurrentBank = 3;
        CurrentCell = 200;
        SelectBank(7);
        QCOMPARE(CurrentBank, 7);
        QCOMPARE(CurrentCell, 0);
    }

    void selectCellClamps_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("selected");
        QTest::newRow("above range") << 300 << 255;
        QTest::newRow("below range") << -5 << 0;
        QTest::newRow("lowest") << 0 << 0;
        QTest::newRow("highest") << 255 << 255;
        QTest::newRow("inside") << 17 << 17;
        QTest::newRow("int min") << std::numeric_limits<int>::min() << 0;
        QTest::newRow("int max") << std::numeric_limits<int>::max() << 255;
    }
    void selectCellClamps()
    {
        QFETCH(int, requested);
        QFETCH(int, selected);
        CurrentBank = 4;
        SelectCell(requested);
        QCOMPARE(CurrentCell, selected);
        QCOMPARE(CurrentBank, 4);
    }

    void stepsStopAtTheEnds_data()
    {
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("changed");
        QTest::newRow("up inside") << true << 254 << 255 << true;
        QTest::newRow("up at 255") << true << 255 << 255 << false;
        QTest::newRow("down inside") << false << 1 << 0 << true;
        QTest::newRow("down at 0") << false << 0 << 0 << false;
    }
    void stepsStopAtTheEnds()
    {
        QFETCH(bool, up);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, changed);
        CurrentCell = from;
        QCOMPARE(up ? StepCellUp() : StepCellDown(), changed);
        QCOMPARE(CurrentCell, to);
    }

    void setPatternBitKeepsOtherBits_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("bit");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("after");
        QTest::newRow("D5 on, D6/D7 survive") << 0x83 << 5 << true << 0xA3;
        QTest::newRow("D0 off, D6/D7 survive") << 0xC1 << 0 << false << 0xC0;
        QTest::newRow("D4 on already set") << 0x10 << 4 << true << 0x10;
        QTest::newRow("D2 off already clear") << 0xFB << 2 << false << 0xFB;
    }
    void setPatternBitKeepsOtherBits()
    {
        QFETCH(int, before);
        QFETCH(int, bit);
        QFETCH(bool, on);
        QFETCH(int, after);
        SelectBank(2);
        SelectCell(9);
        PatternAt(2, 9) = static_cast<Pattern>(before);
        SetPatternBit(bit, on);
        QCOMPARE(int(CurrentPattern()), after);
        QCOMPARE(int(EpromImage[ImageOffset(2, 9)]), after);
        QCOMPARE(std::count(EpromImage.begin(), EpromImage.end(), 0), ImageSize - (after ? 1 : 0));
    }

    void offsetsAreBankMajor()
    {
        QCOMPARE(ImageOffset(15, 255), 4095);
        QCOMPARE(ImageOffset(1, 0), 256);
        QCOMPARE(&PatternAt(1, 0), &EpromImage[256]);
    }
};

QTEST_GUILESS_MAIN(TestProgramMemory)
#include "tst_programmemory.moc"
