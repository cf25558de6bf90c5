// Start-up and idle memory of the program next to a minimal Qt window program (bench/MinimalWindow.cpp)
// on the offscreen platform: the time from starting the process to the end of its main window's first
// paint, and the resident memory once it has settled after that. The two programs take turns, after
// one unmeasured start each; medians are printed with the spread.
//
// The program starts with settings present (a Voltaris.ini beside a copy of it) and no sub board.
//
// Usage: bench_startup [runs [voltaris-path [minimal-path]]]   (default 11 runs each)

#include "settings/IniSetting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// VmRSS of a process in KiB; -1 when it cannot be read.
long RssKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

struct StartSample {
    double firstPaintMs = -1;
    long rssKb = -1;
};

// Starts `program`, waits for its first paint, lets its memory settle (unchanged for half a second,
// at most five seconds), then ends it.
std::optional<StartSample> RunOnce(const QString& program) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VOLTARIS_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setWorkingDirectory(QFileInfo(program).absolutePath());

    const long long started = MonotonicNs();
    p.start(program, {});
    StartSample sample;
    QByteArray out;
    const long long deadline = started + 30LL * 1000000000LL;
    while (sample.firstPaintMs < 0 && MonotonicNs() < deadline) {
        if (!p.waitForReadyRead(1000) && p.state() == QProcess::NotRunning) {
            break;
        }
        out += p.readAllStandardOutput();
        const qsizetype at = out.indexOf("first-paint ");
        const qsizetype end = at < 0 ? -1 : out.indexOf('\n', at);
        if (end > at) {
            const long long painted = out.mid(at + 12, end - at - 12).trimmed().toLongLong();
            sample.firstPaintMs = static_cast<double>(painted - started) / 1e6;
        }
    }
    if (sample.firstPaintMs >= 0) {
        long last = RssKb(p.processId());
        int steady = 0;
        for (int i = 0; i < 50 && steady < 5; ++i) {
            QThread::msleep(100);
            const long now = RssKb(p.processId());
            steady = now == last ? steady + 1 : 0;
            last = now;
        }
        sample.rssKb = last;
    }
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    if (sample.firstPaintMs < 0) {
        std::fprintf(stderr, "%s: no first paint reported: %s\n", qPrintable(program),
                     p.readAllStandardError().left(2000).constData());
        return std::nullopt;
    }
    return sample;
}

struct Spread {
    double median = -1, min = -1, max = -1;
};

Spread SpreadOf(std::vector<double> v) {
    Spread s;
    if (v.empty()) {
        return s;
    }
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    s.min = v.front();
    s.max = v.back();
    return s;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const QString program = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(VOLTARIS_PROGRAM);
    const QString minimal = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral(MINIMAL_PROGRAM);

    // The program keeps its settings beside itself when that folder is writable: a copy in a fresh
    // folder with a settings file of its own leaves the build tree's settings alone.
    QTemporaryDir dir;
    const QString copy = QDir(dir.path()).filePath(QStringLiteral("voltaris"));
    if (!QFile::copy(program, copy)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(program));
        return 1;
    }
    QFile::setPermissions(copy, QFile::permissions(program));
    CIniSetting settings;
    if (!settings.Save(QDir(dir.path()).filePath(QStringLiteral("Voltaris.ini")))) {
        std::fprintf(stderr, "cannot write the settings file\n");
        return 1;
    }

    // One unmeasured start each: libraries, fonts and the program itself in the page cache.
    if (!RunOnce(copy) || !RunOnce(minimal)) {
        return 1;
    }
    std::vector<double> paint[2], rss[2];
    for (int i = 0; i < runs; ++i) {
        for (int which = 0; which < 2; ++which) {
            if (const auto s = RunOnce(which == 0 ? copy : minimal)) {
                paint[which].push_back(s->firstPaintMs);
                rss[which].push_back(static_cast<double>(s->rssKb));
            }
        }
    }
    const Spread p0 = SpreadOf(paint[0]), p1 = SpreadOf(paint[1]);
    const Spread r0 = SpreadOf(rss[0]), r1 = SpreadOf(rss[1]);
    std::printf("Start-up on the offscreen platform, %d runs each (median, min - max)\n", runs);
    std::printf(
        "  start to first paint: voltaris %.1f ms (%.1f - %.1f), minimal window %.1f ms (%.1f - %.1f), "
        "ratio %.2f\n",
        p0.median, p0.min, p0.max, p1.median, p1.min, p1.max, p0.median / p1.median);
    std::printf(
        "  idle resident memory: voltaris %.0f KiB (%.0f - %.0f), minimal window %.0f KiB (%.0f - %.0f), "
        "ratio %.2f\n",
        r0.median, r0.min, r0.max, r1.median, r1.min, r1.max, r0.median / r1.median);
    std::printf("RESULT startup_ms %.3f\nRESULT startup_minimal_ms %.3f\n", p0.median, p1.median);
    std::printf("RESULT rss_kb %.0f\nRESULT rss_minimal_kb %.0f\n", r0.median, r1.median);
    return 0;
}
