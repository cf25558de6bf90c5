/*
 * Drives the simulated sub board directly, without the receive thread: commands go in through a
 * CCommandSender or raw WriteReport calls, and answers are read back with the SimTestSupport
 * helpers. OpenSim gives each test a found and opened board. The tests cover the folding of
 * repeated copies, register access, the measurement stream and its injected faults, the battery
 * model, flash transfer steps and the order of plug and unplug events. EventLog and WaitingReader
 * share state with the sim's event thread and with a blocking reader through a mutex and atomics,
 * so tests can check the order of events and which thread raised each one.
 */
#include "sim/SimSubBoard.h"
#include "link/CommandSender.h"
#include "sim/SimBattery.h"
#include "tests/sim/SimTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A found and opened board, fast measurement blocks unless told otherwise.
struct OpenSim {
    CSimSubBoard sim;
    CCommandSender sender{sim, false};
    // The default options use a 20 ms measurement interval so that the stream tests finish
    // quickly.
    explicit OpenSim(SimOptions options = Fast()) : sim(options) {
        EXPECT_EQ(sim.FindDevice(), 1);
        EXPECT_TRUE(sim.OpenDevice());
    }
    static SimOptions Fast() {
        SimOptions o;
        o.MeasureIntervalMs = 20;
        return o;
    }
};

// Skips the report's leading byte, so n counts payload bytes; WordAt(r, 2) reads payload bytes 2
// and 3.
uint16_t WordAt(const HidReport& r, size_t n) {
    return Word(r.data() + 1 + n);
}

// Send writes each command as three copies; the sim must answer each command once.
TEST(SimSubBoard, ThreefoldCommandsCountOnce) {
    OpenSim s;
    s.sender.Send(MakeSetCommCommand(1, 100, 0, false));
    EXPECT_EQ(CodesOf(AnswersUntilQuiet(s.sim)), std::vector<uint8_t>{ANS_COMM_ACK});

    s.sender.SendReadWord(kRegisterModel);
    s.sender.SendReadWord(kRegisterModel); // a second request, three more copies
    const auto words = AnswersUntilQuiet(s.sim);
    ASSERT_EQ(CodesOf(words), (std::vector<uint8_t>{ANS_WORD, ANS_WORD}));
    EXPECT_EQ(P(words[0], 1), kRegisterModel);
    EXPECT_EQ(WordAt(words[0], 2), kSimModelQX81A);

    // Four copies are one command and the start of another; copies far apart are separate commands.
    std::this_thread::sleep_for(CSimSubBoard::kRepeatWindow + 100ms);
    for (int i = 0; i < 4; ++i) {
        s.sim.WriteReport(MakeSetCommCommand(5, 400, 0, true));
    }
    EXPECT_EQ(AnswersUntilQuiet(s.sim).size(), 2u);
    // Waiting past kRepeatWindow keeps the earlier copies from being folded into the single writes
    // that follow.
    std::this_thread::sleep_for(CSimSubBoard::kRepeatWindow + 100ms);
    s.sim.WriteReport(MakeSetCommCommand(5, 400, 0, true));
    std::this_thread::sleep_for(CSimSubBoard::kRepeatWindow + 100ms);
    s.sim.WriteReport(MakeSetCommCommand(5, 400, 0, true));
    EXPECT_EQ(AnswersUntilQuiet(s.sim).size(), 2u);

    // Different commands in a row are never taken for repeats.
    s.sim.WriteReport(MakeReadWordCommand(0x36));
    s.sim.WriteReport(MakeReadWordCommand(0x37));
    const auto two = AnswersUntilQuiet(s.sim);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(P(two[0], 1), 0x36);
    EXPECT_EQ(P(two[1], 1), 0x37);
}

TEST(SimSubBoard, ModelRegisterAndWordAccess) {
    // 0x1234 is included to show that any configured model value is reported as it is, not only
    // the named ones.
    for (uint16_t model : {kSimModelQX81A, kSimModelQX81B, kSimModelQX81C, uint16_t{0x1234}}) {
        SimOptions o;
        o.Model = model;
        OpenSim s(o);
        s.sender.SendReadWord(kRegisterModel);
        const auto answer = NextAnswer(s.sim);
        ASSERT_TRUE(answer);
        EXPECT_EQ(WordAt(*answer, 2), model);
    }

    OpenSim s;
    s.sender.SendWriteWord(0x20, 0xBEEF);
    const auto written = AnswersUntilQuiet(s.sim);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(P(written[0], 0), ANS_WRITE_DONE);
    s.sender.SendReadWord(0x20);
    const auto read = NextAnswer(s.sim);
    ASSERT_TRUE(read);
    EXPECT_EQ(P(*read, 1), 0x20);
    EXPECT_EQ(WordAt(*read, 2), 0xBEEF);
    EXPECT_EQ(s.sim.Register(0x20), 0xBEEF);

    // The answers to the write are drained without being checked; only the register value matters
    // here.
    s.sender.SendWriteWord(kRegisterModel, 0x0163); // read-only
    AnswersUntilQuiet(s.sim);
    EXPECT_EQ(s.sim.Register(kRegisterModel), kSimModelQX81A);
}

TEST(SimSubBoard, MeasurementStream) {
    OpenSim s;
    s.sender.SendStart();
    for (int i = 0; i < 5; ++i) {
        const auto block = NextAnswer(s.sim, 2000);
        ASSERT_TRUE(block) << i;
        ASSERT_EQ(P(*block, 0), ANS_MEASURE);
        const MeasurementBlock m = DecodeMeasurementBlock(block->data() + 1);
        EXPECT_LE(m.Rsoc, 100);
        EXPECT_GT(m.Temp, 10.0);
        EXPECT_LT(m.Temp, 60.0);
        EXPECT_GE(m.Volt, 2500);
        EXPECT_LE(m.Volt, 4400);
        EXPECT_GE(m.MaxCellVolt, m.MinCellVolt);
    }
    EXPECT_TRUE(s.sim.IsMeasuring());
    s.sender.SendStop();
    std::this_thread::sleep_for(100ms);
    AnswersUntilQuiet(s.sim, 50); // what was under way
    EXPECT_FALSE(s.sim.IsMeasuring());
    EXPECT_FALSE(NextAnswer(s.sim, 200));

    const auto written = s.sim.WrittenReports();
    // WrittenReports records every raw write, so start and stop give three copies each, with times
    // that never go backwards.
    ASSERT_EQ(written.size(), 6u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(written[i].Report, MakeStartCommand());
        EXPECT_EQ(written[i + 3].Report, MakeStopCommand());
    }
    for (size_t i = 1; i < written.size(); ++i) {
        EXPECT_GE(written[i].Time, written[i - 1].Time);
    }
}

// Runs 3000 blocks from seed 7. Each block's fields must agree with one another and with the raw
// payload words, and the charge must fall to 5 or less and then rise back to 100.
TEST(SimBattery, FiguresAgreeAndTheCellCycles) {
    CSimBattery battery(7);
    bool sawCharge = false, sawDischargeAfterCharge = false;
    int lowest = 100, highestAfterLow = 0;
    for (int i = 0; i < 3000; ++i) {
        const bool wasCharging = battery.IsCharging();
        const ReportPayload p = battery.NextBlock();
        const MeasurementBlock m = DecodeMeasurementBlock(p.data());
        ASSERT_EQ(p[0], ANS_MEASURE);
        ASSERT_LE(m.Rsoc, 100);
        ASSERT_EQ(m.Item[0], Word(&p[6]));
        ASSERT_EQ(m.Ite, static_cast<int16_t>(m.Item[0]));
        // The two figures must stay close: with Rsoc 57, Ite must lie between 564 and 576.
        ASSERT_NEAR(m.Ite, m.Rsoc * 10, 6);
        ASSERT_EQ(m.Item[4], Word(&p[14]));
        ASSERT_EQ(static_cast<int16_t>(m.Item[17]), m.Acurrent);
        ASSERT_EQ(m.Item[20], m.MaxCellVolt);
        ASSERT_EQ(m.Item[21], m.MinCellVolt);
        ASSERT_EQ(static_cast<int16_t>(m.Item[22]), m.MinDcurrent);
        ASSERT_GT(m.MaxCellVolt, m.MinCellVolt);
        ASSERT_LE(m.MinCellVolt, m.Volt);
        ASSERT_GE(m.MaxCellVolt, m.Volt);
        ASSERT_LE(m.MinDcurrent, m.Acurrent);
        ASSERT_EQ(m.Acurrent > 0, wasCharging) << i; // the slice ran in the state it started in
        ASSERT_NEAR(m.Temp2, 25.0, 0.11);
        lowest = std::min<int>(lowest, m.Rsoc);
        // highestAfterLow counts only once Rsoc has reached 5 or below, so it reaches 100 only if
        // the cell recharged fully after its low point.
        if (lowest <= 5) {
            highestAfterLow = std::max<int>(highestAfterLow, m.Rsoc);
        }
        sawCharge = sawCharge || battery.IsCharging();
        sawDischargeAfterCharge = sawDischargeAfterCharge || (sawCharge && !battery.IsCharging());
    }
    EXPECT_LE(lowest, 5);
    EXPECT_EQ(highestAfterLow, 100);
    EXPECT_TRUE(sawDischargeAfterCharge);
}

// The same seed must give byte-identical blocks, and a different seed must differ at least once in
// 200 blocks.
TEST(SimBattery, SameSeedSameBlocks) {
    CSimBattery a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 200; ++i) {
        const ReportPayload pa = a.NextBlock();
        ASSERT_EQ(pa, b.NextBlock()) << i;
        differs = differs || pa != c.NextBlock();
    }
    EXPECT_TRUE(differs);
}

// The first `count` measurement got of a flooding board with random errors.
std::vector<HidReport> FloodSlots(uint32_t seed, int count) {
    SimOptions o;
    o.Seed = seed;
    o.MeasureIntervalMs = 10;
    OpenSim s(o);
    // With a 30% random error rate and a 10 ms interval, the mix of errors and blocks depends only
    // on the seed. The loop stops early if no answer comes within 2 s, so callers check the size.
    s.sim.SetRandomCommErrors(0.3);
    s.sender.SendStart();
    std::vector<HidReport> got;
    while (static_cast<int>(got.size()) < count) {
        auto r = NextAnswer(s.sim, 2000);
        if (!r) {
            break;
        }
        got.push_back(*r);
    }
    return got;
}

TEST(SimSubBoard, DeterministicForASeed) {
    const auto first = FloodSlots(5, 30);
    ASSERT_EQ(first.size(), 30u);
    // A second run with seed 5 must reproduce the same 30 reports, including which slots are
    // errors.
    EXPECT_EQ(first, FloodSlots(5, 30));
    const auto codes = CodesOf(first);
    EXPECT_NE(std::count(codes.begin(), codes.end(), ANS_COMM_ERROR), 0);
    EXPECT_NE(std::count(codes.begin(), codes.end(), ANS_MEASURE), 0);
}

TEST(SimSubBoard, MeasurementFaults) {
    OpenSim s;
    // The three injected errors must come as the first three answers, ahead of the measurement
    // blocks that follow.
    s.sim.InjectCommErrors(3);
    s.sender.SendStart();
    std::vector<uint8_t> codes;
    for (int i = 0; i < 5; ++i) {
        const auto r = NextAnswer(s.sim);
        ASSERT_TRUE(r);
        codes.push_back(P(*r, 0));
    }
    EXPECT_EQ(codes, (std::vector<uint8_t>{0x05, 0x05, 0x05, 0x03, 0x03}));

    // Silence: nothing at all, while what is written is still recorded.
    s.sim.SetSilent(true);
    AnswersUntilQuiet(s.sim, 50);
    s.sim.ClearRecord();
    s.sender.SendReadWord(kRegisterModel);
    EXPECT_FALSE(NextAnswer(s.sim, 300));
    EXPECT_EQ(s.sim.WrittenReports().size(), 3u);
    s.sim.SetSilent(false);

    // Flood: 1000 blocks per second.
    s.sim.SetMeasureIntervalMs(CSimSubBoard::kFloodIntervalMs);
    // Drains what the 20 ms stream left before the count of sent blocks is taken.
    AnswersUntilQuiet(s.sim, 0);
    const int before = s.sim.MeasurementBlocksSent();
    int read = 0;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 500ms) {
        read += NextAnswer(s.sim, 100) ? 1 : 0;
    }
    EXPECT_GT(s.sim.MeasurementBlocksSent() - before, 100); // about 500 on an idle machine
    EXPECT_GT(read, 50);
}

// Injected reports pass through even while the board is silent and come out in order. A 30-byte
// injection gives a 30-byte read, and buffer[1] holds the code set through P(..., 0). Once the
// injections are used up, a read times out with kReadTimeout.
TEST(SimSubBoard, InjectedReports) {
    OpenSim s;
    s.sim.SetSilent(true); // injected reports come through anyway
    s.sim.InjectBytes(std::vector<uint8_t>(30, 0x01));
    HidReport unknown{};
    P(unknown, 0) = 0x42;
    s.sim.InjectReport(unknown);
    HidReport stray{};
    P(stray, 0) = XFER_WRITE;
    P(stray, 1) = 1;
    s.sim.InjectReport(stray); // a step answer with no transfer running
    std::array<uint8_t, 65> buffer{};
    EXPECT_EQ(s.sim.ReadReport(buffer.data(), buffer.size(), 1000), 30);
    EXPECT_EQ(s.sim.ReadReport(buffer.data(), buffer.size(), 1000), 65);
    EXPECT_EQ(buffer[1], 0x42);
    EXPECT_EQ(s.sim.ReadReport(buffer.data(), buffer.size(), 1000), 65);
    EXPECT_EQ(buffer[1], XFER_WRITE);
    EXPECT_EQ(s.sim.ReadReport(buffer.data(), buffer.size(), 20), ISubBoardTransport::kReadTimeout);
}

// Sends one transfer step and returns the answers it brought.
std::vector<HidReport> Step(OpenSim& s, const CommandBlock& block) {
    s.sender.SendBlock(block);
    return AnswersUntilQuiet(s.sim, 100);
}

std::vector<uint8_t> EncodedWords(const std::vector<uint16_t>& values, size_t totalBytes, uint16_t fill) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < totalBytes / 2; ++i) {
        const uint16_t v = i < values.size() ? values[i] : fill;
        // Each word has kFlashWordBias subtracted and is stored low byte first; 128 total bytes
        // give 64 words, the listed values followed by fill.
        const auto stored = static_cast<uint16_t>(v - CSimSubBoard::kFlashWordBias);
        bytes.push_back(static_cast<uint8_t>(stored & 0xFF));
        bytes.push_back(static_cast<uint8_t>(stored >> 8));
    }
    return bytes;
}

TEST(SimSubBoard, TransferStepsWriteAndVerifyTheFlash) {
    SimOptions o;
    o.UserId = 0x12345678;
    OpenSim s(o);
    // The user ID splits into its low half in register 0x36 and its high half in 0x37.
    EXPECT_EQ(s.sim.Register(0x36), 0x5678);
    EXPECT_EQ(s.sim.Register(0x37), 0x1234);
    EXPECT_EQ(s.sim.ReadFlash(0x8180, 4), (std::vector<uint8_t>{0xCE, 0x00, 0x8A, 0xBC}));

    // A user ID block: words 0, 1 the ID halves, the rest 0xFFFF.
    const std::vector<uint8_t> data = EncodedWords({0x1234, 0xABCD}, 128, 0xFFFF);
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 6),
              (std::vector<uint8_t>{0x8A, 0xBC, 0x23, 0x56, 0x55, 0xAA}));
    EXPECT_TRUE(Step(s, MakeTransferPreamble()).empty());
    const struct {
        CommandBlock block;
        uint8_t p2;
    } steps[] = {
        {StepBlock(XFER_PREPARE, 0), 0},
        {StepBlock(XFER_WRITE, 0x8180, data), 0},
        {StepBlock(XFER_RANGE, 0x8180, {0x80, 0x81}), 0},
        {StepBlock(XFER_VERIFY_DATA, 0x8180, data), 0},
        {StepBlock(XFER_VERIFY_CHECK, 0x8180, {0x00, 0x82}), 1},
        {StepBlock(XFER_END, 0), 0},
    };
    for (const auto& st : steps) {
        const auto answers = Step(s, st.block);
        // Each step must bring exactly one answer that repeats the step's code, with status 1;
        // only the verify check sets the third byte to 1.
        ASSERT_EQ(answers.size(), 1u) << "step " << int(st.block[0]);
        EXPECT_EQ(P(answers[0], 0), st.block[0]);
        EXPECT_EQ(P(answers[0], 1), 1);
        EXPECT_EQ(P(answers[0], 2), st.p2);
    }
    EXPECT_EQ(s.sim.ReadFlash(0x8180, 128), data);
    EXPECT_EQ(s.sim.Register(0x36), 0x1234);
    EXPECT_EQ(s.sim.Register(0x37), 0xABCD);
    // Seven blocks: the preamble and the six steps.
    EXPECT_EQ(s.sim.ReceivedBlocks().size(), 7u);

    // Initial parameters: 14 words at 0xA000 appear in their registers after the end step.
    std::vector<uint16_t> values;
    for (uint16_t i = 0; i < 14; ++i) {
        values.push_back(static_cast<uint16_t>(0x100 + i));
    }
    const std::vector<uint8_t> initial = EncodedWords(values, 128, 0);
    // No range or verify steps are sent here. The end step alone is enough for the 14 words to
    // appear in the registers listed by kInitialRegisters.
    for (const CommandBlock& b : {MakeTransferPreamble(), StepBlock(XFER_PREPARE, 0),
                                  StepBlock(XFER_WRITE, 0xA000, initial), StepBlock(XFER_END, 0)}) {
        Step(s, b);
    }
    for (size_t i = 0; i < 14; ++i) {
        EXPECT_EQ(s.sim.Register(CSimSubBoard::kInitialRegisters[i]), 0x100 + i) << i;
    }
    s.sender.SendReadWord(0x0C); // entry 1 through the wire
    const auto word = NextAnswer(s.sim);
    ASSERT_TRUE(word);
    EXPECT_EQ(WordAt(*word, 2), 0x101);
}

TEST(SimSubBoard, TransferFaults) {
    OpenSim s;
    const std::vector<uint8_t> data(128, 0x5A);
    const std::vector<uint8_t> other(128, 0x5B);

    // Verify data that differs from the flash, and a stored bit flip, both fail the verify check.
    Step(s, MakeTransferPreamble());
    Step(s, StepBlock(XFER_WRITE, 0x9000, data));
    Step(s, StepBlock(XFER_VERIFY_DATA, 0x9000, other));
    // {0x80, 0x90} is 0x9080, the address just past the one block written at 0x9000.
    auto check = Step(s, StepBlock(XFER_VERIFY_CHECK, 0x9000, {0x80, 0x90}));
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(P(check[0], 2), 0);
    Step(s, MakeTransferPreamble());
    s.sim.InjectVerifyMismatch();
    Step(s, StepBlock(XFER_WRITE, 0x9000, data));
    Step(s, StepBlock(XFER_VERIFY_DATA, 0x9000, data));
    check = Step(s, StepBlock(XFER_VERIFY_CHECK, 0x9000, {0x80, 0x90}));
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(P(check[0], 1), 1);
    EXPECT_EQ(P(check[0], 2), 0);
    // The stored byte reads back different from the 0x5A that was written, which is why the check
    // fails even though the verify data matched.
    EXPECT_EQ(s.sim.ReadFlash(0x9000, 1)[0], 0x5B);

    // A write outside the flash is refused.
    auto refused = Step(s, StepBlock(XFER_WRITE, 0x7F80, data));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(P(refused[0], 1), 0);

    // Chosen step faults, each on its n-th occurrence from now.
    s.sim.FailTransferStep(XFER_WRITE, SimStepFault::StatusZero, 2);
    EXPECT_EQ(P(Step(s, StepBlock(XFER_WRITE, 0x9000, data))[0], 1), 1);
    const auto zero = Step(s, StepBlock(XFER_WRITE, 0x9080, data));
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_EQ(P(zero[0], 0), XFER_WRITE);
    EXPECT_EQ(P(zero[0], 1), 0);
    EXPECT_EQ(s.sim.ReadFlash(0x9080, 1)[0], 0xFF); // not written

    // Without a count, the fault hits the next occurrence of the step.
    s.sim.FailTransferStep(XFER_RANGE, SimStepFault::I2cError);
    EXPECT_EQ(CodesOf(Step(s, StepBlock(XFER_RANGE, 0x9000))), std::vector<uint8_t>{ANS_I2C_ERROR});
    s.sim.FailTransferStep(XFER_WRITE, SimStepFault::I2cErrorThenDone);
    // I2cErrorThenDone brings two answers, and the write still lands in the flash.
    EXPECT_EQ(CodesOf(Step(s, StepBlock(XFER_WRITE, 0x9100, data))),
              (std::vector<uint8_t>{ANS_I2C_ERROR, XFER_WRITE}));
    EXPECT_EQ(s.sim.ReadFlash(0x9100, 1)[0], 0x5A);
    s.sim.FailTransferStep(XFER_END, SimStepFault::NoAnswer);
    EXPECT_TRUE(Step(s, StepBlock(XFER_END, 0)).empty());
    EXPECT_EQ(Step(s, StepBlock(XFER_END, 0)).size(), 1u); // only once

    // A block's later reports are never taken for commands or repeats, whatever their first byte.
    CommandBlock tricky = StepBlock(XFER_WRITE, 0x9200);
    // Bytes 64 and 128 start the block's second and third reports.
    tricky[64] = CMD_SET_COMM;
    tricky[128] = CMD_SET_COMM;
    EXPECT_EQ(CodesOf(Step(s, tricky)), std::vector<uint8_t>{XFER_WRITE});
    // Three identical blocks are three steps.
    s.sender.SendBlock(StepBlock(XFER_PREPARE, 0));
    s.sender.SendBlock(StepBlock(XFER_PREPARE, 0));
    s.sender.SendBlock(StepBlock(XFER_PREPARE, 0));
    EXPECT_EQ(AnswersUntilQuiet(s.sim).size(), 3u);
}

// Device events as a listener sees them, with the thread each came on and what a read of the open
// handle gave at that moment; filled from whichever thread raises them.
struct EventLog {
    struct Entry {
        DeviceEvent event;
        std::thread::id thread;
        bool handleAlive;
    };
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<Entry> entries;

    void Listen(CSimSubBoard& sim) {
        sim.SetDeviceEventListener([this, &sim](DeviceEvent e) {
            std::array<uint8_t, 65> buffer{};
            const bool alive = sim.ReadReport(buffer.data(), buffer.size(), 0) != ISubBoardTransport::kReadGone;
            std::lock_guard<std::mutex> lock(mutex);
            entries.push_back({e, std::this_thread::get_id(), alive});
            cv.notify_all();
        });
    }
    std::vector<Entry> WaitFor(size_t count, std::chrono::milliseconds bound = 5s) {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait_for(lock, bound, [&] { return entries.size() >= count; });
        return entries;
    }
    std::vector<Entry> Entries() {
        std::lock_guard<std::mutex> lock(mutex);
        return entries;
    }
    std::vector<DeviceEvent> Events() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<DeviceEvent> out;
        for (const Entry& e : entries) {
            out.push_back(e.event);
        }
        return out;
    }
};

// A reader waiting on the open handle, as the receive thread does; it ends at the first read that
// is not a complete report and notes when that was.
struct WaitingReader {
    std::atomic<int> result{99};
    std::atomic<bool> done{false};
    std::chrono::steady_clock::time_point end{};
    std::thread thread;
    explicit WaitingReader(CSimSubBoard& sim) {
        thread = std::thread([this, &sim] {
            std::array<uint8_t, 65> buffer{};
            int n;
            do {
                n = sim.ReadReport(buffer.data(), buffer.size(), 5000);
            } while (n == 65);
            end = std::chrono::steady_clock::now();
            result = n;
            done = true;
        });
    }
    ~WaitingReader() { thread.join(); }
};

TEST(SimSubBoard, UnplugFailsTheReadFirstAndReportsTheRemovalLaterFromItsOwnThread) {
    OpenSim s;
    EventLog log;
    log.Listen(s.sim);
    s.sender.SendStart();
    ASSERT_TRUE(NextAnswer(s.sim));
    {
        WaitingReader reader(s.sim);
        std::this_thread::sleep_for(50ms);
        s.sim.Unplug();
        const std::vector<EventLog::Entry> events = log.WaitFor(1);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].event, DeviceEvent::RemovalComplete);
        // In the default order the failed read comes first and the removal event follows on
        // another thread, with the handle already dead.
        EXPECT_NE(events[0].thread, std::this_thread::get_id()) << "raised asynchronously";
        EXPECT_FALSE(events[0].handleAlive);
        ASSERT_TRUE(reader.done.load()) << "the read failed before the removal was reported";
        EXPECT_EQ(reader.result.load(), ISubBoardTransport::kReadGone);
    }

    EXPECT_TRUE(s.sim.IsOpen()); // the handle stays until closed, but is dead
    // While still open, the dead handle accepts a write returning 1; after CloseDevice the same
    // write returns 0.
    EXPECT_EQ(s.sim.WriteReport(MakeStopCommand()), 1);
    EXPECT_EQ(s.sim.FindDevice(), 0);
    EXPECT_TRUE(s.sim.DevicePath().isEmpty());
    EXPECT_TRUE(s.sim.CloseDevice());
    EXPECT_EQ(s.sim.WriteReport(MakeStopCommand()), 0);
    EXPECT_FALSE(s.sim.OpenDevice());
    s.sim.Unplug(); // already out: nothing
    // The second Unplug must raise no further event even after the whole notice bound has passed.
    std::this_thread::sleep_for(CSimSubBoard::kRemovalNoticeBound + 100ms);
    EXPECT_EQ(log.Events().size(), 1u);

    s.sim.PlugIn();
    EXPECT_EQ(log.Events().back(), DeviceEvent::Arrival);
    EXPECT_FALSE(s.sim.IsMeasuring()); // powered up afresh
    EXPECT_EQ(s.sim.FindDevice(), 1);
    EXPECT_FALSE(s.sim.DevicePath().isEmpty());
    ASSERT_TRUE(s.sim.OpenDevice());
    s.sender.SendReadWord(kRegisterModel);
    EXPECT_TRUE(NextAnswer(s.sim));
}

TEST(SimSubBoard, UnplugWithNobodyReadingStillReportsTheRemovalWithinItsBound) {
    OpenSim s;
    EventLog log;
    log.Listen(s.sim);
    s.sim.Unplug();
    // The event is raised asynchronously, so it is not seen before Unplug returns, but it arrives
    // within the wait with no reader pending.
    EXPECT_TRUE(log.Events().empty()) << "not before Unplug returned";
    EXPECT_EQ(log.WaitFor(1).size(), 1u);
}

TEST(SimSubBoard, UnplugWithTheRemovalFirstKillsTheHandleAfterwards) {
    OpenSim s;
    EventLog log;
    log.Listen(s.sim);
    WaitingReader reader(s.sim);
    std::this_thread::sleep_for(50ms);
    // With RemovalFirst the event is raised on the calling thread before Unplug returns, while the
    // handle still works; reads fail only afterwards.
    s.sim.Unplug(UnplugOrder::RemovalFirst);
    const std::vector<EventLog::Entry> events = log.Entries(); // before Unplug returned
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, DeviceEvent::RemovalComplete);
    EXPECT_EQ(events[0].thread, std::this_thread::get_id());
    EXPECT_TRUE(events[0].handleAlive) << "the read fails only after the removal was reported";
    EXPECT_EQ(s.sim.FindDevice(), 0);
    std::array<uint8_t, 65> buffer{};
    EXPECT_EQ(s.sim.ReadReport(buffer.data(), buffer.size(), 10), ISubBoardTransport::kReadGone);
    const auto bound = std::chrono::steady_clock::now() + 5s;
    while (!reader.done.load() && std::chrono::steady_clock::now() < bound) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(reader.result.load(), ISubBoardTransport::kReadGone);
}

TEST(SimSubBoard, APlugInBeforeTheRemovalWasReportedReportsItFirst) {
    OpenSim s;
    EventLog log;
    log.Listen(s.sim);
    s.sim.Unplug(); // nobody reads: the notice would wait for its bound
    // PlugIn delivers the pending removal before the arrival, and the removal is not reported a
    // second time later.
    s.sim.PlugIn();
    EXPECT_EQ(log.Events(), (std::vector<DeviceEvent>{DeviceEvent::RemovalComplete, DeviceEvent::Arrival}));
    std::this_thread::sleep_for(CSimSubBoard::kRemovalNoticeBound + 100ms);
    EXPECT_EQ(log.Events().size(), 2u) << "reported once";
}

TEST(SimSubBoard, OtherDevicesAndRemovalRequests) {
    OpenSim s;
    std::vector<DeviceEvent> events;
    s.sim.SetDeviceEventListener([&](DeviceEvent e) {
        events.push_back(e);
        // The listener may look at the board from inside the event.
        EXPECT_EQ(s.sim.FindDevice(), 1);
    });
    s.sender.SendStart();
    ASSERT_TRUE(NextAnswer(s.sim));
    // Events for other devices reach the listener but leave this board open and measuring. PlugIn
    // of a board already present raises nothing.
    s.sim.PlugInOtherDevice();
    s.sim.UnplugOtherDevice();
    s.sim.RaiseRemovalRequest();
    s.sim.PlugIn(); // already in: nothing
    EXPECT_EQ(events, (std::vector<DeviceEvent>{DeviceEvent::Arrival, DeviceEvent::RemovalComplete,
                                                DeviceEvent::RemovalRequest}));
    EXPECT_TRUE(s.sim.IsMeasuring());
    EXPECT_TRUE(s.sim.IsOpen());
    const auto block = NextAnswer(s.sim);
    ASSERT_TRUE(block);
    EXPECT_EQ(P(*block, 0), ANS_MEASURE);

    SimOptions unplugged;
    unplugged.PluggedIn = false;
    // A board created unplugged finds nothing, cannot be opened and accepts no writes.
    CSimSubBoard absent(unplugged);
    EXPECT_EQ(absent.FindDevice(), 0);
    EXPECT_FALSE(absent.OpenDevice());
    EXPECT_EQ(absent.WriteReport(MakeStopCommand()), 0);
}

TEST(SimSubBoard, ConcurrentWritersAndAReader) {
    OpenSim s;
    s.sender.SendStart();
    std::atomic<bool> stop{false};
    std::atomic<int> words{0};
    std::thread reader([&] {
        std::array<uint8_t, 65> buffer{};
        while (!stop.load()) {
            if (s.sim.ReadReport(buffer.data(), buffer.size(), 20) == 65 && buffer[1] == ANS_WORD) {
                words.fetch_add(1);
            }
        }
    });
    auto writer = [&](uint8_t reg) {
        CCommandSender sender(s.sim, false);
        for (int i = 0; i < 50; ++i) {
            sender.SendReadWord(reg);
            std::this_thread::sleep_for(1ms);
        }
    };
    std::thread a(writer, uint8_t{0x36}), b(writer, uint8_t{0x37});
    a.join();
    b.join();
    std::this_thread::sleep_for(200ms);
    stop = true;
    reader.join();
    // Two writers send 50 commands each, three copies apiece (300 reports), plus the three copies
    // of the start command.
    EXPECT_EQ(s.sim.WrittenReports().size(), 3u + 300u);
    EXPECT_GE(words.load(), 50); // interleaved copies may count more than once, never less than once per pair
}

} // namespace
