// Start-up time and memory of the editor beside a minimal Qt window, run alternately.

#include "Stats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

namespace {

struct Start
{
    double milliseconds = 0;
    double residentMiB = 0;
};

Start Launch(const QString &program, const QStringList &arguments = {})
{
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    QByteArray output;
    while (!output.contains('\n') && process.waitForReadyRead(10000))
        output += process.readAllStandardOutput();
    const double elapsed = clock.nsecsElapsed() / 1e6;
    process.waitForFinished(10000);
    const QList<QByteArray> words = output.trimmed().split(' ');
    if (words.size() != 2 || words[0] != "painted") {
        std::fprintf(stderr, "%s did not report its first frame\n", qPrintable(program));
        std::exit(1);
    }
    return {elapsed, words[1].toDouble() / 1024};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath();
    const QString editor = folder + "/bench_startup_editor";
    const QString minimal = folder + "/bench_startup_minimal";
    constexpr int runs = 31;
    const QList<std::pair<const char *, std::pair<QString, QStringList>>> programs {
        {"editor", {editor, {}}},
        {"minimal Qt window, empty", {minimal, {}}},
        {"minimal Qt window, one label", {minimal, {"--label"}}},
        {"minimal Qt window, menu bar", {minimal, {"--menu"}}},
    };
    QList<QList<double>> times(programs.size()), memory(programs.size());
    for (const auto &program : programs)
        Launch(program.second.first, program.second.second); // warms the file cache
    for (int i = 0; i < runs; ++i)
        for (int p = 0; p < programs.size(); ++p) {
            const Start start = Launch(programs[p].second.first, programs[p].second.second);
            times[p] << start.milliseconds;
            memory[p] << start.residentMiB;
        }
    std::printf("Start-up to the first painted frame, %d runs each, alternating, platform %s %s\n", runs,
        qEnvironmentVariable("QT_QPA_PLATFORM", "default").toUtf8().constData(), MachineNote());
    std::printf("| program | median ms | p90 ms | resident MiB | editor / this: time | memory |\n"
                "|---|---|---|---|---|---|\n");
    for (int p = 0; p < programs.size(); ++p)
        std::printf("| %s | %.1f | %.1f | %.1f | %.2f | %.2f (%+.1f MiB) |\n", programs[p].first,
            Median(times[p]), Percentile(times[p], 0.9), Median(memory[p]),
            Median(times[0]) / Median(times[p]), Median(memory[0]) / Median(memory[p]),
            Median(memory[0]) - Median(memory[p]));
    return 0;
}
