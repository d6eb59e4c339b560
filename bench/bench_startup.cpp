// Start-up time and memory of the editor beside its window without logic and a minimal Qt
// window, run alternately. On an X server, also the time until the window is visible
// there, seen from outside.

#include "Stats.h"
#include "WindowShown.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

struct Start
{
    double paintedMs = -1;
    double shownMs = -1;
    double residentMiB = 0;
};

void Fail(const QString &program, const char *what)
{
    std::fprintf(stderr, "%s %s\n", qPrintable(program), what);
    std::exit(1);
}

// Until the program has reported its first frame and, where watched, the X server has
// mapped its window.
Start Launch(const QString &program, const QStringList &arguments, TWindowShown *watch)
{
    Start start;
    QProcess process;
    QEventLoop loop;
    QByteArray output;
    QElapsedTimer clock;
    const auto quitWhenDone = [&] {
        if (start.paintedMs >= 0 && (!watch || start.shownMs >= 0))
            loop.quit();
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
        output += process.readAllStandardOutput();
        if (start.paintedMs < 0 && output.contains('\n'))
            start.paintedMs = clock.nsecsElapsed() / 1e6;
        quitWhenDone();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(10000);
    if (watch)
        watch->Await(clock, [&](double milliseconds) {
            start.shownMs = milliseconds;
            quitWhenDone();
        });
    clock.start();
    process.start(program, arguments);
    loop.exec();
    process.waitForFinished(10000);
    const QList<QByteArray> words = output.trimmed().split(' ');
    if (words.size() != 2 || words[0] != "painted")
        Fail(program, "did not report its first frame");
    if (watch && start.shownMs < 0)
        Fail(program, "showed no window on the X server");
    start.residentMiB = words[1].toDouble() / 1024;
    return start;
}

void PrintTable(
    const QList<const char *> &names, const QList<QList<double>> &times, const QList<QList<double>> *memory)
{
    std::printf("| program | median ms | p10 ms | p90 ms |%s editor / this: time |%s\n"
                "|---|---|---|---|---|%s\n",
        memory ? " resident MiB |" : "", memory ? " memory |" : "", memory ? "---|---|" : "");
    for (int p = 0; p < names.size(); ++p) {
        std::printf("| %s | %.1f | %.1f | %.1f |", names[p], Median(times[p]), Percentile(times[p], 0.1),
            Percentile(times[p], 0.9));
        if (memory)
            std::printf(" %.1f |", Median((*memory)[p]));
        std::printf(" %.2f |", Median(times[0]) / Median(times[p]));
        if (memory)
            std::printf(" %.2f (%+.1f MiB) |", Median((*memory)[0]) / Median((*memory)[p]),
                Median((*memory)[0]) - Median((*memory)[p]));
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath();
    const QString editor = folder + "/bench_startup_editor";
    const QString copy = folder + "/bench_startup_copy";
    const QString minimal = folder + "/bench_startup_minimal";
    constexpr int runs = 31;
    const QList<const char *> names {"editor", "the editor's window without logic",
        "minimal Qt window, empty", "minimal Qt window, one label", "minimal Qt window, menu bar"};
    const QList<std::pair<QString, QStringList>> programs {
        {editor, {}}, {copy, {}}, {minimal, {}}, {minimal, {"--label"}}, {minimal, {"--menu"}}};
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM", "default");
    std::optional<TWindowShown> watch;
    if (platform == u"xcb")
        watch.emplace();
    TWindowShown *const watching = watch ? &*watch : nullptr;
    QList<QList<double>> painted(programs.size()), shown(programs.size()), memory(programs.size());
    for (const auto &program : programs)
        Launch(program.first, program.second, watching); // warms the file cache
    for (int i = 0; i < runs; ++i)
        for (int p = 0; p < programs.size(); ++p) {
            const Start start = Launch(programs[p].first, programs[p].second, watching);
            painted[p] << start.paintedMs;
            shown[p] << start.shownMs;
            memory[p] << start.residentMiB;
        }
    std::printf("Start-up to the first painted frame, %d runs each, alternating, platform %s %s\n", runs,
        platform.toUtf8().constData(), MachineNote());
    PrintTable(names, painted, &memory);
    if (watching) {
        std::printf("\nThe same starts, to the window mapped on the X server, as another client sees it:\n");
        PrintTable(names, shown, nullptr);
    }
    return 0;
}
