// The instructions of one step of a tempo-1 run, counted by callgrind between two marks
// (run under valgrind --tool=callgrind --collect-atstart=no; bench/run-all does): with
// "editor" the editor's own run, with "floor" the least a Qt window does for the same
// step, a bare window of the editor's size that shows the editor's two LED drawings five
// times and repaints that row every 20 ms. The marks switch counting on after the warm-up
// steps and off after the counted ones, so start-up and ending count for neither.

#include "Application.h"
#include "Drawings.h"
#include "Main.h"
#include "ProgramMemory.h"
#include "TestRun.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <cstdio>
#include <valgrind/callgrind.h>

namespace {

constexpr int WarmUpSteps = 50;
constexpr int CountedSteps = 500;

// Counting on after the warm-up, off after the counted steps; then the program ends.
void StepTaken()
{
    static int steps = 0;
    ++steps;
    if (steps == WarmUpSteps || steps == WarmUpSteps + CountedSteps)
        CALLGRIND_TOGGLE_COLLECT;
    if (steps == WarmUpSteps + CountedSteps)
        QCoreApplication::quit();
}

// The floor's LED row: opaque, the two drawings at the editor's places, lit in turn.
class TFloorRow : public QWidget
{
public:
    explicit TFloorRow(QWidget *parent)
        : QWidget(parent)
        , pictures {QPixmap(Drawing(u"led-lit", 0)), QPixmap(Drawing(u"led-unlit", 0))}
    {
        setAutoFillBackground(true);
        setGeometry(40, 34, 156, 16);
    }
    int step = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (int led = 0; led < LampCount; ++led)
            painter.drawPixmap(QRect(led * 35, 0, 16, 16), pictures[(step + led) % 2]);
    }

private:
    std::array<QPixmap, 2> pictures;
};

int RunFloor(QApplication &application)
{
    QWidget window;
    window.resize(280, 363);
    auto *row = new TFloorRow(&window);
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [row] {
        ++row->step;
        row->repaint();
        StepTaken();
    });
    window.show();
    timer.start(TestPeriod(MinTempo));
    return application.exec();
}

int RunEditor(QApplication &application)
{
    PrepareApplication(application);
    TBlinkomat window;
    for (int cell = 0; cell < CellCount; ++cell)
        PatternAt(0, cell) = static_cast<Pattern>(cell & 0x1F); // a bank without jump-back
    window.findChild<QScrollBar *>("TempoSlider")->setValue(MinTempo);
    // Connected after the window's own handler, so each mark follows the step's repaint.
    QObject::connect(window.findChild<QTimer *>("LightTimer"), &QTimer::timeout, &StepTaken);
    window.show();
    window.findChild<QToolButton *>("StartTestButton")->click();
    return application.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2 || (arguments[1] != u"editor" && arguments[1] != u"floor")) {
        std::fprintf(stderr, "usage: bench_steps editor|floor\n");
        return 2;
    }
    return arguments[1] == u"floor" ? RunFloor(application) : RunEditor(application);
}
