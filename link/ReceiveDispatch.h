#pragma once
// The receive thread's decisions, free of threads and devices so that every case can be driven with
// plain values: which answer codes reach the window, the pacing of measurement blocks to one per
// period on the wrapping 32-bit tick, and the counting of consecutive communication errors.

#include "link/LinkState.h"
#include "link/Protocol.h"

#include <cstdint>
#include <functional>

// Thread-local pacing memory.
struct PacingState {
    uint32_t lastTick = 0;         // tick of the previous measurement block
    bool wrapped = false;          // the tick has wrapped and the deadline has not yet followed it
    bool deadlineOverflow = false; // the last move of the deadline wrapped past 2^32
};

// One measurement block arriving at `now`. All arithmetic is unsigned 32 bit and wraps. An accepted
// block moves `nextDeadline` on by exactly one period from its previous value, so accepted samples stay
// on the grid laid down at "Start measure", and after a pause the lagging deadline is caught up one
// period per block.
bool PaceMeasurement(PacingState& state, uint32_t now, uint32_t& nextDeadline, uint32_t periodMs);

enum class ReportRoute {
    Drop,      // 0x00, 0x07, 0x0F-0xFF
    Queue,     // 0x01, 0x02, 0x04, 0x06, 0x0E
    Pace,      // 0x03: queued when the pacing accepts it
    CommError, // 0x05: every 33rd consecutive one while measuring
    Transfer,  // 0x08-0x0D: the transfer engine decides
};
ReportRoute RouteForCode(uint8_t code);

inline constexpr int kCommErrorsPerNotice = 33;

struct ReceiveState {
    PacingState pacing;
    int commErrors = 0; // consecutive ANS_COMM_ERROR while measuring
};

// Decides one complete 65-byte input report: true when it is to be queued for the window. Reads
// m_bMeasuring and m_dwPeriodMs, moves m_dwNextDeadline for accepted measurement blocks (unless the
// window has set a new deadline meanwhile), and hands 0x08-0x0D to `transfer` (dropped without one).
bool DecideReport(ReceiveState& state, const HidReport& report, uint32_t now, SharedLinkState& shared,
                  const std::function<bool(const HidReport&)>& transfer);
