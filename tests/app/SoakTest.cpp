// Fault soak: the main window measures on the simulated sub board for a while, with random faults
// injected - communication-error bursts, silence, malformed and unexpected reports, floods, I2C errors,
// step answers with status 0 or none at all, verify mismatches, removal requests, unplugging and
// re-plugging - while flash writes, user ID and initial data writes and register reads are started
// in between, and message boxes let events through as modal ones do.
//
// It checks that nothing crashes or hangs (every action returns within its bound), that the controls
// come back to a usable state whenever the faults stop, and that the log holds exactly one record
// per measurement block the window took from the queue while measuring: none lost, none doubled,
// in order, with every block the receive thread queued taken in queue order.
//
// The run lasts VOLTARIS_SOAK_SECONDS (default 60) and the actions follow VOLTARIS_SOAK_SEED: a number,
// or "random" for a fresh one; without it a fixed seed, so that every CI run tries the same actions.
// The seed is printed first and with every failure.

#include "tests/app/WindowFixture.h"

#include "device/FlashWord.h"
#include "link/ReceiveDispatch.h"
#include "sim/SimBattery.h"
#include "tests/device/DeviceRig.h"

#include <QFile>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>

namespace {

// Message boxes answer at once with their default, but first let events through for a moment, as a
// modal box's own event loop would; file dialogs hand out the profile.
class CSoakPrompts final : public IPrompts {
public:
    explicit CSoakPrompts(uint32_t seed) : m_rng(seed) {}
    PromptAnswer Message(const QString& text, const QString&, PromptIcon, PromptButtons buttons) override {
        ++shown;
        lastText = text;
        const int ms = std::uniform_int_distribution<int>(0, 40)(m_rng);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
    }
    std::optional<QString> OpenFileName(const FileDialogSpec&) override { return profile; }
    std::optional<QString> SaveFileName(const FileDialogSpec&) override { return std::nullopt; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}

    QString profile;
    int shown = 0;
    QString lastText;

private:
    std::mt19937 m_rng;
};

int EnvInt(const char* name, int fallback) {
    const QByteArray v = qgetenv(name);
    bool ok = false;
    const long long n = v.toLongLong(&ok);
    return ok ? static_cast<int>(n) : fallback;
}

uint32_t BlockNumberOfRecord(const LOGDATA& r) {
    return (r.Item[14] & 0xFFFF) | ((r.Item[15] & 0xFFFF) << 16);
}

class Soak : public WindowFixture {
protected:
    // Every action must return within this; the longest legitimate one is a block write that waits
    // two seconds for a silent board, plus message boxes.
    static constexpr int kActionBoundMs = 20000;
    static constexpr int kDefaultSeed = 1045905998; // the run that found the detection during a measurement

    void SetUp() override {
        seed = qgetenv("VOLTARIS_SOAK_SEED") == "random"
                   ? std::random_device{}() & 0x7FFFFFFF
                   : static_cast<uint32_t>(EnvInt("VOLTARIS_SOAK_SEED", kDefaultSeed));
        seconds = EnvInt("VOLTARIS_SOAK_SECONDS", 60);
        std::printf("soak: seed %u, %d s (VOLTARIS_SOAK_SEED=%u repeats the actions)\n", seed, seconds, seed);
        std::fflush(stdout);
        rng.seed(seed);
        prompts = std::make_unique<CSoakPrompts>(seed ^ 0x5A5A5A5Au);

        SimOptions so;
        so.Seed = seed;
        so.MeasureIntervalMs = 50;
        sim = std::make_unique<CSimSubBoard>(so);
        const QString ini = dir.File(QStringLiteral("Voltaris.ini"));
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Comm]\r\nReceiveInterval=1\r\n");
        f.close();

        VoltarisDlgOptions options;
        options.transport = sim.get();
        options.deviceEvents = sim.get();
        options.prompts = prompts.get();
        options.settingsPath = ini;
        options.journalPath = dir.File(QStringLiteral("Recovery.log"));
        dlg = std::make_unique<CVoltarisDlg>(options);

        // Reports queued before the taps are in place are taken first; they are not counted.
        std::unique_lock<std::recursive_mutex> lock(dlg->Receiver().m_csQueue);
        size_t before = dlg->Receiver().QueuedCount();
        dlg->Receiver().SetTapsForTest([this](const ReportPayload& p) { queued.push_back(p); },
                                       [this, before](const ReportPayload& p) mutable {
                                           if (before > 0) {
                                               --before;
                                               return;
                                           }
                                           taken.push_back(p);
                                           if (p[0] == ANS_MEASURE && dlg->IsMeasuring()) {
                                               expected.push_back(SimBlockNumber(p.data()));
                                           }
                                       });
        lock.unlock();
        QObject::connect(dlg.get(), &CVoltarisDlg::recordAppended, context.get(),
                         [this] { recorded.push_back(BlockNumberOfRecord(dlg->Records().back())); });

        const std::vector<uint8_t> image = MakeImage(62, 0x0151, 0x0042, 0x11223344);
        const std::string hex = ImageToHex(image);
        prompts->profile = dir.File(QStringLiteral("profile.txt"));
        QFile p(prompts->profile);
        ASSERT_TRUE(p.open(QIODevice::WriteOnly));
        p.write(hex.c_str());
        p.close();
        ASSERT_TRUE(WaitFor([&] { return !dlg->StatusText(4).isEmpty(); }, 20000));
        Click(1040); // the profile for the flash writes
    }

    void TearDown() override {
        context.reset(); // no fault fires into a window being closed
        if (dlg) {
            dlg->Receiver().SetTapsForTest(nullptr, nullptr);
        }
        WindowFixture::TearDown();
    }

    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng) < p; }

    // Runs `action` after `ms` milliseconds of event processing, wherever the window is then.
    void Later(int ms, std::function<void()> action) {
        ++pendingLater;
        QTimer::singleShot(ms, context.get(), [this, action = std::move(action)] {
            --pendingLater;
            action();
        });
    }

    // A report the board did not mean to send, or did not send in that state.
    void InjectOddReport() {
        HidReport r{};
        for (size_t i = 1; i < r.size(); ++i) {
            r[i] = static_cast<uint8_t>(Pick(0, 255));
        }
        switch (Pick(0, 6)) {
        case 0: { // any length, any bytes
            std::vector<uint8_t> bytes(static_cast<size_t>(Pick(0, 80)));
            for (auto& b : bytes) {
                b = static_cast<uint8_t>(Pick(0, 255));
            }
            if (bytes.size() == kReportSize && bytes[1] == ANS_MEASURE) {
                SetSimBlockNumber(bytes.data() + 1, 0x80000000u | ++oddBlocks);
            }
            sim->InjectBytes(std::move(bytes));
            return;
        }
        case 1: // a transfer step answer, acknowledged, whether a transfer runs or not
            P(r, 0) = static_cast<uint8_t>(Pick(XFER_PREPARE, XFER_END));
            P(r, 1) = 1;
            P(r, 2) = static_cast<uint8_t>(Pick(0, 1));
            break;
        case 2: // a register value nobody asked for (sometimes the model register)
            P(r, 0) = ANS_WORD;
            if (Chance(0.3)) {
                P(r, 1) = kRegisterModel;
            }
            break;
        case 3:
            P(r, 0) = ANS_COMM_ACK;
            break;
        case 4:
            P(r, 0) = ANS_I2C_ERROR;
            break;
        case 5: // a measurement block of garbage
            P(r, 0) = ANS_MEASURE;
            break;
        default: // any code at all
            break;
        }
        if (P(r, 0) == ANS_MEASURE) {
            SetSimBlockNumber(&P(r, 0), 0x80000000u | ++oddBlocks);
        }
        sim->InjectReport(r);
    }

    void RandomAction() {
        switch (Pick(0, 19)) {
        case 0:
        case 1:
        case 18:
        case 19:
            if (Enabled(1000)) {
                Click(1000);
            }
            break;
        case 2:
            if (Enabled(1001)) {
                Click(1001);
            }
            break;
        case 3:
            sim->InjectCommErrors(Pick(1, 70));
            break;
        case 4:
            sim->SetSilent(true);
            Later(Pick(100, 2500), [this] { sim->SetSilent(false); });
            break;
        case 5:
            for (int n = Pick(1, 12); n > 0; --n) {
                InjectOddReport();
            }
            break;
        case 6:
            sim->SetMeasureIntervalMs(CSimSubBoard::kFloodIntervalMs);
            Later(Pick(200, 1500), [this] { sim->SetMeasureIntervalMs(50); });
            break;
        case 7: {
            static const SimStepFault faults[] = {SimStepFault::StatusZero, SimStepFault::I2cError,
                                                  SimStepFault::I2cErrorThenDone, SimStepFault::NoAnswer};
            sim->FailTransferStep(static_cast<uint8_t>(Pick(XFER_PREPARE, XFER_END)), faults[Pick(0, 3)],
                                  Pick(1, 4));
            break;
        }
        case 8:
            sim->InjectVerifyMismatch();
            break;
        case 9: // the system asks first, then the board goes, then it comes back
            sim->RaiseRemovalRequest();
            Later(Pick(0, 500), [this] { sim->Unplug(); });
            Later(Pick(600, 2000), [this] { sim->PlugIn(); });
            break;
        case 10:
            sim->Unplug(Chance(0.5) ? UnplugOrder::ReadFailsFirst : UnplugOrder::RemovalFirst);
            Later(Pick(50, 1500), [this] { sim->PlugIn(); });
            break;
        case 11:
        case 12:
            if (Enabled(1041)) {
                Click(1041);
                ++flashWrites;
            }
            break;
        case 13:
            if (!dlg->IsMeasuring()) {
                ++blockWrites;
                blockWritesDone += dlg->Device().WriteUserId(static_cast<uint32_t>(rng())) == 0;
            }
            break;
        case 14:
            if (!dlg->IsMeasuring()) {
                for (auto& v : dlg->Device().InitialParameters()) {
                    v = static_cast<uint32_t>(Pick(0, 0xFFFF));
                }
                ++blockWrites;
                blockWritesDone += dlg->Device().WriteInitialData() == 0;
            }
            break;
        case 15:
            if (!dlg->IsMeasuring()) {
                if (Chance(0.5)) {
                    dlg->Device().ReadUserId();
                } else {
                    dlg->Device().ReadInitialData();
                }
            } else if (Enabled(1034)) {
                dlg->Edit(1036)->setText(QString::number(Pick(0, 0x40), 16));
                Click(1034);
            }
            break;
        case 16:
            if (Enabled(1034)) {
                dlg->Edit(1036)->setText(QString::number(Pick(0, 0x40), 16));
                Click(1034);
            }
            break;
        default:
            if (Chance(0.2)) {
                Click(1006); // clear the log (the box answers Ok)
            }
            break;
        }
    }

    // Ends every fault, brings the board back and lets whatever runs come to its end.
    void Quiesce() {
        ASSERT_TRUE(WaitFor([&] { return pendingLater == 0; }, 10000)) << "seed " << seed;
        sim->ClearFaults();
        sim->SetMeasureIntervalMs(50);
        if (!sim->IsPluggedIn()) {
            sim->PlugIn();
        } else if (!dlg->IsDeviceOpen()) {
            sim->PlugInOtherDevice(); // an arrival makes the window look for the board again
        }
        ASSERT_TRUE(WaitFor([&] { return dlg->IsDeviceOpen(); }, 10000)) << "seed " << seed;
        if (dlg->IsMeasuring()) {
            Click(1001);
        }
        ASSERT_TRUE(WaitFor([&] { return !dlg->IsFlashWriting(); }, 10000)) << "seed " << seed;
        Settle(300);
    }

    // With no fault left, a user can use the window again: the controls of a stopped window, a
    // register read that answers, and a measurement that records.
    void CheckUsable() {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        for (int id : {1000, 1009, 1034, 1035, 1040, 1006, 1007}) {
            EXPECT_TRUE(Enabled(id)) << id;
        }
        EXPECT_FALSE(dlg->IsMeasuring());
        EXPECT_FALSE(Enabled(1001));
        EXPECT_TRUE(dlg->MenuAction(IDM_LOADLOG)->isEnabled());
        EXPECT_TRUE(dlg->MenuAction(IDM_USERID)->isEnabled());

        dlg->Edit(1036)->setText(QStringLiteral("1b"));
        dlg->Edit(1038)->clear();
        Click(1034);
        EXPECT_TRUE(WaitFor([&] { return !dlg->Edit(1038)->text().isEmpty(); }, 10000)) << "register read";

        const uint32_t id = static_cast<uint32_t>(rng());
        EXPECT_EQ(dlg->Device().WriteUserId(id), 0) << "user ID write: " << State();
        EXPECT_EQ(dlg->Device().ReadUserId(), id);

        const size_t before = recorded.size();
        Click(1000);
        EXPECT_TRUE(WaitFor([&] { return recorded.size() > before; }, 10000)) << "measurement: " << State();
        Click(1001);
    }

    std::string State() const {
        return QStringLiteral("open %1, measuring %2, board plugged %3 measuring %4, thread %5, queued %6, "
                              "flash writing %7, last message \"%8\", panes \"%9\"")
            .arg(dlg->IsDeviceOpen())
            .arg(dlg->IsMeasuring())
            .arg(sim->IsPluggedIn())
            .arg(sim->IsMeasuring())
            .arg(dlg->Receiver().IsRunning())
            .arg(dlg->Receiver().QueuedCount())
            .arg(dlg->IsFlashWriting())
            .arg(prompts->lastText, dlg->StatusText(0) + QStringLiteral("|") + dlg->StatusText(4))
            .toStdString();
    }

    uint32_t seed = 0;
    int seconds = 0;
    std::mt19937 rng;
    std::unique_ptr<CSoakPrompts> prompts;
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    uint32_t oddBlocks = 0;
    int pendingLater = 0; // faults and repairs still to come
    int flashWrites = 0;
    int blockWrites = 0;
    int blockWritesDone = 0;
    // Written under the queue lock (the taps) or on the window thread; read once the window has ended.
    std::vector<ReportPayload> queued;
    std::vector<ReportPayload> taken;
    std::vector<uint32_t> expected; // blocks taken while measuring
    std::vector<uint32_t> recorded; // blocks of the records, in the order they were appended
};

TEST_F(Soak, RandomFaultsWhileMeasuringAndWritingLoseNothingAndLeaveTheWindowUsable) {
    QElapsedTimer run;
    run.start();
    int actions = 0;
    int rounds = 0;
    while (run.elapsed() < seconds * 1000LL) {
        for (int i = Pick(10, 40); i > 0 && run.elapsed() < seconds * 1000LL; --i) {
            QElapsedTimer one;
            one.start();
            RandomAction();
            ++actions;
            ASSERT_LT(one.elapsed(), kActionBoundMs)
                << "action " << actions << " did not return; seed " << seed;
            Settle(Pick(0, 400));
        }
        Quiesce();
        if (HasFatalFailure()) {
            return;
        }
        CheckUsable();
        ++rounds;
    }
    Quiesce();
    ASSERT_TRUE(WaitFor([&] { return dlg->Receiver().QueuedCount() == 0; }, 10000));
    dlg->Receiver().SetTapsForTest(nullptr, nullptr);

    std::printf(
        "soak: %d actions, %d rounds, %zu reports queued, %zu records, %d message boxes, %d flash writes "
        "started, %d of %d block writes done\n",
        actions, rounds, queued.size(), recorded.size(), prompts->shown, flashWrites, blockWritesDone,
        blockWrites);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    // The window took every queued report, in queue order.
    ASSERT_EQ(taken.size(), queued.size());
    for (size_t i = 0; i < taken.size(); ++i) {
        ASSERT_EQ(taken[i], queued[i]) << "report " << i;
    }
    // One record per block taken while measuring, in order: none lost, none doubled.
    EXPECT_EQ(recorded, expected);
    std::vector<uint32_t> sorted = recorded;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a block recorded twice";
    EXPECT_GT(recorded.size(), 0u);
}

} // namespace
