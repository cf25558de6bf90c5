/*
 * Runs CReportReceiver's receive thread over CFakeTransport and CManualTick, with hooks that only
 * count what the thread hands to the window. Each test pushes raw reports into the fake transport,
 * waits with WaitDrained until the thread has read them all, then inspects the queue through
 * TakeQueued, QueuedCount or TakeHead. SharedLinkState holds what the test and the thread share:
 * the measuring flag, the next pacing deadline, and the period, which StartReceiveThread stores as
 * its first argument times 1000 ms. The engine must be set before the thread starts, and locking
 * m_csQueue directly plays the window's side of the queue.
 */
#include "link/ReportReceiver.h"
#include "tests/link/FakeTransport.h"
#include "tests/link/QueuedReports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A receiver over the fake transport, counting what the thread hands to the window.
struct ReceiverFixture {
    CFakeTransport transport;
    CManualTick tick{1000};
    SharedLinkState shared;
    std::atomic<int> posts{0};
    std::atomic<int> removals{0};
    std::atomic<int> allocationErrors{0};
    std::function<bool(const HidReport&)> engine; // set before StartReceiveThread
    // Declared last because members are built in declaration order, and the receiver is built over
    // the transport, tick, shared state and counters above.
    CReportReceiver receiver{transport, tick, shared, MakeHooks()};

    CReportReceiver::Hooks MakeHooks() {
        CReportReceiver::Hooks hooks;
        hooks.postSubBoardData = [this] { posts.fetch_add(1); };
        // The engine is read through this at call time, so assigning it after construction still
        // takes effect; with no engine every transfer answer is refused and dropped.
        hooks.handleTransferAnswer = [this](const HidReport& r) { return engine ? engine(r) : false; };
        hooks.postDeviceLost = [this] { removals.fetch_add(1); };
        hooks.postAllocationError = [this] { allocationErrors.fetch_add(1); };
        return hooks;
    }

    std::vector<ReportPayload> TakeAll() { return TakeQueued(receiver); }
};

// Checks pred every 2 ms and returns false once bound has passed, so a condition that never comes
// true fails the ASSERT instead of hanging the test.
template <typename Pred> bool WaitFor(Pred pred, std::chrono::milliseconds bound = 5000ms) {
    const auto end = Clock::now() + bound;
    while (!pred()) {
        if (Clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

TEST(ReportReceiver, StoppingInterruptsTheWaitingRead) {
    ReceiverFixture f;
    f.receiver.StartReceiveThread(1, false);
    ASSERT_TRUE(f.transport.WaitDrained()); // the thread waits in a read with nothing to come
    f.receiver.StopReceiveThread();
    EXPECT_FALSE(f.receiver.IsRunning());
    EXPECT_EQ(f.transport.InterruptedReads(), 1) << "the read ended at once, not at its time-out";
}

TEST(ReportReceiver, QueuesWhatTheWindowMustSeeInOrder) {
    ReceiverFixture f;
    f.engine = [](const HidReport& r) { return P(r, 0) == 0x0C && P(r, 1) == 1 && P(r, 2) != 1; };
    // Measuring is on and the deadline equals the current tick 1000, so the first measurement
    // block is due at once.
    f.shared.m_bMeasuring = 1;
    f.shared.m_dwNextDeadline = f.tick.Now();
    f.receiver.StartReceiveThread(1, false);
    ASSERT_TRUE(f.receiver.IsRunning());
    EXPECT_EQ(f.shared.m_dwPeriodMs.load(), 1000u);

    HidReport measure = MakeAnswer(ANS_MEASURE, 77);
    // Bytes 0 and 1 already hold the code and 77; from byte 2 each byte gets n*3 cut to a byte, so
    // every position differs from its neighbours.
    for (size_t n = 2; n < kPayloadSize; ++n) {
        P(measure, n) = static_cast<uint8_t>(n * 3); // every payload byte must survive the copy
    }
    HidReport word = MakeAnswer(ANS_WORD, 0x1B);
    PutWord(&P(word, 2), 0x0151);
    std::vector<uint8_t> shortReport(64, 0x01); // one byte short
    HidReport numbered = MakeAnswer(ANS_COMM_ACK);
    numbered[0] = 0x5; // the report-ID byte of an input report is ignored

    for (const HidReport& r :
         {MakeAnswer(0x00), MakeAnswer(ANS_COMM_ACK), MakeAnswer(0x02), measure, MakeAnswer(ANS_MEASURE),
          MakeAnswer(0x04), word, MakeAnswer(0x07), MakeAnswer(0x0E), MakeAnswer(0x0F), MakeAnswer(0xFF),
          MakeAnswer(0x0C, 1, 1), MakeAnswer(0x0C, 1, 0), MakeAnswer(0x0C, 0, 0), numbered}) {
        f.transport.Push(r);
    }
    f.transport.PushBytes(shortReport);
    f.transport.PushBytes({}); // a failed read
    f.transport.Push(MakeAnswer(0x02));
    ASSERT_TRUE(f.transport.WaitDrained());

    const auto queued = f.TakeAll();
    // Traced: 0x00, 0x07, 0x0F and 0xFF are dropped; the second ANS_MEASURE at the same tick
    // misses the deadline the first moved to 2000; the engine refuses 0x0C with P2 == 1 or status
    // 0; the 64-byte report and the empty read add nothing; the numbered ACK and the final 0x02
    // come last.
    EXPECT_EQ(Codes(queued), (std::vector<uint8_t>{0x01, 0x02, 0x03, 0x04, 0x06, 0x0E, 0x0C, 0x01, 0x02}));
    EXPECT_EQ(f.posts.load(), 9);
    ASSERT_EQ(queued.size(), 9u);
    for (size_t n = 0; n < kPayloadSize; ++n) {
        EXPECT_EQ(queued[2][n], P(measure, n)) << "P" << n;
    }
    EXPECT_EQ(Word(&queued[4][2]), 0x0151);
    f.receiver.StopReceiveThread();
    EXPECT_FALSE(f.receiver.IsRunning());
}

TEST(ReportReceiver, TimeoutsAndFailedReadsKeepTheErrorCount) {
    ReceiverFixture f;
    f.shared.m_bMeasuring = 1;
    f.receiver.StartReceiveThread(1, false);
    // Sixteen errors, then a failed read, a short report and a time-out, then sixteen more make 32
    // in a row: none of the three in between breaks the run, so only the 33rd is queued.
    for (int i = 0; i < 16; ++i) {
        f.transport.Push(MakeAnswer(ANS_COMM_ERROR));
    }
    f.transport.PushBytes({});                             // failed read
    f.transport.PushBytes(std::vector<uint8_t>(10, 0x03)); // short report: never dispatched
    ASSERT_TRUE(f.transport.WaitDrained());
    const int reads = f.transport.ReadCount();
    // With nothing pushed, the read count only grows when a read ends by its time-out.
    ASSERT_TRUE(WaitFor([&] { return f.transport.ReadCount() > reads; }, 3000ms)); // one read times out
    for (int i = 0; i < 16; ++i) {
        f.transport.Push(MakeAnswer(ANS_COMM_ERROR));
    }
    ASSERT_TRUE(f.transport.WaitDrained());
    EXPECT_EQ(f.receiver.QueuedCount(), 0u);
    f.transport.Push(MakeAnswer(ANS_COMM_ERROR)); // the 33rd in a row
    ASSERT_TRUE(f.transport.WaitDrained());
    EXPECT_EQ(Codes(f.TakeAll()), std::vector<uint8_t>{ANS_COMM_ERROR});
}

TEST(ReportReceiver, PacesOnTheInjectedTick) {
    ReceiverFixture f;
    f.shared.m_bMeasuring = 1;
    f.shared.m_dwNextDeadline = f.tick.Now();
    f.receiver.StartReceiveThread(1, false);
    int expected = 0;
    // Tick and deadline start at 1000 with a 1000 ms period: 1000 is accepted and moves the
    // deadline to 2000; 1300, 1600, 1900 and 1999 are early; 2000 is accepted and moves it to
    // 3000; 2300 is early.
    for (uint32_t step : {0u, 300u, 300u, 300u, 99u, 1u, 300u}) { // accepted at +0 and +1000 only
        f.tick.Advance(step);
        f.transport.Push(MakeAnswer(ANS_MEASURE));
        ASSERT_TRUE(f.transport.WaitDrained());
        expected += (step == 0 || step == 1) ? 1 : 0;
        EXPECT_EQ(static_cast<int>(f.receiver.QueuedCount()), expected) << "tick " << f.tick.Now();
    }
    EXPECT_EQ(f.shared.m_dwNextDeadline.load(), 1000u + 2000u);
}

TEST(ReportReceiver, DeviceGoneIsReportedOnceAndReadingStops) {
    ReceiverFixture f;
    f.receiver.StartReceiveThread(1, false);
    f.transport.Push(MakeAnswer(ANS_COMM_ACK));
    ASSERT_TRUE(f.transport.WaitDrained());
    f.transport.Vanish();
    ASSERT_TRUE(WaitFor([&] { return f.removals.load() > 0; }));
    const int reads = f.transport.ReadCount();
    // The read count must not move for 300 ms: once the device is gone the thread issues no
    // further reads, and the loss is posted only once.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(f.transport.ReadCount(), reads);
    EXPECT_EQ(f.removals.load(), 1);

    const auto start = Clock::now();
    f.receiver.StopReceiveThread();
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_EQ(f.receiver.QueuedCount(), 1u); // what came before stays for the window
}

TEST(ReportReceiver, StopWhileTheWindowHoldsTheQueueLock) {
    ReceiverFixture f;
    f.receiver.StartReceiveThread(1, false);
    {
        // Holding the recursive queue lock plays the window in the middle of draining the queue.
        std::lock_guard<std::recursive_mutex> drain(f.receiver.m_csQueue);
        f.transport.Push(MakeAnswer(ANS_WORD, 0x1B));
        // The thread takes the report and then waits for the lock.
        ASSERT_TRUE(WaitFor([&] { return f.transport.Pending() == 0; }));
        std::this_thread::sleep_for(50ms);
        const auto start = Clock::now();
        f.receiver.StopReceiveThread(); // from inside the drain
        // The caller holds the lock the thread waits for, so stopping must end that wait, within
        // 2.5 s, rather than wait for the thread.
        EXPECT_LT(Clock::now() - start, 2500ms);
        EXPECT_FALSE(f.receiver.IsRunning());
    }
    EXPECT_EQ(f.receiver.QueuedCount(), 0u); // the report waiting for the lock was dropped
    EXPECT_EQ(f.posts.load(), 0);
}

TEST(ReportReceiver, WindowDrainDelaysButLosesNothing) {
    ReceiverFixture f;
    f.receiver.StartReceiveThread(1, false);
    {
        std::lock_guard<std::recursive_mutex> drain(f.receiver.m_csQueue);
        f.transport.Push(MakeAnswer(0x02));
        f.transport.Push(MakeAnswer(0x04));
        // While the lock is held nothing is queued or posted; after release both reports arrive in
        // order, so the drain only delays them.
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(f.posts.load(), 0);
    }
    ASSERT_TRUE(f.transport.WaitDrained());
    EXPECT_EQ(Codes(f.TakeAll()), (std::vector<uint8_t>{0x02, 0x04}));
    EXPECT_EQ(f.posts.load(), 2);
}

TEST(ReportReceiver, StopsWithinABoundWhileTheDeviceIsSilent) {
    ReceiverFixture f;
    f.receiver.StartReceiveThread(1, false);
    ASSERT_TRUE(WaitFor([&] { return f.transport.ReadCount() >= 1; }));
    const auto start = Clock::now();
    f.receiver.StopReceiveThread();
    EXPECT_LT(Clock::now() - start, 2500ms);
    f.receiver.StopReceiveThread(); // no thread: nothing happens
    EXPECT_FALSE(f.receiver.IsRunning());
}

TEST(ReportReceiver, DemoModeOnlyStoresThePeriod) {
    ReceiverFixture f;
    // Demo mode stores 7 × 1000 = 7000 ms as the period but starts no thread and issues no read.
    f.receiver.StartReceiveThread(7, true);
    EXPECT_FALSE(f.receiver.IsRunning());
    EXPECT_EQ(f.shared.m_dwPeriodMs.load(), 7000u);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(f.transport.ReadCount(), 0);

    // A running thread is not started twice; the period still changes.
    f.receiver.StartReceiveThread(1, false);
    ASSERT_TRUE(f.receiver.IsRunning());
    f.receiver.StartReceiveThread(300, false);
    EXPECT_EQ(f.shared.m_dwPeriodMs.load(), 300000u);
    f.receiver.StopReceiveThread();
}

TEST(ReportReceiver, AllocationFailureIsReportedAndTheThreadGoesOn) {
    ReceiverFixture f;
    // The first allocation fails, so the ACK is lost and reported once; the next ANS_WORD is still
    // queued and posted, so the thread goes on reading.
    f.receiver.FailAllocationsForTest(1);
    f.receiver.StartReceiveThread(1, false);
    f.transport.Push(MakeAnswer(ANS_COMM_ACK));
    f.transport.Push(MakeAnswer(ANS_WORD));
    ASSERT_TRUE(f.transport.WaitDrained());
    EXPECT_EQ(f.allocationErrors.load(), 1);
    EXPECT_EQ(Codes(f.TakeAll()), std::vector<uint8_t>{ANS_WORD});
    EXPECT_EQ(f.posts.load(), 1);
}

TEST(ReportReceiver, WindowSideOfTheQueue) {
    ReceiverFixture f;
    ReportPayload p{};
    p[0] = 0x06;
    p[63] = 0xEE;
    f.receiver.QueueForTest(p);
    p[0] = 0x01;
    f.receiver.QueueForTest(p);
    EXPECT_EQ(f.posts.load(), 2);
    {
        std::lock_guard<std::recursive_mutex> drain(f.receiver.m_csQueue); // recursive: the calls lock again
        EXPECT_EQ(f.receiver.QueuedCount(), 2u);
        ReportPayload out{};
        ASSERT_TRUE(f.receiver.TakeHead(out));
        EXPECT_EQ(out[0], 0x06);
        EXPECT_EQ(out[63], 0xEE);
    }
    // FreeQueue discards what is left, here the 0x01 payload, so TakeHead then finds the queue
    // empty.
    f.receiver.FreeQueue();
    ReportPayload out{};
    EXPECT_FALSE(f.receiver.TakeHead(out));
}

} // namespace
