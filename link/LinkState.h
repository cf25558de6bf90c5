#pragma once
// The words the window thread and the receive thread share without the queue lock. Each is read and
// written whole (std::atomic); none of them needs to be consistent with another.

#include <atomic>
#include <cstdint>

struct SharedLinkState {
    std::atomic<int> m_bStopThread{0};        // 1 asks the receive thread to end
    std::atomic<int> m_bMeasuring{0};         // 1 while a measurement runs
    std::atomic<uint32_t> m_dwPeriodMs{0};    // measurement period in ms
    std::atomic<uint32_t> m_dwNextDeadline{0}; // earliest tick at which the next block is accepted
    std::atomic<int> m_nWatchdogTicks{0};     // flash-write watchdog ticks since the last acknowledgement
    std::atomic<int> m_nPendingRequest{0};    // 0 none, 1 user ID, 2 initial data, 3 block write failed
};

// Values of m_nPendingRequest.
inline constexpr int kRequestNone = 0;
inline constexpr int kRequestUserId = 1;
inline constexpr int kRequestInitial = 2;
inline constexpr int kRequestFailed = 3;
