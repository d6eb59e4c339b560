#include "CellNumber.h"

#include <QTest>

class TestCellNumber : public QObject
{
    Q_OBJECT

private slots:
    void parses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("decimal") << "300" << true << 300;
        QTest::newRow("negative") << "-7" << true << -7;
        QTest::newRow("plus sign") << "+12" << true << 12;
        QTest::newRow("dollar hex") << "$1F" << true << 31;
        QTest::newRow("0x hex") << "0x10" << true << 16;
        QTest::newRow("0X hex") << "0XfF" << true << 255;
        QTest::newRow("x hex") << "x20" << true << 32;
        QTest::newRow("X hex") << "X20" << true << 32;
        QTest::newRow("leading blank") << " 12" << true << 12;
        QTest::newRow("leading blanks before hex") << "   $a" << true << 10;
        QTest::newRow("hex all ones is -1") << "$FFFFFFFF" << true << -1;
        QTest::newRow("hex high bit") << "$80000000" << true << std::numeric_limits<int>::min();
        QTest::newRow("hex leading zeros") << "$000000000001" << true << 1;
        QTest::newRow("leading zeros") << "007" << true << 7;
        QTest::newRow("zero") << "0" << true << 0;
        QTest::newRow("minus zero") << "-0" << true << 0;
        QTest::newRow("int max") << "2147483647" << true << std::numeric_limits<int>::max();
        QTest::newRow("int min") << "-2147483648" << true << std::numeric_limits<int>::min();

        QTest::newRow("letters") << "abc" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("blanks only") << "   " << false << 0;
        QTest::newRow("trailing blank") << "12 " << false << 0;
        QTest::newRow("trailing letters") << "12a" << false << 0;
        QTest::newRow("sign before hex") << "-$10" << false << 0;
        QTest::newRow("plus before hex") << "+0x10" << false << 0;
        QTest::newRow("lone dollar") << "$" << false << 0;
        QTest::newRow("lone 0x") << "0x" << false << 0;
        QTest::newRow("lone sign") << "-" << false << 0;
        QTest::newRow("double sign") << "--1" << false << 0;
        QTest::newRow("decimal overflow") << "2147483648" << false << 0;
        QTest::newRow("decimal underflow") << "-2147483649" << false << 0;
        QTest::newRow("huge decimal") << "99999999999999999999" << false << 0;
        QTest::newRow("hex over 32 bits") << "$100000000" << false << 0;
        QTest::newRow("bad hex digit") << "$1G" << false << 0;
        QTest::newRow("tab is no blank") << "\t5" << false << 0;
        QTest::newRow("blank after sign") << "- 5" << false << 0;
        QTest::newRow("arabic digits") << QString::fromUtf8("\u0661") << false << 0;
    }
    void parses()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        const std::optional<std::int32_t> parsed = ParseCellNumber(text);
        QCOMPARE(parsed.has_value(), ok);
        if (parsed)
            QCOMPARE(*parsed, value);
    }
};

QTEST_GUILESS_MAIN(TestCellNumber)
#include "tst_cellnumber.moc"
