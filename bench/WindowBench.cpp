// The main window on the offscreen platform with the simulated sub board:
//
// 1. Receive path. The board floods 1000 measurement blocks per second while the period is 1 s; the
//    real receive thread must let exactly one block per second through to the window, and its CPU
//    time over the run is printed as a share of the wall time.
// 2. One sample at 1,000 and at 1,000,000 records: AppendSample (record, list row, panel, graph) and
//    the repaint of the list and the graph that follows, until both have painted. The cost must not
//    grow with the log.
// 3. "Start measure" with 1,000,000 records loaded: the longest the window thread is kept from its
//    events while the recovery journal takes in the log, against writing the log into the journal on
//    the window thread record by record.
//
// Usage: bench_window [receive|append|append-at <records>|journal]   (default: all three; append-at
// runs one size)

#include "app/VoltarisDlg.h"
#include "graph/ui/GraphView.h"
#include "log/LogFileWriter.h"
#include "log/LogListModel.h"
#include "log/ui/LogListView.h"
#include "sim/SimSubBoard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds(clockid_t clock) {
    timespec ts{};
    if (clock_gettime(clock, &ts) != 0) {
        return -1;
    }
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The thread of this process with the given name, or 0.
pid_t ThreadNamed(const char* name) {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& entry : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(entry + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name) {
            return static_cast<pid_t>(entry.toInt());
        }
    }
    return 0;
}

// User + system time of a thread of this process from /proc, in seconds (clock-tick resolution).
double ProcThreadCpuSeconds(pid_t tid) {
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray text = stat.readAll();
    // Fields after the parenthesised name: state is field 3, utime 14, stime 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) {
        return -1;
    }
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks;
}

// The CPU-time clock of another thread of this process: what pthread_getcpuclockid gives, formed from
// the thread ID the way the kernel defines it (per-thread, scheduler clock).
clockid_t ThreadCpuClock(pid_t tid) {
    return static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 6u);
}

double Median(std::vector<double> v) {
    if (v.empty()) {
        return -1;
    }
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

class CBenchPrompts final : public IPrompts {
public:
    PromptAnswer Message(const QString& text, const QString&, PromptIcon, PromptButtons buttons) override {
        messages << text;
        return buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
    }
    std::optional<QString> OpenFileName(const FileDialogSpec&) override { return openPath; }
    std::optional<QString> SaveFileName(const FileDialogSpec&) override { return std::nullopt; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    QString openPath;
    QStringList messages;
};

// Processes events until `done` holds; false after `ms` milliseconds.
template <class Done> bool WaitFor(Done done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

void RunEventLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// A shown main window on the simulated board, with a settings file of its own (period 1 s).
struct CBenchWindow {
    CBenchWindow(const QString& folder, const SimOptions& sim) : board(sim) {
        const QString settingsPath = QDir(folder).filePath(QStringLiteral("Voltaris.ini"));
        CIniSetting settings;
        settings.ReceiveInterval = 1;
        settings.Save(settingsPath);
        VoltarisDlgOptions options;
        options.transport = &board;
        options.deviceEvents = &board;
        options.prompts = &prompts;
        options.settingsPath = settingsPath;
        options.journalPath = QDir(folder).filePath(QStringLiteral("Recovery.log"));
        dlg = std::make_unique<CVoltarisDlg>(options);
        dlg->show();
    }
    ~CBenchWindow() { dlg.reset(); }

    bool WaitForDetection() {
        return WaitFor([this] { return !dlg->StatusText(4).isEmpty(); }, 10000);
    }

    CSimSubBoard board;
    CBenchPrompts prompts;
    std::unique_ptr<CVoltarisDlg> dlg;
};

int ReceivePath(const QString& folder) {
    constexpr int kRunMs = 10500; // the block at the start and one after each of the next ten seconds
    constexpr int kExpected = 11;
    SimOptions sim;
    sim.MeasureIntervalMs = CSimSubBoard::kFloodIntervalMs;
    CBenchWindow w(folder, sim);
    if (!w.WaitForDetection()) {
        std::printf("receive path: no IC detected\n");
        return 1;
    }
    const pid_t tid = ThreadNamed("ReceiveThread");
    if (tid == 0) {
        std::printf("receive path: no receive thread found\n");
        return 1;
    }
    const clockid_t receiveClock = ThreadCpuClock(tid);

    std::vector<Clock::time_point> arrivals;
    QObject::connect(w.dlg.get(), &CVoltarisDlg::recordAppended, w.dlg.get(),
                     [&arrivals] { arrivals.push_back(Clock::now()); });
    const int sent0 = w.board.MeasurementBlocksSent();
    const double cpu0 = CpuSeconds(receiveClock);
    const double proc0 = ProcThreadCpuSeconds(tid);
    const Clock::time_point start = Clock::now();
    w.dlg->Button(1000)->click();
    RunEventLoopFor(kRunMs);
    const double cpu1 = CpuSeconds(receiveClock);
    const double proc1 = ProcThreadCpuSeconds(tid);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const int sent = w.board.MeasurementBlocksSent() - sent0;
    w.dlg->Button(1001)->click();

    double minGap = 1e9, maxGap = 0;
    for (size_t i = 1; i < arrivals.size(); ++i) {
        const double gap = std::chrono::duration<double, std::milli>(arrivals[i] - arrivals[i - 1]).count();
        minGap = std::min(minGap, gap);
        maxGap = std::max(maxGap, gap);
    }
    const double cpuShare = 100.0 * (cpu1 - cpu0) / wall;
    std::printf("Receive path, period 1 s, the board sending a block every %u ms\n",
                CSimSubBoard::kFloodIntervalMs);
    std::printf(
        "  %.1f s: the board sent %d blocks (%.0f per second), %zu reached the window (%d expected)\n", wall,
        sent, sent / wall, arrivals.size(), kExpected);
    if (arrivals.size() > 1) {
        std::printf("  time between blocks in the window: %.1f to %.1f ms\n", minGap, maxGap);
    }
    std::printf(
        "  receive thread CPU time: %.1f ms, %.2f %% of the wall time (by /proc/self/task: %.0f ms)\n",
        (cpu1 - cpu0) * 1e3, cpuShare, (proc1 - proc0) * 1e3);
    std::printf("RESULT receive_blocks %zu\nRESULT receive_expected %d\nRESULT receive_sent %d\n",
                arrivals.size(), kExpected, sent);
    std::printf("RESULT receive_gap_min_ms %.3f\nRESULT receive_gap_max_ms %.3f\n",
                arrivals.size() > 1 ? minGap : -1, arrivals.size() > 1 ? maxGap : -1);
    std::printf("RESULT receive_cpu_percent %.4f\n", cpuShare);
    return 0;
}

LOGDATA SampleRecord(std::mt19937& rng, int i) {
    auto in = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    LOGDATA r{};
    r.Year = 2024;
    r.Month = static_cast<uint16_t>(1 + i / 2419200 % 12);
    r.Day = static_cast<uint16_t>(1 + i / 86400 % 28);
    r.Hour = static_cast<uint16_t>(i / 3600 % 24);
    r.Minute = static_cast<uint16_t>(i / 60 % 60);
    r.Second = static_cast<uint16_t>(i % 60);
    r.Rsoc = static_cast<uint32_t>(100 - i % 101);
    r.Temp = in(-200, 600) / 10.0;
    r.Volt = static_cast<uint16_t>(in(3000, 4200));
    r.Ite = in(0, 1000);
    r.Temp2 = in(-200, 600) / 10.0;
    r.Acurrent = static_cast<int16_t>(in(-3000, 3000));
    r.MaxCellVolt = in(3000, 4200);
    r.MinCellVolt = in(3000, 4200);
    r.MinDcurrent = static_cast<int16_t>(in(-3000, 0));
    return r;
}

class CPaintCounter final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
    int paints = 0;
};

struct AppendFigures {
    double wallUs = -1; // median per sample
    double cpuUs = -1;
    int listPaints = 0;
    int graphPaints = 0;
    int samples = 0;
};

CLogRecords SampleLog(int records) {
    CLogRecords log;
    std::mt19937 rng(7);
    for (int i = 0; i < records; ++i) {
        LOGDATA r = SampleRecord(rng, i);
        r.ListRow = i;
        log.push_back(r);
    }
    return log;
}

LogFileHeader SampleHeader() {
    CIniSetting settings;
    return MakeLogFileHeader(settings, false, QStringLiteral("QX81A"), QStringLiteral("Version 1.0.0.0"));
}

// The window, detected, with `records` records loaded from a log file written for it.
bool LoadSampleLog(CBenchWindow& w, const QString& folder, int records, const char* what) {
    const QString path = QDir(folder).filePath(QStringLiteral("log%1.txt").arg(records));
    if (!WriteLogFile(path, SampleLog(records), SampleHeader()).ok) {
        std::printf("cannot write %s\n", qPrintable(path));
        return false;
    }
    if (!w.WaitForDetection()) {
        std::printf("%s: no IC detected\n", what);
        return false;
    }
    w.prompts.openPath = path;
    w.dlg->OnLoadLogFile();
    QFile::remove(path);
    if (!WaitFor([&] { return !w.dlg->IsLoadingLog(); }, 60000) ||
        w.dlg->Records().size() != static_cast<size_t>(records)) {
        std::printf("%s: the log did not load (%zu records)\n", what, w.dlg->Records().size());
        return false;
    }
    WaitFor([] { return false; }, 300); // let the window settle after the load
    return true;
}

// A window holding `records` records loaded from a log file, then samples appended one at a time.
bool AppendAt(const QString& folder, int records, AppendFigures& out) {
    constexpr int kWarmUp = 30;
    constexpr int kBlocks = 15;
    constexpr int kPerBlock = 20;

    CBenchWindow w(folder, SimOptions{});
    if (!LoadSampleLog(w, folder, records, "append")) {
        return false;
    }

    CPaintCounter listPaints, graphPaints;
    w.dlg->ListView()->viewport()->installEventFilter(&listPaints);
    w.dlg->GraphView()->installEventFilter(&graphPaints);

    std::mt19937 rng(11);
    int next = records;
    int missed = 0;
    // One sample: appended, then events until the list and the graph have both painted it.
    auto sample = [&] {
        const int list0 = listPaints.paints;
        const int graph0 = graphPaints.paints;
        w.dlg->AppendSample(SampleRecord(rng, next++));
        for (int i = 0; i < 50 && (listPaints.paints == list0 || graphPaints.paints == graph0); ++i) {
            QCoreApplication::processEvents();
        }
        missed += listPaints.paints == list0 || graphPaints.paints == graph0;
        QCoreApplication::processEvents(); // what the paints posted in turn (the list's follow scroll)
    };
    for (int i = 0; i < kWarmUp; ++i) {
        sample();
    }
    std::vector<double> wall, cpu;
    const int list0 = listPaints.paints, graph0 = graphPaints.paints;
    for (int b = 0; b < kBlocks; ++b) {
        QElapsedTimer t;
        t.start();
        const double c0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (int i = 0; i < kPerBlock; ++i) {
            sample();
        }
        cpu.push_back((CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - c0) * 1e6 / kPerBlock);
        wall.push_back(static_cast<double>(t.nsecsElapsed()) / 1e3 / kPerBlock);
    }
    out.wallUs = Median(wall);
    out.cpuUs = Median(cpu);
    out.listPaints = listPaints.paints - list0;
    out.graphPaints = graphPaints.paints - graph0;
    out.samples = kBlocks * kPerBlock;
    if (missed > 0) {
        std::printf("  (%d samples were not painted within 50 event rounds)\n", missed);
    }
    return true;
}

int AppendAndRedraw(const QString& folder) {
    AppendFigures small, large;
    if (!AppendAt(folder, 1000, small) || !AppendAt(folder, 1000000, large)) {
        return 1;
    }
    std::printf("One sample appended and painted (list row, panel, graph), median per sample\n");
    for (const auto& [records, f] : {std::pair{1000, small}, std::pair{1000000, large}}) {
        std::printf("  %7d records: %8.1f us wall, %8.1f us CPU (%d samples, %d list and %d graph paints)\n",
                    records, f.wallUs, f.cpuUs, f.samples, f.listPaints, f.graphPaints);
    }
    std::printf("  ratio 1,000,000 / 1,000 records: %.2f by wall, %.2f by CPU\n", large.wallUs / small.wallUs,
                large.cpuUs / small.cpuUs);
    std::printf("RESULT append_1k_us %.3f\nRESULT append_1m_us %.3f\n", small.wallUs, large.wallUs);
    std::printf("RESULT append_1k_cpu_us %.3f\nRESULT append_1m_cpu_us %.3f\n", small.cpuUs, large.cpuUs);
    return 0;
}

// The longest time between two ticks of a 1 ms timer on the window thread: how long the window was
// kept from its events.
class CHeartbeat {
public:
    CHeartbeat() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_maxGapNs = std::max(m_maxGapNs, now - m_lastNs);
            m_lastNs = now;
        });
        m_clock.start();
        m_timer.start();
    }
    double MaxGapMs() const { return static_cast<double>(m_maxGapNs) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_maxGapNs = 0;
};

int JournalAtStart(const QString& folder) {
    constexpr int kRecords = 1000000;
    CBenchWindow w(folder, SimOptions{});
    if (!LoadSampleLog(w, folder, kRecords, "journal")) {
        return 1;
    }
    const QString journal = QDir(folder).filePath(QStringLiteral("Recovery.log"));
    QElapsedTimer clock;
    double clickMs = 0;
    double stallMs = 0;
    double completeS = -1;
    {
        CHeartbeat heartbeat;
        WaitFor([] { return false; }, 100);
        clock.start();
        w.dlg->Button(1000)->click(); // Start measure
        clickMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        // The journal is complete when its size has stopped growing for a while.
        qint64 size = -1;
        QElapsedTimer still;
        still.start();
        while (clock.elapsed() < 120000 && still.elapsed() < 500) {
            RunEventLoopFor(20);
            const qint64 now = QFileInfo(journal).size();
            if (now != size) {
                size = now;
                still.restart();
                completeS = static_cast<double>(clock.nsecsElapsed()) / 1e9;
            }
        }
        stallMs = heartbeat.MaxGapMs();
    }
    w.dlg->Button(1001)->click();

    // The same log written into a journal on this thread, a record at a time: what a start cost before.
    double inlineS = -1;
    {
        const CLogRecords log = SampleLog(kRecords);
        CLogFileStream stream;
        QElapsedTimer t;
        t.start();
        if (stream.Open(QDir(folder).filePath(QStringLiteral("inline.log")), SampleHeader()).ok) {
            bool ok = true;
            for (size_t i = 0; ok && i < log.size(); ++i) {
                ok = stream.Append(log[i]).ok;
            }
            inlineS = ok ? static_cast<double>(t.nsecsElapsed()) / 1e9 : -1;
        }
        stream.Close();
    }

    std::printf("Start measure with %d records in the log\n", kRecords);
    std::printf("  the click itself: %.2f ms; longest the window thread was away from its events: %.2f ms\n",
                clickMs, stallMs);
    std::printf("  the journal held the whole log %.2f s after the click (written in the background)\n",
                completeS);
    std::printf("  the same log written into a journal on the window thread, record by record: %.2f s\n", inlineS);
    std::printf("RESULT journal_start_stall_ms %.3f\nRESULT journal_start_click_ms %.3f\n", stallMs, clickMs);
    std::printf("RESULT journal_complete_s %.3f\nRESULT journal_inline_s %.3f\n", completeS, inlineS);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QTemporaryDir temp;
    const char* only = argc > 1 ? argv[1] : "";
    int rc = 0;
    if (std::strcmp(only, "append-at") == 0 && argc > 2) {
        AppendFigures f;
        if (!AppendAt(temp.path(), std::atoi(argv[2]), f)) {
            return 1;
        }
        std::printf("%s records: %.1f us wall, %.1f us CPU per sample\n", argv[2], f.wallUs, f.cpuUs);
        return 0;
    }
    if (std::strcmp(only, "journal") == 0) {
        return JournalAtStart(temp.path());
    }
    if (std::strcmp(only, "append") != 0) {
        rc |= ReceivePath(temp.path());
    }
    if (std::strcmp(only, "receive") != 0) {
        rc |= AppendAndRedraw(temp.path());
    }
    if (*only == '\0') {
        rc |= JournalAtStart(temp.path());
    }
    return rc;
}
