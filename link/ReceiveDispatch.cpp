#include "link/ReceiveDispatch.h"

bool PaceMeasurement(PacingState& state, uint32_t now, uint32_t& nextDeadline, uint32_t periodMs) {
    if (now < state.lastTick) {
        state.wrapped = true;
    }
    state.lastTick = now;

    if (!state.deadlineOverflow) {
        if (now >= nextDeadline) {
            const uint32_t old = nextDeadline;
            nextDeadline = old + periodMs;
            if (nextDeadline < old) {
                state.deadlineOverflow = true;
            }
            return true;
        }
        if (state.wrapped) {
            // The tick has wrapped while the deadline still lies before 2^32: the deadline has passed.
            // It keeps catching up one period per block; the flag stays set until the deadline itself
            // crosses 2^32, otherwise a deadline left behind in the old range would hold every later
            // block back until the tick came round again, some 49 days on.
            const uint32_t old = nextDeadline;
            nextDeadline = old + periodMs;
            if (nextDeadline < old) {
                state.wrapped = false;
            }
            return true;
        }
        return false;
    }

    if (state.wrapped && now >= nextDeadline) {
        state.wrapped = false;
        state.deadlineOverflow = false;
        nextDeadline += periodMs;
        return true;
    }
    return false;
}

ReportRoute RouteForCode(uint8_t code) {
    switch (code) {
    case 0x01:
    case 0x02:
    case 0x04:
    case 0x06:
    case 0x0E:
        return ReportRoute::Queue;
    case 0x03:
        return ReportRoute::Pace;
    case 0x05:
        return ReportRoute::CommError;
    case 0x08:
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
        return ReportRoute::Transfer;
    default:
        return ReportRoute::Drop;
    }
}

bool DecideReport(ReceiveState& state, const HidReport& report, uint32_t now, SharedLinkState& shared,
                  const std::function<bool(const HidReport&)>& transfer) {
    const ReportRoute route = RouteForCode(P(report, 0));
    if (route == ReportRoute::CommError) {
        if (shared.m_bMeasuring.load() != 1) {
            state.commErrors = 0;
            return false;
        }
        if (++state.commErrors >= kCommErrorsPerNotice) {
            state.commErrors = 0;
            return true;
        }
        return false;
    }

    state.commErrors = 0;
    switch (route) {
    case ReportRoute::Queue:
        return true;
    case ReportRoute::Pace: {
        uint32_t seen = shared.m_dwNextDeadline.load();
        uint32_t deadline = seen;
        const bool accepted = PaceMeasurement(state.pacing, now, deadline, shared.m_dwPeriodMs.load());
        if (deadline != seen) {
            // "Start measure" may have set a fresh deadline meanwhile; that one wins.
            shared.m_dwNextDeadline.compare_exchange_strong(seen, deadline);
        }
        return accepted;
    }
    case ReportRoute::Transfer:
        return transfer ? transfer(report) : false;
    default:
        return false;
    }
}
