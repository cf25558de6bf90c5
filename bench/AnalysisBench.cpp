// The analysis at a million records: the statistics of the whole log (what the window's statistics
// dialog computes for markers at both ends, with two graph curves), next to the same at 1,000
// records; `voltaris-cli plot` of a million-record log file against loading that file; and the
// gauge accuracy report of a million records of simulated bench cycles (made by `voltaris-cli
// simulate-log`) against loading them.
//
// Usage: bench_analysis [records]   (default 1000000)

#include "analysis/Accuracy.h"
#include "analysis/RangeStats.h"
#include "log/LogFileLoader.h"
#include "log/LogFileWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

// A discharge at 1 s: RSOC, voltage and temperature drifting, the current with a ripple, a Standby
// row now and then and one pause of an hour.
void FillDischarge(CLogRecords& log, int64_t count) {
    int64_t t = 0;
    for (int64_t i = 0; i < count; ++i) {
        LOGDATA& r = log.AppendZeroed();
        const int64_t day = t / 86400;
        r.ListRow = static_cast<int32_t>(i);
        r.Year = 2024;
        r.Month = static_cast<uint16_t>(1 + day / 28 % 12);
        r.Day = static_cast<uint16_t>(1 + day % 28);
        r.Hour = static_cast<uint16_t>(t / 3600 % 24);
        r.Minute = static_cast<uint16_t>(t / 60 % 60);
        r.Second = static_cast<uint16_t>(t % 60);
        r.Rsoc = i % 997 == 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(100 - i * 100 / count);
        r.Temp = 25.0 + std::sin(static_cast<double>(i) / 5000) * 3;
        r.Volt = static_cast<uint16_t>(4200 - i * 1200 / count);
        r.Ite = static_cast<int32_t>(1000 - i * 1000 / count);
        r.Acurrent = static_cast<int16_t>(-5000 + i % 17 * 10);
        r.Item[kItemAcurrent] = static_cast<uint32_t>(static_cast<int32_t>(r.Acurrent));
        t += i == count / 2 ? 3600 : 1;
    }
}

// CPU time of this thread: on a busy shared machine it is steadier than wall time, which also counts
// the time the thread waited for a core. Waiting for memory is counted in both.
double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct StatsTime {
    double wallMs;
    double cpuMs;
};

// Medians over `runs` of the statistics of the whole log, with graph 1 on RSOC and graph 2 on ITE.
StatsTime MedianStatsTime(const CLogRecords& log, int runs, double* sink) {
    StatsOptions o;
    o.curveItems = {0, 3};
    std::vector<double> wall, cpu;
    for (int k = 0; k < runs; ++k) {
        QElapsedTimer t;
        t.start();
        const double cpu0 = CpuMs();
        const RangeStats s = ComputeRangeStats(log, WholeLog(log.size()), o);
        cpu.push_back(CpuMs() - cpu0);
        wall.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        *sink += s.chargeMah + s.rsoc.mean + s.curves[1].mean;
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Seconds {
    double wall = -1;
    double cpu = -1; // user + system
};

double ProcessCpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Loading the file into the records, as the plot command (and the window, without its list) does.
Seconds LoadSeconds(const QString& path, CLogRecords& records) {
    QElapsedTimer t;
    t.start();
    const double cpu0 = ProcessCpuSeconds(RUSAGE_SELF);
    CLogFileLoader loader;
    if (!loader.Open(path).ok) {
        return {};
    }
    loader.Load(records, 0, true);
    return {static_cast<double>(t.nsecsElapsed()) / 1e9, ProcessCpuSeconds(RUSAGE_SELF) - cpu0};
}

Seconds LoadSeconds(const QString& path) {
    CLogRecords records;
    return LoadSeconds(path, records);
}

// A whole voltaris-cli command, as a process: start-up, its work and the exit.
Seconds CliSeconds(const QStringList& args) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    const double cpu0 = ProcessCpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral(VOLTARIS_CLI), args);
    if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        std::printf("voltaris-cli %s failed: %s\n", qPrintable(args.join(QLatin1Char(' '))),
                    p.readAllStandardError().constData());
        return {};
    }
    return {static_cast<double>(t.nsecsElapsed()) / 1e9, ProcessCpuSeconds(RUSAGE_CHILDREN) - cpu0};
}

} // namespace

int main(int argc, char** argv) {
    // Every load takes fresh pages from the system, as the plot command's own process does: without a
    // fixed threshold the allocator would keep the first load's freed memory and hand it to the next
    // load already faulted in, which no fresh process gets.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    QCoreApplication app(argc, argv);
    const int64_t count = argc > 1 ? std::atoll(argv[1]) : 1000000;
    CLogRecords big;
    FillDischarge(big, count);
    CLogRecords small;
    FillDischarge(small, 1000);

    double sink = 0;
    const StatsTime bigTime = MedianStatsTime(big, 11, &sink);
    const StatsTime smallTime = MedianStatsTime(small, 101, &sink);
    std::printf("statistics of %lld records (RSOC, Temp, Volt, current, charge, energy, 2 curves): %.2f ms CPU, "
                "%.2f ms wall\n",
                static_cast<long long>(count), bigTime.cpuMs, bigTime.wallMs);
    std::printf("statistics of 1000 records: %.4f ms CPU   (checksum %g)\n", smallTime.cpuMs, sink);
    std::printf("RESULT stats_1m_ms %.4f\n", bigTime.cpuMs);
    std::printf("RESULT stats_1m_wall_ms %.4f\n", bigTime.wallMs);
    std::printf("RESULT stats_1k_ms %.6f\n", smallTime.cpuMs);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("million.txt"));
    CIniSetting settings;
    if (!WriteLogFile(path, big, MakeLogFileHeader(settings, false, QStringLiteral("QX81A"), QStringLiteral("Version 1")))
             .ok) {
        std::printf("could not write %s\n", qPrintable(path));
        return 1;
    }
    // The big log is not needed any more; the runs below should not share the memory with it.
    big.clear();
    const QString settingsFile = dir.filePath(QStringLiteral("x.ini"));
    const QStringList plotArgs = {QStringLiteral("--settings"), settingsFile, QStringLiteral("plot"), path,
                                  QStringLiteral("--out"), dir.filePath(QStringLiteral("million.png"))};
    const QStringList statsArgs = {QStringLiteral("--settings"), settingsFile, QStringLiteral("stats"), path};
    std::vector<double> loadWall, loadCpu, plotWall, plotCpu, statsWall;
    for (int k = 0; k < 5; ++k) {
        const Seconds load = LoadSeconds(path);
        const Seconds plot = CliSeconds(plotArgs);
        const Seconds stats = CliSeconds(statsArgs);
        loadWall.push_back(load.wall);
        loadCpu.push_back(load.cpu);
        plotWall.push_back(plot.wall);
        plotCpu.push_back(plot.cpu);
        statsWall.push_back(stats.wall);
    }
    const double lw = Median(loadWall), lc = Median(loadCpu), pw = Median(plotWall), pc = Median(plotCpu);
    const double sw = Median(statsWall);
    std::printf("load of the %lld-record file: %.3f s wall, %.3f s CPU\n", static_cast<long long>(count), lw, lc);
    std::printf("voltaris-cli plot of it (process, PNG 1000 x 400): %.3f s wall (%.2fx), %.3f s CPU (%.2fx)\n", pw,
                pw / lw, pc, pc / lc);
    std::printf("voltaris-cli stats of it (process: start-up, the same load, statistics): %.3f s wall\n", sw);
    std::printf("RESULT load_1m_s %.4f\n", lw);
    std::printf("RESULT plot_1m_s %.4f\n", pw);
    std::printf("RESULT load_1m_cpu_s %.4f\n", lc);
    std::printf("RESULT plot_1m_cpu_s %.4f\n", pc);
    std::printf("RESULT stats_process_1m_s %.4f\n", sw);

    // The accuracy report: bench cycles of the simulated cell at a 1 s period (some 57 discharge runs
    // from full to the terminate voltage), loaded, then analysed in this process as the window's
    // dialog and the accuracy command do.
    const QString simulated = dir.filePath(QStringLiteral("simulated.txt"));
    if (CliSeconds({QStringLiteral("--settings"), settingsFile, QStringLiteral("simulate-log"), QStringLiteral("--out"),
                    simulated, QStringLiteral("--period"), QStringLiteral("1"), QStringLiteral("--count"),
                    QString::number(count), QStringLiteral("--start"), QStringLiteral("2024/01/01 00:00:00"),
                    QStringLiteral("--gauge-capacity"), QStringLiteral("-5")})
            .wall < 0) {
        return 1;
    }
    std::vector<double> simLoadWall, simLoadCpu, accWall, accCpu;
    size_t runs = 0;
    for (int k = 0; k < 5; ++k) {
        CLogRecords records;
        const Seconds load = LoadSeconds(simulated, records);
        QElapsedTimer t;
        t.start();
        const double cpu0 = ProcessCpuSeconds(RUSAGE_SELF);
        const AccuracyReport report = AnalyseAccuracy(records, AccuracyOptions{});
        accCpu.push_back(ProcessCpuSeconds(RUSAGE_SELF) - cpu0);
        accWall.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);
        simLoadWall.push_back(load.wall);
        simLoadCpu.push_back(load.cpu);
        runs = report.AnalysedRuns();
    }
    const double alw = Median(simLoadWall), alc = Median(simLoadCpu), aw = Median(accWall), ac = Median(accCpu);
    std::printf("load of the %lld-record simulated log: %.3f s wall, %.3f s CPU\n", static_cast<long long>(count), alw,
                alc);
    std::printf("accuracy report of it (%zu runs analysed): %.3f s wall (%.2fx), %.3f s CPU (%.2fx)\n", runs, aw,
                aw / alw, ac, ac / alc);
    std::printf("RESULT load_sim_1m_s %.4f\n", alw);
    std::printf("RESULT load_sim_1m_cpu_s %.4f\n", alc);
    std::printf("RESULT accuracy_1m_s %.4f\n", aw);
    std::printf("RESULT accuracy_1m_cpu_s %.4f\n", ac);
    return 0;
}
