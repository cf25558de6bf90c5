// The receive thread against the simulated sub board: the whole path from a command to the queue.

#include "link/CommandSender.h"
#include "link/ReportReceiver.h"
#include "sim/SimSubBoard.h"
#include "tests/link/QueuedReports.h"
#include "tests/sim/SimTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A small transfer engine for these tests: it answers each acknowledgement with the next step,
// from the receive thread, and queues only a failed verify and the end of the transfer.
class CTestTransferDriver {
public:
    // m_blocks counts only whole 128-byte blocks, so 384 bytes give 3 blocks and any bytes past
    // the last whole block are never sent.
    CTestTransferDriver(CCommandSender& sender, uint16_t base, std::vector<uint8_t> data)
        : m_sender(sender), m_base(base), m_data(std::move(data)), m_blocks(m_data.size() / 128) {}

    // Window side: the preamble and the first step.
    void Start() {
        // Only the preamble and the prepare step go from the caller's thread, 20 ms apart. Every
        // later step is sent from OnAnswer on the receive thread as each answer arrives.
        m_sender.SendBlock(MakeTransferPreamble());
        std::this_thread::sleep_for(20ms);
        m_sender.SendBlock(StepBlock(XFER_PREPARE, 0));
    }

    // Receive side.
    bool OnAnswer(const HidReport& r) {
        // An answer whose P(r, 1) is not 1 returns false and sends nothing. Nothing is queued and
        // the transfer stalls at that step, which is what the StatusZero case in
        // TransferFailuresReachTheWindow expects.
        if (P(r, 1) != 1) {
            return false;
        }
        // The code of the answered step picks the next message: prepare leads to the first write,
        // and each write leads to the next write until the last. The last write leads to the range
        // step, the range step to the verify-data blocks, and those to the verify check. A passed
        // check leads to the end step. True is returned only for a failed check or the end step.
        switch (P(r, 0)) {
        case XFER_PREPARE:
            m_index = 0;
            SendData(XFER_WRITE);
            return false;
        case XFER_WRITE:
            // Worked example with 3 blocks: prepare sends block 0. The answers to writes 0 and 1
            // raise m_index to 1 and 2 and send those blocks. The third answer makes it 3, which
            // is not below 3, so the range step goes out with m_base and LastBlock().
            if (++m_index < m_blocks) {
                SendData(XFER_WRITE);
            } else {
                m_sender.SendBlock(StepBlock(XFER_RANGE, m_base, Address(LastBlock())));
            }
            return false;
        case XFER_RANGE:
            m_index = 0;
            SendData(XFER_VERIFY_DATA);
            return false;
        case XFER_VERIFY_DATA:
            if (++m_index < m_blocks) {
                SendData(XFER_VERIFY_DATA);
            } else {
                // The check carries the address just past the data, e.g. 0x8100 + 3 * 128 =
                // 0x8280.
                m_sender.SendBlock(StepBlock(XFER_VERIFY_CHECK, m_base, Address(PastEnd())));
            }
            return false;
        case XFER_VERIFY_CHECK:
            // A third answer byte of 1 means the check passed, so the end step is sent and nothing
            // is queued. Any other value returns true so the failed check reaches the queue.
            if (P(r, 2) == 1) {
                m_sender.SendBlock(StepBlock(XFER_END, 0));
                return false;
            }
            return true;
        case XFER_END:
            return true;
        // Answers with any other code are neither followed up nor queued.
        default:
            return false;
        }
    }

    // Both addresses are cut to 16 bits. For base 0x8100 with 3 blocks, LastBlock is 0x8200 and
    // PastEnd is 0x8280.
    uint16_t LastBlock() const { return static_cast<uint16_t>(m_base + 128 * (m_blocks - 1)); }
    uint16_t PastEnd() const { return static_cast<uint16_t>(m_base + 128 * m_blocks); }

private:
    // Low byte first: 0x8200 becomes {0x00, 0x82}.
    static std::vector<uint8_t> Address(uint16_t a) {
        return {static_cast<uint8_t>(a & 0xFF), static_cast<uint8_t>(a >> 8)};
    }
    // Sends the 128 bytes at m_index * 128, addressed at m_base + 128 * m_index. The callers keep
    // m_index below m_blocks, so the slice stays inside m_data.
    void SendData(uint8_t code) {
        const auto from = m_data.begin() + static_cast<std::ptrdiff_t>(m_index * 128);
        m_sender.SendBlock(StepBlock(code, static_cast<uint16_t>(m_base + 128 * m_index),
                                     std::vector<uint8_t>(from, from + 128)));
    }

    // The sender is held by reference. In Rig it is declared before driver, so it outlives the
    // driver.
    CCommandSender& m_sender;
    uint16_t m_base;
    std::vector<uint8_t> m_data;
    // The number of blocks, fixed at construction; m_index runs from 0 up to this value once for
    // writing and once for verifying.
    size_t m_blocks;
    size_t m_index = 0;
};

// Members are built in declaration order, so sim, tick, shared, sender and the counters exist
// before receiver is constructed with hooks that point back into this Rig.
struct Rig {
    CSimSubBoard sim;
    CSystemTick tick;
    SharedLinkState shared;
    CCommandSender sender{sim, false};
    std::atomic<int> posts{0};
    std::atomic<int> removals{0};
    std::unique_ptr<CTestTransferDriver> driver; // set before the thread starts
    CReportReceiver receiver{sim, tick, shared, Hooks()};

    // By the time this body runs the receiver is already constructed. The device is found and
    // opened here, before any test starts the receive thread.
    explicit Rig(SimOptions options = {}) : sim(options) {
        EXPECT_EQ(sim.FindDevice(), 1);
        EXPECT_TRUE(sim.OpenDevice());
    }
    // Stopping here, before members are destroyed, keeps the thread from using the driver,
    // counters or sim after they are gone.
    ~Rig() { receiver.StopReceiveThread(); }

    // Called while receiver is being initialised. The lambdas capture this, and posts and removals
    // are declared before receiver, so they already exist.
    CReportReceiver::Hooks Hooks() {
        CReportReceiver::Hooks h;
        h.postSubBoardData = [this] { posts.fetch_add(1); };
        h.postDeviceLost = [this] { removals.fetch_add(1); };
        // The driver pointer is read from the receive thread without a lock, so a test sets it
        // before starting the thread. Without a driver, every transfer answer returns false.
        h.handleTransferAnswer = [this](const HidReport& r) { return driver ? driver->OnAnswer(r) : false; };
        return h;
    }

    // Waits (bounded) for at least `count` queued reports, then takes them all.
    std::vector<ReportPayload> Take(size_t count, std::chrono::milliseconds bound = 5000ms) {
        // If the bound runs out, whatever is queued is taken anyway, possibly fewer than count;
        // callers check the codes or size.
        const auto end = Clock::now() + bound;
        while (receiver.QueuedCount() < count && Clock::now() < end) {
            std::this_thread::sleep_for(5ms);
        }
        return TakeQueued(receiver);
    }
};

TEST(ReceiverWithSim, ConnectionAndDetection) {
    SimOptions o;
    o.Model = kSimModelQX81B;
    Rig rig(o);
    // The set-comm command and the read-word request are each written as three copies. The test
    // expects one queued answer for each command, not one per copy.
    rig.receiver.StartReceiveThread(1, false);
    rig.sender.Send(MakeSetCommCommand(1, 100, 0, false));
    EXPECT_EQ(Codes(rig.Take(1)), std::vector<uint8_t>{ANS_COMM_ACK});
    rig.sender.SendReadWord(kRegisterModel);
    const auto word = rig.Take(1);
    ASSERT_EQ(Codes(word), std::vector<uint8_t>{ANS_WORD});
    EXPECT_EQ(word[0][1], kRegisterModel);
    EXPECT_EQ(Word(&word[0][2]), kSimModelQX81B);
    std::this_thread::sleep_for(300ms); // the threefold writes brought one answer each
    EXPECT_EQ(rig.receiver.QueuedCount(), 0u);
    // Exactly two postSubBoardData calls are expected, matching the two queued answers.
    EXPECT_EQ(rig.posts.load(), 2);
}

TEST(ReceiverWithSim, OneBlockPerPeriod) {
    Rig rig; // a block every 300 ms
    rig.receiver.StartReceiveThread(1, false);
    // Measuring with the next deadline set to now makes the first block due at once; later blocks
    // are taken only as the period allows.
    rig.shared.m_bMeasuring = 1;
    rig.shared.m_dwNextDeadline = rig.tick.Now();
    const auto start = Clock::now();
    rig.sender.SendStart();
    const auto first = rig.Take(1, 3000ms);
    ASSERT_EQ(Codes(first), std::vector<uint8_t>{ANS_MEASURE}); // the first block is taken at once
    EXPECT_LT(Clock::now() - start, 2s);
    std::this_thread::sleep_for(3500ms);
    // The +1 counts the first block, which Take already removed from the queue.
    const size_t paced = rig.receiver.QueuedCount() + 1;
    const int sent = rig.sim.MeasurementBlocksSent();
    const auto elapsedSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
    // About 12 blocks sent in 3.8 s and one per second taken; loose bounds for a busy machine.
    EXPECT_GE(sent, 7);
    EXPECT_GE(paced, 3u);
    // The duration_cast truncates, so after about 3.8 s elapsedSeconds is 3 and at most 5 taken
    // blocks are accepted.
    EXPECT_LE(paced, static_cast<size_t>(elapsedSeconds) + 2);
    // Fewer than half of the sent blocks may be taken, so most must have been dropped by the
    // pacing.
    EXPECT_LT(paced * 2, static_cast<size_t>(sent));
}

TEST(ReceiverWithSim, CommunicationErrorBurstWhileMeasuring) {
    SimOptions o;
    o.MeasureIntervalMs = 2;
    Rig rig(o);
    // The measurement interval of 2 ms produces a fast stream of blocks, and InjectCommErrors(40)
    // below precedes them with 40 errors.
    rig.receiver.StartReceiveThread(10, false);
    rig.shared.m_bMeasuring = 1;
    rig.shared.m_dwNextDeadline = rig.tick.Now();
    rig.sim.InjectCommErrors(40);
    rig.sender.SendStart();
    const auto queued = rig.Take(2);
    EXPECT_EQ(Codes(queued), (std::vector<uint8_t>{ANS_COMM_ERROR, ANS_MEASURE})); // the 33rd, then a block
}

TEST(ReceiverWithSim, StopDuringADrainWhileTheBoardFloods) {
    SimOptions o;
    o.MeasureIntervalMs = CSimSubBoard::kFloodIntervalMs;
    Rig rig(o);
    rig.shared.m_bMeasuring = 1;
    rig.shared.m_dwPeriodMs = 0; // every block is wanted
    rig.receiver.StartReceiveThread(0, false);
    rig.sender.SendStart();
    ASSERT_FALSE(rig.Take(1).empty());
    {
        // Holding the receiver's queue lock from the test makes the thread block as soon as it
        // tries to queue. StopReceiveThread must still return within the bound while the lock is
        // held.
        std::lock_guard<std::recursive_mutex> drain(rig.receiver.m_csQueue);
        std::this_thread::sleep_for(100ms); // the thread now waits for the lock
        const auto start = Clock::now();
        rig.receiver.StopReceiveThread();
        EXPECT_LT(Clock::now() - start, 2500ms);
    }
    // Checked after the lock is released, so the thread has ended rather than merely been told to
    // stop.
    EXPECT_FALSE(rig.receiver.IsRunning());
}

TEST(ReceiverWithSim, UnplugIsReportedAndStopIsBounded) {
    Rig rig;
    // The removal notification, and how many losses the thread had reported when it came.
    std::atomic<int> removalEvents{0};
    // Starts at -1 so the check can tell a removal event that never came apart from one that came
    // with zero losses.
    std::atomic<int> lossesAtRemoval{-1};
    rig.sim.SetDeviceEventListener([&](DeviceEvent e) {
        if (e == DeviceEvent::RemovalComplete) {
            lossesAtRemoval = rig.removals.load();
            removalEvents.fetch_add(1);
        }
    });
    rig.receiver.StartReceiveThread(1, false);
    rig.sender.SendStart();
    std::this_thread::sleep_for(100ms);
    rig.sim.Unplug();
    const auto end = Clock::now() + 5s;
    while (removalEvents.load() == 0 && Clock::now() < end) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(removalEvents.load(), 1);
    EXPECT_EQ(lossesAtRemoval.load(), 1) << "the thread reports the lost device before udev would";
    EXPECT_EQ(rig.removals.load(), 1);
    rig.sender.SendStop(); // fails silently
    const auto start = Clock::now();
    rig.receiver.StopReceiveThread();
    EXPECT_LT(Clock::now() - start, 2500ms);
    // The stop and the failed send add no second device-lost report.
    EXPECT_EQ(rig.removals.load(), 1);
    EXPECT_TRUE(rig.sim.CloseDevice());
}

// Byte i is seed + 13 * i, cut to 8 bits. With seed 0x21 the bytes run 0x21, 0x2E, 0x3B.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) {
        data[i] = static_cast<uint8_t>(seed + i * 13);
    }
    return data;
}

// Three blocks at 0x8100 run through the whole sequence. Only the end answer is queued, and the
// flash then holds the data.
TEST(ReceiverWithSim, FlashTransferEndToEnd) {
    Rig rig;
    const std::vector<uint8_t> data = Pattern(3 * 128, 0x21);
    rig.driver = std::make_unique<CTestTransferDriver>(rig.sender, 0x8100, data);
    rig.receiver.StartReceiveThread(1, false);
    rig.driver->Start();
    const auto end = rig.Take(1);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0][0], XFER_END);
    EXPECT_EQ(end[0][1], 1);
    EXPECT_EQ(rig.sim.ReadFlash(0x8100, data.size()), data);

    // The messages and their addresses, in order.
    const auto blocks = rig.sim.ReceivedBlocks();
    // For the data steps, the second word is the first two data bytes, because the data follows
    // the address in each block.
    const struct {
        uint8_t code;
        uint16_t first, second;
    } expected[] = {
        {0x00, 0x1507, 0x0000}, // preamble 00 07 15 00
        {XFER_PREPARE, 0, 0},
        {XFER_WRITE, 0x8100, Word(&data[0])},
        {XFER_WRITE, 0x8180, Word(&data[128])},
        {XFER_WRITE, 0x8200, Word(&data[256])},
        {XFER_RANGE, 0x8100, 0x8200},
        {XFER_VERIFY_DATA, 0x8100, Word(&data[0])},
        {XFER_VERIFY_DATA, 0x8180, Word(&data[128])},
        {XFER_VERIFY_DATA, 0x8200, Word(&data[256])},
        {XFER_VERIFY_CHECK, 0x8100, 0x8280},
        {XFER_END, 0, 0},
    };
    // ReceivedBlocks must list the preamble and the ten steps in exactly this order.
    ASSERT_EQ(blocks.size(), std::size(expected));
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i][0], expected[i].code) << i;
        EXPECT_EQ(Word(&blocks[i][1]), expected[i].first) << i;
        EXPECT_EQ(Word(&blocks[i][3]), expected[i].second) << i;
    }

    // The block at 0x8180 carries the user ID; the IC reads it back decoded.
    rig.sender.SendReadWord(0x37);
    const auto high = rig.Take(1);
    ASSERT_EQ(Codes(high), std::vector<uint8_t>{ANS_WORD});
    // data[130] is the second word of the block at 0x8180 (128 + 2). The expected register value
    // is that word plus 0x55AA, kept to 16 bits by the cast.
    EXPECT_EQ(Word(&high[0][2]), static_cast<uint16_t>(Word(&data[130]) + 0x55AA));
}

// Each scope has its own Rig with one fault, and the Rig destructor stops the thread before the
// next scope starts.
TEST(ReceiverWithSim, TransferFailuresReachTheWindow) {
    const std::vector<uint8_t> data = Pattern(128, 0x40);
    {
        Rig rig;
        rig.driver = std::make_unique<CTestTransferDriver>(rig.sender, 0xA000, data);
        rig.sim.InjectVerifyMismatch();
        rig.receiver.StartReceiveThread(1, false);
        rig.driver->Start();
        const auto queued = rig.Take(1);
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0][0], XFER_VERIFY_CHECK);
        EXPECT_EQ(queued[0][1], 1);
        EXPECT_EQ(queued[0][2], 0);
        std::this_thread::sleep_for(200ms);
        // The failed check was queued, so the driver sends no end step and the verify check stays
        // the last block received.
        EXPECT_EQ(rig.sim.ReceivedBlocks().back()[0], XFER_VERIFY_CHECK); // no end step follows
    }
    {
        Rig rig;
        rig.driver = std::make_unique<CTestTransferDriver>(rig.sender, 0xA000, data);
        rig.sim.FailTransferStep(XFER_WRITE, SimStepFault::I2cError);
        rig.receiver.StartReceiveThread(1, false);
        rig.driver->Start();
        EXPECT_EQ(Codes(rig.Take(1)), std::vector<uint8_t>{ANS_I2C_ERROR});
        std::this_thread::sleep_for(200ms);
        // The I2C error answer does not reach OnAnswer as a write answer, so no further write
        // follows.
        EXPECT_EQ(rig.sim.ReceivedBlocks().size(), 3u); // preamble, prepare, the failed write
    }
    {
        Rig rig;
        rig.driver = std::make_unique<CTestTransferDriver>(rig.sender, 0xA000, data);
        rig.sim.FailTransferStep(XFER_RANGE, SimStepFault::StatusZero);
        rig.receiver.StartReceiveThread(1, false);
        rig.driver->Start();
        std::this_thread::sleep_for(500ms);
        // The range answer has status 0, so OnAnswer returns false without sending anything and
        // the transfer stops there.
        EXPECT_EQ(rig.receiver.QueuedCount(), 0u); // status 0: dropped, the transfer stalls
        EXPECT_EQ(rig.sim.ReceivedBlocks().back()[0], XFER_RANGE);
    }
}

} // namespace
