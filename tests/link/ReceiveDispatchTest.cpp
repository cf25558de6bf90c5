#include "link/ReceiveDispatch.h"
#include "tests/link/FakeTransport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Arrival {
    uint32_t tick;
    bool accepted;
    uint32_t deadlineAfter;
};

// Feeds measurement blocks at the given ticks and checks each verdict and the deadline after it.
void ExpectPacing(PacingState state, uint32_t deadline, uint32_t period,
                  const std::vector<Arrival>& arrivals) {
    for (const Arrival& a : arrivals) {
        EXPECT_EQ(PaceMeasurement(state, a.tick, deadline, period), a.accepted) << "block at " << a.tick;
        EXPECT_EQ(deadline, a.deadlineAfter) << "deadline after the block at " << a.tick;
    }
}

// Blocks every `spacing` ms from `first` for `count` blocks; returns the ticks of the accepted ones.
std::vector<uint32_t> AcceptedTicks(PacingState& state, uint32_t& deadline, uint32_t period, uint32_t first,
                                    uint32_t spacing, int count) {
    std::vector<uint32_t> accepted;
    for (int i = 0; i < count; ++i) {
        const uint32_t tick = first + static_cast<uint32_t>(i) * spacing;
        if (PaceMeasurement(state, tick, deadline, period)) {
            accepted.push_back(tick);
        }
    }
    return accepted;
}

TEST(Pacing, OneBlockPerPeriodFirstAtOnce) {
    const uint32_t start = 5'000'000;
    PacingState state{start, false, false};
    uint32_t deadline = start; // "Start measure" sets the deadline to the current tick
    const auto accepted = AcceptedTicks(state, deadline, 1000, start, 300, 34); // 0 .. 9900 ms
    const std::vector<uint32_t> expected = {start,        start + 1200, start + 2100, start + 3000,
                                            start + 4200, start + 5100, start + 6000, start + 7200,
                                            start + 8100, start + 9000};
    EXPECT_EQ(accepted, expected);
}

TEST(Pacing, EdgesAroundTheDeadline) {
    // One millisecond early is dropped; a period later the block is accepted and the deadline moves by
    // one period from where it stood, not from the arrival.
    ExpectPacing({4000, false, false}, 5000, 1000,
                 {{4999, false, 5000}, {5999, true, 6000}, {6000, true, 7000}});

    // A pause: the deadline stands at T when the blocks stop; the lag is caught up one period per block.
    const uint32_t T = 100'000;
    ExpectPacing({T - 200, false, false}, T, 1000,
                 {{T + 3100, true, T + 1000},
                  {T + 3400, true, T + 2000},
                  {T + 3700, true, T + 3000},
                  {T + 4000, true, T + 4000},
                  {T + 4300, true, T + 5000},
                  {T + 4600, false, T + 5000},
                  {T + 4900, false, T + 5000},
                  {T + 5200, true, T + 6000},
                  {T + 5500, false, T + 6000},
                  {T + 5800, false, T + 6000},
                  {T + 6100, true, T + 7000}});

    // The window may change the period while blocks arrive; the next accepted block uses it.
    ExpectPacing({0, false, false}, 1000, 1000, {{1000, true, 2000}});
    ExpectPacing({0, false, false}, 2000, 5000, {{2000, true, 7000}, {6999, false, 7000}});
}

TEST(Pacing, TickWrapDuringMeasurement) {
    // The tick wraps while the deadline is due shortly before 2^32: the first block after the wrap is
    // accepted and the grid continues one block per period.
    PacingState state{0xFFFFFD00, false, false};
    uint32_t deadline = 0xFFFFFF00;
    ExpectPacing(state, deadline, 1000,
                 {{0xFFFFFE00, false, 0xFFFFFF00},
                  {0x0000002C, true, 0x000002E8}, // 300 ms later, past the wrap
                  {0x00000158, false, 0x000002E8},
                  {0x00000284, false, 0x000002E8},
                  {0x000003B0, true, 0x000006D0}});

    state = {0xFFFFF000, false, false};
    deadline = 0xFFFFF100;
    const auto accepted =
        AcceptedTicks(state, deadline, 1000, 0xFFFFF000, 300, 70); // about 21 s, wrap at 4 s
    ASSERT_GE(accepted.size(), 20u);
    ASSERT_LE(accepted.size(), 22u);
    for (size_t i = 1; i < accepted.size(); ++i) {
        const uint32_t gap = accepted[i] - accepted[i - 1]; // wrapping difference
        EXPECT_GE(gap, 300u) << i;
        EXPECT_LE(gap, 1200u) << i;
    }
}

TEST(Pacing, DeadlineOverflow) {
    // Accepting at 0xFFFFFE00 moves the deadline past 2^32 to 0x1E8. Blocks whose tick is numerically
    // beyond that but has not wrapped yet are dropped, and so are wrapped ticks before the deadline.
    ExpectPacing({0xFFFFFD00, false, false}, 0xFFFFFE00, 1000,
                 {{0xFFFFFE00, true, 0x000001E8},
                  {0xFFFFFF00, false, 0x000001E8},
                  {0xFFFFFFF0, false, 0x000001E8},
                  {0x00000100, false, 0x000001E8},
                  {0x000001E7, false, 0x000001E8},
                  {0x000001E8, true, 0x000005D0},
                  {0x00000300, false, 0x000005D0},
                  {0x000005D0, true, 0x000009B8}});
}

TEST(Pacing, PauseAcrossTheWrapDoesNotStall) {
    // The blocks stop with the deadline well before 2^32 and come back after the tick has wrapped.
    // The deadline catches up period by period, then the grid goes on; the blocks must not all be
    // held back until the tick comes round to the old deadline again.
    PacingState state{0xFFFFEE00, false, false};
    uint32_t deadline = 0xFFFFF000;
    const auto accepted = AcceptedTicks(state, deadline, 1000, 0x00000500, 300, 67); // 20 s of blocks
    ASSERT_GE(accepted.size(), 5u);
    EXPECT_EQ(accepted.front(), 0x00000500u);
    size_t late = 0; // accepted in the last 10 s
    for (uint32_t t : accepted) {
        late += t >= 0x00000500 + 10'000 ? 1 : 0;
    }
    EXPECT_GE(late, 9u);
    EXPECT_LE(late, 11u);
    EXPECT_FALSE(state.wrapped);
    EXPECT_LT(deadline, 0x00000500u + 21'000);
}

TEST(Dispatch, RouteOfEveryCode) {
    for (int code = 0; code < 256; ++code) {
        ReportRoute expected = ReportRoute::Drop;
        if (code == 0x01 || code == 0x02 || code == 0x04 || code == 0x06 || code == 0x0E) {
            expected = ReportRoute::Queue;
        } else if (code == 0x03) {
            expected = ReportRoute::Pace;
        } else if (code == 0x05) {
            expected = ReportRoute::CommError;
        } else if (code >= 0x08 && code <= 0x0D) {
            expected = ReportRoute::Transfer;
        }
        EXPECT_EQ(RouteForCode(static_cast<uint8_t>(code)), expected) << "code " << code;
    }
}

TEST(Dispatch, TransferAnswersGoToTheEngine) {
    SharedLinkState shared;
    ReceiveState state;
    std::vector<uint8_t> seen;
    // An engine that queues only a failed verify (0x0C, status 1, P2 != 1) and an ended transfer.
    auto engine = [&](const HidReport& r) {
        seen.push_back(P(r, 0));
        return (P(r, 0) == 0x0C && P(r, 1) == 1 && P(r, 2) != 1) || (P(r, 0) == 0x0D && P(r, 1) == 1);
    };
    EXPECT_FALSE(DecideReport(state, MakeAnswer(0x08, 1), 0, shared, engine));
    EXPECT_FALSE(DecideReport(state, MakeAnswer(0x0C, 1, 1), 0, shared, engine));
    EXPECT_TRUE(DecideReport(state, MakeAnswer(0x0C, 1, 0), 0, shared, engine));
    EXPECT_TRUE(DecideReport(state, MakeAnswer(0x0D, 1), 0, shared, engine));
    EXPECT_FALSE(DecideReport(state, MakeAnswer(0x0D, 0), 0, shared, engine));
    EXPECT_EQ(seen, (std::vector<uint8_t>{0x08, 0x0C, 0x0C, 0x0D, 0x0D}));
    // Without an engine the answers are dropped.
    EXPECT_FALSE(DecideReport(state, MakeAnswer(0x0D, 1), 0, shared, {}));
    // Nothing else reaches the engine.
    EXPECT_TRUE(DecideReport(state, MakeAnswer(0x0E), 0, shared, engine));
    EXPECT_FALSE(DecideReport(state, MakeAnswer(0x07), 0, shared, engine));
    EXPECT_EQ(seen.size(), 5u);
}

// Feeds `count` reports with `code` and returns how many were to be queued.
int Feed(ReceiveState& state, SharedLinkState& shared, uint8_t code, int count) {
    int queued = 0;
    for (int i = 0; i < count; ++i) {
        queued += DecideReport(state, MakeAnswer(code), 0, shared, {}) ? 1 : 0;
    }
    return queued;
}

TEST(Dispatch, CommunicationErrorCounter) {
    SharedLinkState shared;
    shared.m_bMeasuring = 1;
    ReceiveState state;
    EXPECT_EQ(Feed(state, shared, ANS_COMM_ERROR, 32), 0);
    EXPECT_TRUE(DecideReport(state, MakeAnswer(ANS_COMM_ERROR), 0, shared, {})); // the 33rd
    EXPECT_EQ(Feed(state, shared, ANS_COMM_ERROR, 33), 1);                       // the 66th

    // Any other report in between starts the count again, even one that is dropped.
    for (uint8_t other :
         {ANS_MEASURE, uint8_t{0x00}, uint8_t{0x07}, uint8_t{0x42}, ANS_WORD, uint8_t{0x09}}) {
        state = {};
        EXPECT_EQ(Feed(state, shared, ANS_COMM_ERROR, 20), 0);
        Feed(state, shared, other, 1);
        EXPECT_EQ(Feed(state, shared, ANS_COMM_ERROR, 20), 0) << "after code " << int(other);
    }

    // Not measuring: dropped, and the count starts again.
    state = {};
    EXPECT_EQ(Feed(state, shared, ANS_COMM_ERROR, 20), 0);
    shared.m_bMeasuring = 0;
    EXPECT_EQ(Feed(state, shared, ANS_COMM_ERROR, 40), 0);
    shared.m_bMeasuring = 1;
    EXPECT_EQ(Feed(state, shared, ANS_COMM_ERROR, 32), 0);
    EXPECT_EQ(Feed(state, shared, ANS_COMM_ERROR, 1), 1);
}

TEST(Dispatch, MeasurementBlocksArePacedOnTheSharedDeadline) {
    SharedLinkState shared;
    shared.m_dwPeriodMs = 1000;
    shared.m_dwNextDeadline = 7000;
    ReceiveState state;
    state.pacing.lastTick = 6000;
    EXPECT_FALSE(DecideReport(state, MakeAnswer(ANS_MEASURE), 6999, shared, {}));
    EXPECT_EQ(shared.m_dwNextDeadline.load(), 7000u);
    EXPECT_TRUE(DecideReport(state, MakeAnswer(ANS_MEASURE), 7000, shared, {}));
    EXPECT_EQ(shared.m_dwNextDeadline.load(), 8000u);
    // Pacing does not depend on the measuring flag: the sub board only streams while measuring.
    EXPECT_FALSE(DecideReport(state, MakeAnswer(ANS_MEASURE), 7300, shared, {}));
}

} // namespace
