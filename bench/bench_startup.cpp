// Times start-up to the first shown main window, and reads the peak resident memory at that
// moment, for the editor and for a bare Qt window of the same size with one menu, in alternate
// runs of the same session, and gives each figure's median and spread and the ratio of medians.
//
// Usage: bench_startup EDITOR_PROBE BARE_PROBE [RUNS]

#include "stats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cstdio>

namespace {

struct Run
{
    double milliseconds;
    double residentKiB;
};

bool runOnce(const QString &program, Run &run)
{
    QProcess probe;
    probe.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    probe.start(program, {});
    if (!probe.waitForReadyRead(30000))
        return false;
    run.milliseconds = double(timer.nsecsElapsed()) / 1e6;
    run.residentKiB = probe.readLine().trimmed().toDouble();
    return probe.waitForFinished(30000) && probe.exitCode() == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_startup EDITOR_PROBE BARE_PROBE [RUNS]\n");
        return 2;
    }
    const QString programs[] = {QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])};
    const int runs = argc > 3 ? std::atoi(argv[3]) : 30;

    QList<double> time[2];
    QList<double> memory[2];
    Run warmUp{};
    for (const QString &program : programs) // fill the file cache before anything is timed
        runOnce(program, warmUp);
    for (int i = 0; i < runs; ++i) {
        // Alternate which goes first, and let the machine settle after each exit, so that
        // neither program pays for the other's teardown.
        for (int which : {i % 2, 1 - i % 2}) {
            QThread::msleep(100);
            Run run{};
            if (!runOnce(programs[which], run)) {
                std::fprintf(stderr, "bench_startup: %s failed\n", qPrintable(programs[which]));
                return 1;
            }
            time[which] << run.milliseconds;
            memory[which] << run.residentKiB / 1024.0;
        }
    }

    const Summary t[2] = {summarize(time[0]), summarize(time[1])};
    const Summary m[2] = {summarize(memory[0]), summarize(memory[1])};
    const double timeRatio = t[0].median / t[1].median;
    const double memoryRatio = m[0].median / m[1].median;
    std::printf("start-up to first shown window, %d runs each\n", runs);
    std::printf("  editor:      %s\n", qPrintable(describe(t[0], "ms")));
    std::printf("  bare window: %s\n", qPrintable(describe(t[1], "ms")));
    std::printf(
        "  ratio %.3f (goal at most 1.10: %s)\n", timeRatio, timeRatio <= 1.10 ? "met" : "missed");
    std::printf("peak resident memory after start-up\n");
    std::printf("  editor:      %s\n", qPrintable(describe(m[0], "MiB", 2)));
    std::printf("  bare window: %s\n", qPrintable(describe(m[1], "MiB", 2)));
    std::printf("  ratio %.3f (goal at most 1.15: %s)\n",
                memoryRatio,
                memoryRatio <= 1.15 ? "met" : "missed");
    return 0;
}
