#include "WindowFixture.h"

#include "ProgramMemory.h"
#include "TestRun.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

// Tens of thousands of random user actions on the real window; after each one the
// controls and the LED row must show what the light program holds. Set
// LICHTORGEL_SEED to replay a run and LICHTORGEL_ACTIONS to change its length.
class TestRandomUse : public QObject
{
    Q_OBJECT

    TBlinkomat *window = nullptr;
    QRandomGenerator random;
    ProgramImage expectedImage {};
    // What the LED row last showed: a run keeps the edited cell's picture until its first step.
    Pattern painted = 0;
    bool fieldTyped = false; // text typed without Enter may stand in the cell field

    std::array<QCheckBox *, 6> BitBoxes() const
    {
        std::array<QCheckBox *, 6> boxes {};
        for (int bit = 0; bit < 6; ++bit)
            boxes[bit] = Find<QCheckBox>(BitBoxNames[bit]);
        return boxes;
    }

    QString RandomText()
    {
        static const QStringList pieces {"0", "1", "7", "9", "25", "255", "256", "300", "-", "+", "$", "0x",
            "x", "X", "F", "a", "g", " ", "99999999999", "#"};
        QString text;
        const int count = random.bounded(4);
        for (int i = 0; i < count; ++i)
            text += pieces[random.bounded(pieces.size())];
        return text;
    }

    void TypeIntoField(bool pressEnter)
    {
        auto *field = Find<QLineEdit>("AddressEdit");
        if (!field->isEnabled())
            return;
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, RandomText());
        if (pressEnter)
            QTest::keyClick(field, Qt::Key_Return, random.bounded(2) ? Qt::ControlModifier : Qt::NoModifier);
        else
            fieldTyped = true;
    }

    void PressSliderKey(const char *name)
    {
        static const Qt::Key keys[]
            = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown};
        auto *slider = Find<QScrollBar>(name);
        if (!slider->isEnabled())
            return;
        slider->setFocus();
        QTest::keyClick(slider, keys[random.bounded(6)]);
    }

    void ClickBitBox(int bit)
    {
        QCheckBox *box = BitBoxes()[bit];
        if (box->isEnabled())
            expectedImage[ImageOffset(CurrentBank, CurrentCell)] ^= Pattern(1u << bit);
        QTest::mouseClick(box, Qt::LeftButton);
    }

    void DoRandomAction()
    {
        switch (random.bounded(11)) {
        case 0:
            QTest::mouseClick(Find<QPushButton>("UpButton"), Qt::LeftButton);
            break;
        case 1:
            QTest::mouseClick(Find<QPushButton>("DownButton"), Qt::LeftButton);
            break;
        case 2:
            TypeIntoField(true);
            break;
        case 3:
            TypeIntoField(false);
            break;
        case 4:
            PressSliderKey("BankSlider");
            break;
        case 5:
            PressSliderKey("TempoSlider");
            break;
        case 6:
            QTest::mouseClick(Find<QToolButton>("StartTestButton"), Qt::LeftButton);
            break;
        case 7:
            QTest::mouseClick(Find<QToolButton>("StopTestButton"), Qt::LeftButton);
            break;
        case 8:
            QTest::qWait(random.bounded(3));
            break;
        default:
            ClickBitBox(random.bounded(6));
            break;
        }
    }

    // Returns what is wrong, or nothing.
    QString Mismatch()
    {
        if (CurrentBank < 0 || CurrentBank >= BankCount || CurrentCell < 0 || CurrentCell >= CellCount
            || TestStep < 0 || TestStep >= CellCount)
            return "position out of range";
        if (EpromImage != expectedImage)
            return "the image changed other than by a bit box";
        const bool editing = !TestRunning;
        const auto *timer = Find<QTimer>("LightTimer");
        if (timer->isActive() != TestRunning)
            return "timer does not follow the mode";
        if (TestRunning && timer->remainingTime() > TestPeriod(Find<QScrollBar>("TempoSlider")->value()))
            return "the next step is further away than one period of the tempo";
        if (Find<QToolButton>("StartTestButton")->isEnabled() != editing
            || Find<QToolButton>("StopTestButton")->isEnabled() == editing)
            return "Start and Stop do not follow the mode";
        if (Find<QPushButton>("UpButton")->isEnabled() != (editing && CurrentCell < CellCount - 1)
            || Find<QPushButton>("DownButton")->isEnabled() != (editing && CurrentCell > 0))
            return "+ and - are enabled wrongly";
        const Pattern shown = editing ? CurrentPattern() : DisplayPattern;
        if (editing) {
            if (Find<QScrollBar>("BankSlider")->value() != CurrentBank
                || Find<QLabel>("BankLabel")->text() != QString("Speicherbank %1").arg(CurrentBank))
                return "bank controls do not show the bank";
            const bool fieldShowsCell
                = Find<QLineEdit>("AddressEdit")->text() == QString::number(CurrentCell);
            if (!fieldShowsCell && !fieldTyped)
                return "cell field does not show the cell";
            fieldTyped = fieldTyped && !fieldShowsCell;
            for (int bit = 0; bit < PatternBitCount; ++bit)
                if (BitBoxes()[bit]->isChecked() != bool(shown & (1u << bit)))
                    return QString("bit box D%1 does not show its bit").arg(bit);
            painted = shown;
        }
        QString leds;
        for (int bit = 0; bit < LampCount; ++bit)
            leds += painted & (1u << bit) ? u'*' : u'.';
        if (LedRow() != leds)
            return "LED row shows " + LedRow() + " instead of " + leds;
        return {};
    }

private slots:
    void init() { window = OpenWindow(); }
    void cleanup() { delete window; }

    void randomActionsKeepControlsTrue()
    {
        const quint32 seed = qEnvironmentVariableIsSet("LICHTORGEL_SEED")
            ? qEnvironmentVariable("LICHTORGEL_SEED").toUInt()
            : QRandomGenerator::system()->generate();
        const int actions = qEnvironmentVariableIntValue("LICHTORGEL_ACTIONS");
        const int count = actions > 0 ? actions : 20000;
        qInfo("seed %u (replay with LICHTORGEL_SEED=%u), %d actions", seed, seed, count);
        random.seed(seed);
        expectedImage = EpromImage;
        connect(Find<QTimer>("LightTimer"), &QTimer::timeout, this, [this] { painted = DisplayPattern; });
        for (int step = 0; step < count; ++step) {
            DoRandomAction();
            const QString wrong = Mismatch();
            if (!wrong.isEmpty())
                QFAIL(qPrintable(QString("after action %1 with seed %2: %3").arg(step).arg(seed).arg(wrong)));
        }
    }
};

QTEST_MAIN(TestRandomUse)
#include "tst_randomuse.moc"
