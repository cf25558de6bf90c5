// A 62-block flash write against the simulated sub board, which answers every step at once, driven
// by the real receive thread. The write has 0.4 s of fixed pauses (100 ms after the preamble, 300 ms
// before the first block); everything above that is the cost of the 128 acknowledged messages.
// Target: at most 1.15 times the fixed pauses.

#include "device/DeviceOperations.h"
#include "device/FlashFile.h"
#include "device/FlashWord.h"
#include "link/ReportReceiver.h"
#include "settings/IniSetting.h"
#include "sim/SimSubBoard.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

// Prompts that never show anything: each message is counted and answered Yes when it offers Yes/No
// and Ok otherwise, so any question the operations ask during the write is taken as accepted, and
// both file dialogs answer as if cancelled.
class CQuietPrompts final : public IPrompts {
public:
    PromptAnswer Message(const QString&, const QString&, PromptIcon, PromptButtons buttons) override {
        ++messages;
        return buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
    }
    std::optional<QString> OpenFileName(const FileDialogSpec&) override { return std::nullopt; }
    std::optional<QString> SaveFileName(const FileDialogSpec&) override { return std::nullopt; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    int messages = 0;
};

// A view without controls: it keeps only the ID edit's text (for kIdFlashId) and the last result
// text. It always reports IC_QX81C, the model of the simulated board and of the image's profile.
// Its timer and event-pump calls do nothing, so no watchdog runs here.
class CBenchView final : public IDeviceView {
public:
    QString ControlText(int id) const override { return id == kIdFlashId ? idText : QString(); }
    void SetControlText(int, const QString&) override {}
    void EnableControl(int, bool) override {}
    void SetIdEditReadOnly(bool) override {}
    void FocusIdEditAtEnd() override {}
    void SetResultField(const QString& text, ResultLook) override { result = text; }
    void SetStatusPane0(const QString&) override {}
    void StartWatchdogTimer(int) override {}
    void StopWatchdogTimer() override {}
    void PumpEvents(int) override {}
    IcModel DetectedIcModel() const override { return IC_QX81C; }
    void ArmIcDetection() override {}
    void AddLogMessage(const QString&) override {}
    QString idText;
    QString result;
};

// The window side: woken by the receive thread for every queued report, drains the queue.
struct CBenchWindow {
    // Members are built in declaration order, so board, link, tick, prompts, view and setting
    // exist before ops and receiver take references to them; the board's last option, 0x12345678,
    // is the ID that Image62 writes and that the ID edit is given.
    CBenchWindow()
        : board(SimOptions{kSimModelQX81C, 300, 1, true, 0x12345678}),
          ops(CDeviceOperations::Setup{board, link, prompts, view, setting, tick}),
          receiver(board, tick, link, Hooks()) {
        // The board is found and opened before the receive thread starts reading from it.
        board.FindDevice();
        board.OpenDevice();
        receiver.StartReceiveThread(1, false);
    }
    // The destructor body runs before any member is destroyed, so the thread is stopped while ops
    // and the condition variable its hooks capture still exist.
    ~CBenchWindow() { receiver.StopReceiveThread(); }

    // Transfer answers go to ops directly on the receive thread; for each queued report the thread
    // only counts a post and wakes the window, which drains the queue itself, as the posted data
    // message would.
    CReportReceiver::Hooks Hooks() {
        CReportReceiver::Hooks hooks;
        hooks.handleTransferAnswer = [this](const HidReport& r) { return ops.HandleTransferAnswer(r); };
        hooks.postSubBoardData = [this] {
            std::lock_guard lock(wakeLock);
            ++posted;
            wake.notify_one();
        };
        return hooks;
    }

    // Runs the window until the write has ended (at most 10 s).
    void RunUntilWritten() {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (ops.IsFlashWriting() && Clock::now() < deadline) {
            {
                std::unique_lock lock(wakeLock);
                // The wait ends after at most 250 ms even without a post, so the deadline and
                // IsFlashWriting are checked again. The predicate compares the counts, so a post
                // that arrived before the wait is not lost. Several posts are handled by one
                // drain.
                wake.wait_until(lock, std::min(deadline, Clock::now() + std::chrono::milliseconds(250)),
                                [this] { return posted != drained; });
                drained = posted;
            }
            // The queue is drained under the receiver's own lock, and each payload goes to
            // CompleteFlashWrite, the step the window takes for its data message.
            std::lock_guard queueLock(receiver.m_csQueue);
            ReportPayload p{};
            while (receiver.TakeHead(p)) {
                ops.CompleteFlashWrite(p);
            }
        }
    }

    CSimSubBoard board;
    SharedLinkState link;
    CSystemTick tick;
    CQuietPrompts prompts;
    CBenchView view;
    CIniSetting setting;
    CDeviceOperations ops;
    CReportReceiver receiver;
    std::mutex wakeLock;
    std::condition_variable wake;
    int posted = 0;
    int drained = 0;
};

// 62 blocks of a repeating byte pattern (i * 13 cut to a byte, e.g. byte 20 holds 260 - 256 = 4).
// The QX81C flash word and the ID are then written at offset 0, so the image suits the board and
// the ID edit.
std::vector<uint8_t> Image62() {
    std::vector<uint8_t> image(62 * kFlashBlockSize);
    for (size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<uint8_t>(i * 13);
    }
    WriteFlashWord(image.data(), 0, kProfileQX81C);
    WriteImageId(image.data(), 0x12345678);
    return image;
}

void BM_FlashWrite62Blocks(benchmark::State& state) {
    constexpr double kFixedPauses = 0.4;
    double total = 0;
    int failures = 0;
    for (auto _ : state) {
        // Building the window, the image and the ID text is kept out of the measured time; only
        // OnFlashWrite up to the end of the write is timed.
        state.PauseTiming();
        auto window = std::make_unique<CBenchWindow>();
        window->ops.Transfer().ReplaceImage(Image62());
        window->view.idText = QStringLiteral("12345678");
        state.ResumeTiming();
        const auto start = Clock::now();
        window->ops.OnFlashWrite();
        window->RunUntilWritten();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.PauseTiming();
        total += seconds;
        // A write counts as failed when the result is not the success text or the board's flash
        // from 0x8100 differs from the image; the bool adds 0 or 1.
        failures += window->view.result != QStringLiteral("Flash write success") ||
                    window->board.ReadFlash(0x8100, 62 * kFlashBlockSize) != Image62();
        // Destroying the window, and so stopping the receive thread, happens while timing is
        // paused.
        window.reset();
        state.ResumeTiming();
    }
    // Mean time per write, e.g. 2.2 s over 5 writes gives 0.44 s and a ratio of 0.44 / 0.4 = 1.1,
    // within the 1.15 target.
    const double mean = total / static_cast<double>(state.iterations());
    state.counters["fixed_pauses_s"] = kFixedPauses;
    state.counters["ratio_to_pauses"] = mean / kFixedPauses;
    state.counters["failed_writes"] = failures;
    std::printf(
        "62-block flash write: %.3f s per write, fixed pauses %.3f s, ratio %.3f (target <= 1.15)%s\n", mean,
        kFixedPauses, mean / kFixedPauses, failures ? ", SOME WRITES FAILED" : "");
    std::printf("RESULT flash_write_s %.6f\nRESULT flash_pauses_s %.3f\nRESULT flash_failed %d\n", mean,
                kFixedPauses, failures);
}

// Real time, since the write mostly waits on its pauses and on the receive thread, which this
// thread's CPU time would not count.
BENCHMARK(BM_FlashWrite62Blocks)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
