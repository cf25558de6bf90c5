// An IC snapshot in the main window on the offscreen platform with the simulated QX81C: the whole
// register range 0x00-0xFF, the user ID and the 14 initial parameters (272 waiting reads), as
// "IC snapshot..." takes it. The reads themselves should cost little next to the fixed pauses the
// user ID and initial parameter reads keep (200 ms + 14 x 100 ms): a wait for the sub board ends as
// soon as the window has processed its answer, not at the end of its 100 ms slice.
//
// Usage: bench_snapshot [RUNS]   (default 5)

#include "app/VoltarisDlg.h"
#include "sim/SimSubBoard.h"
#include "snapshot/Snapshot.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class CQuietPrompts final : public IPrompts {
public:
    PromptAnswer Message(const QString& text, const QString&, PromptIcon, PromptButtons buttons) override {
        last = text;
        return buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
    }
    std::optional<QString> OpenFileName(const FileDialogSpec&) override { return std::nullopt; }
    std::optional<QString> SaveFileName(const FileDialogSpec&) override { return std::nullopt; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    QString last;
};

constexpr double kFixedPausesS = 0.2 + 14 * 0.1;
constexpr int kReads = 2 + 14 + 256;

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    std::vector<double> seconds;
    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        SimOptions sim;
        sim.Model = kSimModelQX81C;
        sim.UserId = 0x00C0FFEE;
        CSimSubBoard board(sim);
        CQuietPrompts prompts;
        VoltarisDlgOptions options;
        options.transport = &board;
        options.deviceEvents = &board;
        options.prompts = &prompts;
        options.settingsPath = home.filePath(QStringLiteral("Voltaris.ini"));
        options.journalPath = home.filePath(QStringLiteral("Recovery.log"));
        options.snapshotFolder = home.filePath(QStringLiteral("snapshots%1").arg(run));
        CVoltarisDlg window(options);
        QElapsedTimer wait;
        wait.start();
        while (window.StatusText(4).isEmpty() && wait.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        QElapsedTimer timer;
        timer.start();
        window.MenuAction(IDM_SNAPSHOT)->trigger();
        seconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        const QString path = prompts.last.section(QLatin1Char('\n'), 1, 1);
        const SnapshotParse parsed = LoadSnapshotFile(path);
        failures += !parsed.snapshot || parsed.snapshot->UnreadCount() != 0 ||
                    parsed.snapshot->registers.size() != 256;
        window.close();
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    std::printf("IC snapshot in the window, %d reads: %.3f s (median of %d), fixed pauses %.3f s, ratio %.2f "
                "(target <= 1.5), %.1f ms per read beyond the pauses%s\n",
                kReads, median, runs, kFixedPausesS, median / kFixedPausesS,
                (median - kFixedPausesS) * 1000.0 / kReads, failures ? ", SOME SNAPSHOTS FAILED" : "");
    std::printf("RESULT snapshot_s %.6f\nRESULT snapshot_pauses_s %.3f\nRESULT snapshot_failed %d\n", median,
                kFixedPausesS, failures);
    return failures == 0 ? 0 : 1;
}
