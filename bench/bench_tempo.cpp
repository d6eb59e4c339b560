// How closely the test run keeps the organ's time, and what a run costs.

#include "Application.h"
#include "Main.h"
#include "ProgramMemory.h"
#include "Stats.h"
#include "TestRun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct RunFigures
{
    int tempo = 0;
    int steps = 0;
    double meanPeriod = 0;
    double medianDeviation = 0;
    double p99Deviation = 0;
    double largestDeviation = 0;
    double drift = 0;
    double medianOffset = 0;
    int stepsOffBy2Ms = 0;
    double cpuPercent = 0;
};

// Plays steps ticks with the real timer and records when each one has repainted.
RunFigures Play(TBlinkomat &window, int tempo, int steps)
{
    auto *timer = window.findChild<QTimer *>("LightTimer");
    window.findChild<QScrollBar *>("TempoSlider")->setValue(tempo);
    QList<double> stamps; // milliseconds since Start
    QElapsedTimer clock;
    QEventLoop loop;
    // Connected after the window's own handler, so each stamp follows the step's repaint.
    const auto connection = QObject::connect(timer, &QTimer::timeout, [&] {
        stamps << clock.nsecsElapsed() / 1e6;
        if (stamps.size() == steps)
            loop.quit();
    });
    const double cpuBefore = CpuSeconds();
    window.findChild<QToolButton *>("StartTestButton")->click();
    clock.start(); // the timer has just been started by the click
    loop.exec();
    const double wall = clock.nsecsElapsed() / 1e9;
    const double cpu = CpuSeconds() - cpuBefore;
    window.findChild<QToolButton *>("StopTestButton")->click();
    QObject::disconnect(connection);

    const double period = TestPeriod(tempo);
    QList<double> deviations, offsets;
    for (int n = 0; n < steps; ++n) {
        const double previous = n == 0 ? 0 : stamps[n - 1];
        deviations << (stamps[n] - previous) - period;
        offsets << stamps[n] - (n + 1) * period;
    }
    const QList<double> sizes = Magnitudes(deviations);
    return {tempo, steps, stamps.last() / steps, Median(sizes), Percentile(sizes, 0.99),
        LargestMagnitude(deviations), LargestMagnitude(offsets), Median(offsets),
        int(std::count_if(offsets.begin(), offsets.end(), [](double o) { return std::abs(o) > 2.0; })),
        100 * cpu / wall};
}

// One tick's work without the clock: the window's own tick handler, step and synchronous repaint.
QList<double> TickCosts(TBlinkomat &window, int ticks)
{
    auto *timer = window.findChild<QTimer *>("LightTimer");
    window.findChild<QToolButton *>("StartTestButton")->click();
    QList<double> costs;
    QElapsedTimer clock;
    // The loop returns to no event loop, so these hand-sent ticks are the only ones.
    for (int i = 0; i < ticks; ++i) {
        QTimerEvent tick(timer->timerId());
        clock.start();
        QCoreApplication::sendEvent(timer, &tick);
        costs << clock.nsecsElapsed() / 1e6;
    }
    window.findChild<QToolButton *>("StopTestButton")->click();
    return costs;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    PrepareApplication(application);
    TBlinkomat window;
    window.show();
    QEventLoop settle;
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();
    for (int cell = 0; cell < CellCount; ++cell)
        PatternAt(0, cell) = static_cast<Pattern>(cell & 0x1F); // a bank without jump-back

    std::printf("Tempo fidelity, real window (%s), real LightTimer %s\n",
        qPrintable(QGuiApplication::platformName()), MachineNote());
    std::printf(
        "| tempo | steps | nominal ms | mean ms | error %% | median dev ms | p99 dev ms | largest dev ms "
        "| drift ms | median offset ms | steps off by > 2 ms | CPU %% of a core |\n"
        "|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const auto &[tempo, steps] : {std::pair {1, 1000}, std::pair {10, 200}, std::pair {50, 20}}) {
        const RunFigures f = Play(window, tempo, steps);
        const double nominal = TestPeriod(tempo);
        std::printf("| %d | %d | %.0f | %.3f | %+.3f | %.3f | %.3f | %.3f | %.3f | %+.3f | %d | %.2f |\n",
            f.tempo, f.steps, nominal, f.meanPeriod, 100 * (f.meanPeriod - nominal) / nominal,
            f.medianDeviation, f.p99Deviation, f.largestDeviation, f.drift, f.medianOffset, f.stepsOffBy2Ms,
            f.cpuPercent);
        std::fflush(stdout);
    }

    const QList<double> costs = TickCosts(window, 2000);
    std::printf("\nOne tick (LightTimerTimer: step and synchronous repaint), 2000 ticks\n");
    std::printf("| median ms | p99 ms | largest ms |\n|---|---|---|\n| %.3f | %.3f | %.3f |\n", Median(costs),
        Percentile(costs, 0.99), LargestMagnitude(costs));
    return 0;
}
