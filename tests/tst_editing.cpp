#include "FileFixture.h"
#include "WindowFixture.h"

#include "ProgramMemory.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <utility>

namespace {

// Counts the paints that reach the LED row; a box repainting itself paints only around the box.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        const QRect ledRow(LedLefts.front(), LedTop, LedLefts.back() + LedSize - LedLefts.front(), LedSize);
        const QRect painted = static_cast<QPaintEvent *>(event)->rect();
        const QPoint offset = static_cast<QWidget *>(watched)->mapTo(ClientArea(), QPoint());
        if (painted.translated(offset).intersects(ledRow))
            ++paints;
        return false;
    }
};

void TypeIntoCellField(const QString &text)
{
    auto *field = Find<QLineEdit>("AddressEdit");
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

void EnterCell(int cell)
{
    TypeIntoCellField(QString::number(cell));
    QTest::keyClick(Find<QLineEdit>("AddressEdit"), Qt::Key_Return);
}

QString CheckedBits()
{
    QString bits;
    for (const char *name : BitBoxNames)
        bits += Find<QCheckBox>(name)->isChecked() ? u'1' : u'0';
    return bits;
}

} // namespace

class TestEditing : public QObject
{
    Q_OBJECT

    TBlinkomat *window = nullptr;

private slots:
    void init() { window = OpenWindow(); }
    void cleanup() { delete window; }

    void cellFieldActsOnEnter_data()
    {
        // Each row on one line, as a table reads.
        // clang-format off
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("key"); // Return, Enter, Ctrl+Return, Up (a click on "+"), none
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("field");
        QTest::newRow("above range") << 10 << "300" << "Return" << 255 << "255";
        QTest::newRow("negative") << 10 << "-7" << "Return" << 0 << "0";
        QTest::newRow("dollar hex") << 10 << "$1F" << "Return" << 31 << "31";
        QTest::newRow("0x hex") << 10 << "0x10" << "Return" << 16 << "16";
        QTest::newRow("leading blank") << 10 << " 12" << "Return" << 12 << "12";
        QTest::newRow("hex minus one") << 10 << "$FFFFFFFF" << "Return" << 0 << "0";
        QTest::newRow("leading zeros") << 10 << "007" << "Return" << 7 << "7";
        QTest::newRow("keypad enter") << 10 << "44" << "Enter" << 44 << "44";
        QTest::newRow("ctrl+enter") << 10 << "45" << "Ctrl+Return" << 45 << "45";
        QTest::newRow("letters") << 10 << "abc" << "Return" << 10 << "10";
        QTest::newRow("empty") << 10 << "" << "Return" << 10 << "10";
        QTest::newRow("trailing blank") << 10 << "12 " << "Return" << 10 << "10";
        QTest::newRow("sign before hex") << 10 << "-$10" << "Return" << 10 << "10";
        QTest::newRow("lone dollar") << 10 << "$" << "Return" << 10 << "10";
        QTest::newRow("no enter, nothing happens") << 10 << "77" << "none" << 10 << "77";
        QTest::newRow("no enter, then +") << 10 << "77" << "Up" << 11 << "11";
        // clang-format on
    }
    void cellFieldActsOnEnter()
    {
        QFETCH(int, from);
        QFETCH(QString, typed);
        QFETCH(QString, key);
        QFETCH(int, cell);
        QFETCH(QString, field);
        EnterCell(from);
        QCOMPARE(CurrentCell, from);
        PatternAt(0, cell) = 0x15;

        TypeIntoCellField(typed);
        auto *edit = Find<QLineEdit>("AddressEdit");
        if (key == "Return")
            QTest::keyClick(edit, Qt::Key_Return);
        else if (key == "Enter")
            QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
        else if (key == "Ctrl+Return")
            QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
        else if (key == "Up")
            QTest::mouseClick(Find<QPushButton>("UpButton"), Qt::LeftButton);

        QCOMPARE(CurrentCell, cell);
        QCOMPARE(edit->text(), field);
        if (key != "none") {
            QCOMPARE(CheckedBits(), QString("101010"));
            QCOMPARE(LedRow(), QString("*.*.*"));
        }
    }

    // The field acts on Return only; left any other way it shows the edited cell again,
    // so a bit always goes to the cell the field shows.
    void bitGoesToTheCellTheFieldShows_data()
    {
        // Each row on one line, as a table reads.
        // clang-format off
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("leave"); // Return, Tab, Shift+Tab, or a click on the bit box
        QTest::addColumn<int>("cell");
        QTest::newRow("decimal, Return") << "10" << "Return" << 10;
        QTest::newRow("decimal, Tab") << "10" << "Tab" << 200;
        QTest::newRow("decimal, Shift+Tab") << "10" << "Shift+Tab" << 200;
        QTest::newRow("decimal, click") << "10" << "click" << 200;
        QTest::newRow("hex, Return") << "$1F" << "Return" << 31;
        QTest::newRow("hex, Tab") << "$1F" << "Tab" << 200;
        QTest::newRow("hex, Shift+Tab") << "0x10" << "Shift+Tab" << 200;
        QTest::newRow("hex, click") << "0x10" << "click" << 200;
        QTest::newRow("out of range, Return") << "300" << "Return" << 255;
        QTest::newRow("out of range, Tab") << "300" << "Tab" << 200;
        QTest::newRow("out of range, Shift+Tab") << "-7" << "Shift+Tab" << 200;
        QTest::newRow("out of range, click") << "-7" << "click" << 200;
        QTest::newRow("junk, Return") << "abc" << "Return" << 200;
        QTest::newRow("junk, Tab") << "abc" << "Tab" << 200;
        QTest::newRow("junk, Shift+Tab") << "12 " << "Shift+Tab" << 200;
        QTest::newRow("junk, click") << "12 " << "click" << 200;
        // clang-format on
    }
    void bitGoesToTheCellTheFieldShows()
    {
        QFETCH(QString, typed);
        QFETCH(QString, leave);
        QFETCH(int, cell);
        EnterCell(200);
        TypeIntoCellField(typed);
        auto *field = Find<QLineEdit>("AddressEdit");
        auto *d0 = Find<QCheckBox>("D0CheckBox");
        if (leave == "click") {
            QTest::mouseClick(d0, Qt::LeftButton);
        } else {
            if (leave == "Return")
                QTest::keyClick(field, Qt::Key_Return);
            else if (leave == "Tab")
                QTest::keyClick(field, Qt::Key_Tab);
            else
                QTest::keyClick(field, Qt::Key_Backtab, Qt::ShiftModifier);
            QVERIFY(field->hasFocus() == (leave == "Return"));
            d0->setFocus(Qt::TabFocusReason);
            QTest::keyClick(d0, Qt::Key_Space);
        }

        QCOMPARE(field->text(), QString::number(cell));
        QCOMPARE(CurrentCell, cell);
        QCOMPARE(int(PatternAt(0, cell)), 0x01);
        QCOMPARE(Find<QPushButton>("UpButton")->isEnabled(), cell < 255);
    }

    // A menu opened from the field, as its own context menu for pasting, leaves the typed text.
    void menuLeavesTheTypedText()
    {
        TypeIntoCellField("77");
        QFocusEvent popupTakesFocus(QEvent::FocusOut, Qt::PopupFocusReason);
        QCoreApplication::sendEvent(Find<QLineEdit>("AddressEdit"), &popupTakesFocus);
        QCOMPARE(Find<QLineEdit>("AddressEdit")->text(), QString("77"));
    }

    // So does another window taking the focus for a while, as one to look the number up in.
    void anotherWindowLeavesTheTypedText()
    {
        TypeIntoCellField("77");
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!Find<QLineEdit>("AddressEdit")->hasFocus());
        QCOMPARE(Find<QLineEdit>("AddressEdit")->text(), QString("77"));
    }

    void stepButtonsFollowTheEnds_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("cell");
        QTest::addColumn<bool>("upEnabled");
        QTest::addColumn<bool>("downEnabled");
        QTest::addColumn<int>("key"); // 0: a mouse click; else the key pressed on the focused button
        QTest::newRow("+ from 254") << 254 << true << 255 << false << true << 0;
        QTest::newRow("- from 1") << 1 << false << 0 << true << false << 0;
        QTest::newRow("+ inside") << 100 << true << 101 << true << true << 0;
        QTest::newRow("- inside") << 100 << false << 99 << true << true << 0;
        QTest::newRow("Space on +") << 100 << true << 101 << true << true << int(Qt::Key_Space);
        QTest::newRow("Return on +") << 100 << true << 101 << true << true << int(Qt::Key_Return);
        QTest::newRow("Enter on +") << 100 << true << 101 << true << true << int(Qt::Key_Enter);
        QTest::newRow("Return on -") << 100 << false << 99 << true << true << int(Qt::Key_Return);
    }
    void stepButtonsFollowTheEnds()
    {
        QFETCH(int, from);
        QFETCH(bool, up);
        QFETCH(int, cell);
        QFETCH(bool, upEnabled);
        QFETCH(bool, downEnabled);
        QFETCH(int, key);
        EnterCell(from);
        auto *plus = Find<QPushButton>("UpButton");
        auto *minus = Find<QPushButton>("DownButton");
        QPushButton *pressed = up ? plus : minus;
        if (key == 0) {
            QTest::mouseClick(pressed, Qt::LeftButton);
        } else {
            pressed->setFocus();
            QTest::keyClick(
                pressed, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        }
        QCOMPARE(CurrentCell, cell);
        QCOMPARE(Find<QLineEdit>("AddressEdit")->text(), QString::number(cell));
        QCOMPARE(plus->isEnabled(), upEnabled);
        QCOMPARE(minus->isEnabled(), downEnabled);
    }

    // Where "+" or "-" disables itself at the end of the range, the focus goes to the cell
    // field, so that the key that took the cell there, pressed again or held, changes no
    // bit and does not count back with the other button.
    void keysAtTheEndOfTheRangeChangeNothing_data()
    {
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("held"); // else pressed twice more
        const std::pair<int, const char *> keys[]
            = {{Qt::Key_Space, "Space"}, {Qt::Key_Return, "Return"}, {Qt::Key_Enter, "Enter"}};
        for (const bool up : {true, false})
            for (const auto &[key, keyName] : keys)
                for (const bool held : {false, true})
                    QTest::addRow("%s, %s, %s", up ? "+" : "-", keyName, held ? "held" : "pressed")
                        << up << key << held;
    }
    void keysAtTheEndOfTheRangeChangeNothing()
    {
        QFETCH(bool, up);
        QFETCH(int, key);
        QFETCH(bool, held);
        const int end = up ? CellCount - 1 : 0;
        for (int bank = 0; bank < BankCount; ++bank)
            for (int cell = 0; cell < CellCount; ++cell)
                PatternAt(bank, cell) = Pattern((bank + cell) & 0x3F);
        const QByteArray image = ImageBytes();
        EnterCell(up ? end - 2 : end + 2);
        auto *pressed = Find<QPushButton>(up ? "UpButton" : "DownButton");
        pressed->setFocus(Qt::TabFocusReason);
        const auto modifier = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        // As a keyboard sends them: to whichever control has the focus at the moment.
        const auto send = [modifier, key](bool press, bool repeat) {
            QTest::simulateEvent(QApplication::focusWidget(), press, key, modifier, QString(), repeat);
        };
        for (int press = 0; press < (held ? 2 : 4); ++press) {
            send(true, false);
            send(false, false);
        }
        if (held) {
            send(true, false);
            for (int repeat = 0; repeat < 5; ++repeat) {
                send(false, true);
                send(true, true);
            }
            send(false, false);
        }
        QCOMPARE(CurrentCell, end);
        QCOMPARE(ImageBytes(), image);
        QCOMPARE(QApplication::focusWidget(), Find<QWidget>("AddressEdit"));
    }

    void bankControlSelectsCellZero()
    {
        PatternAt(3, 0) = 0x29; // D0, D3, D5
        auto *slider = Find<QScrollBar>("BankSlider");
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Right);
        QTest::keyClick(slider, Qt::Key_Right);
        EnterCell(100);
        QCOMPARE(CurrentBank, 2);
        QCOMPARE(CurrentCell, 100);

        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(CurrentBank, 3);
        QCOMPARE(CurrentCell, 0);
        QCOMPARE(Find<QLabel>("BankLabel")->text(), QString("Speicherbank 3"));
        QCOMPARE(Find<QLineEdit>("AddressEdit")->text(), QString("0"));
        QCOMPARE(CheckedBits(), QString("100101"));
        QCOMPARE(LedRow(), QString("*..*."));
    }

    // A bank set from outside the control, as a load sets bank 0, moves the control without
    // that counting as the user's bank change: the row is painted once, not once more from
    // inside the window's own update.
    void bankSetFromOutsideIsNoBankChange()
    {
        auto *slider = Find<QScrollBar>("BankSlider");
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_End);
        PaintCounter counter;
        LedLamps()->installEventFilter(&counter);
        SelectBank(0);
        window->UpdateControls();
        LedLamps()->removeEventFilter(&counter);
        QCOMPARE(slider->value(), 0);
        QCOMPARE(counter.paints, 1);
    }

    void lampBoxesRepaintAndJumpBoxDoesNot_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("bit");
        QTest::addColumn<bool>("repaints");
        QTest::addColumn<QString>("leds");
        QTest::newRow("D0") << "D0CheckBox" << 0 << true << "*....";
        QTest::newRow("D2") << "D2CheckBox" << 2 << true << "..*..";
        QTest::newRow("D4") << "D4CheckBox" << 4 << true << "....*";
        QTest::newRow("D5") << "D5CheckBox" << 5 << false << ".....";
    }
    void lampBoxesRepaintAndJumpBoxDoesNot()
    {
        QFETCH(QString, box);
        QFETCH(int, bit);
        QFETCH(bool, repaints);
        QFETCH(QString, leds);
        EnterCell(9);
        PatternAt(0, 9) = 0xC0; // bits the editor never touches
        PaintCounter counter;
        LedLamps()->installEventFilter(&counter);
        auto *check = Find<QCheckBox>(qPrintable(box));

        QTest::mouseClick(check, Qt::LeftButton);
        QCOMPARE(int(PatternAt(0, 9)), 0xC0 | (1 << bit));
        QCOMPARE(counter.paints > 0, repaints);
        QCOMPARE(LedRow(), leds);

        QTest::mouseClick(check, Qt::LeftButton);
        QCOMPARE(int(PatternAt(0, 9)), 0xC0);
        LedLamps()->removeEventFilter(&counter);
    }

    void ledRowShowsTheEditedCell_data()
    {
        QTest::addColumn<int>("pattern");
        QTest::addColumn<QString>("leds");
        QTest::newRow("0x00") << 0x00 << ".....";
        QTest::newRow("0x15") << 0x15 << "*.*.*";
        QTest::newRow("0x20") << 0x20 << ".....";
        QTest::newRow("0xDF") << 0xDF << "*****";
        QTest::newRow("0x0A") << 0x0A << ".*.*.";
    }
    void ledRowShowsTheEditedCell()
    {
        QFETCH(int, pattern);
        QFETCH(QString, leds);
        PatternAt(0, 200) = static_cast<Pattern>(pattern);
        EnterCell(200);
        QCOMPARE(LedRow(), leds);
        // The window's background shows through the LED's corners.
        const QImage shot = OnScreen(ClientArea()->rect());
        QCOMPARE(shot.pixelColor(LedLefts[0], LedTop), shot.pixelColor(LedLefts[0] - 4, LedTop));
    }

    void updatingTwiceLooksLikeOnce()
    {
        PatternAt(0, 0) = 0x11;
        window->UpdateControls();
        const QImage once = window->grab().toImage();
        window->UpdateControls();
        QCOMPARE(window->grab().toImage(), once);
    }
};

QTEST_MAIN(TestEditing)
#include "tst_editing.moc"
