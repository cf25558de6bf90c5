#pragma once
// The receive thread and the report queue.
//
// The thread reads one input report at a time (1000 ms time-out), drops what the window need not
// see, paces measurement blocks to one per period on the 32-bit tick, hands transfer acknowledgements
// (0x08-0x0D) to the transfer engine, and appends every other wanted report's payload to
// m_ReportQueue under m_csQueue, then posts one notification per appended report.
//
// The window drains the queue on its own thread, holding m_csQueue for the whole drain (message boxes
// shown meanwhile included). The thread therefore never blocks on that lock unboundedly: while it
// waits for it, it keeps checking the stop flag, so StopReceiveThread returns within about a second
// even when called from inside a drain.

#include "common/Tick.h"
#include "link/LinkState.h"
#include "link/Protocol.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class ISubBoardTransport;

class CReportReceiver {
public:
    struct Hooks {
        // WM_SUBBOARD_DATA: called on the receive thread once per appended report.
        std::function<void()> postSubBoardData;
        // HandleTransferAnswer for codes 0x08-0x0D (receive thread); returns whether the report is to
        // be queued. Without a handler those reports are dropped.
        std::function<bool(const HidReport&)> handleTransferAnswer;
        // The device vanished under a read: the cable is out, a completed removal of the open device,
        // usually noticed here before udev reports it; receive thread, once per thread run.
        std::function<void()> postDeviceLost;
        // A report could not be queued for lack of memory; the window shows "Memory Allocation Error!".
        std::function<void()> postAllocationError;
    };

    CReportReceiver(ISubBoardTransport& transport, ITickSource& tick, SharedLinkState& state, Hooks hooks);
    ~CReportReceiver(); // stops the thread
    CReportReceiver(const CReportReceiver&) = delete;
    CReportReceiver& operator=(const CReportReceiver&) = delete;

    // Sets m_dwPeriodMs = period x 1000 in every mode; starts the thread only when not in a demo mode
    // and none runs yet.
    void StartReceiveThread(unsigned periodSec, bool demoMode);
    // Sets the stop flag, interrupts the waiting read and joins the thread (a second at most when the
    // transport cannot interrupt its reads); a no-op without a thread.
    void StopReceiveThread();
    bool IsRunning() const { return m_pReceiveThread != nullptr; }
    // True once the running thread's device vanished under a read (postDeviceLost has been called),
    // until the next start. The notice itself is queued; this lets a udev event that overtakes it see
    // that the open device is already gone.
    bool HasLostDevice() const { return m_bDeviceLost.load(); }

    // Window side of the queue. Hold m_csQueue (recursive) around QueuedCount/TakeHead.
    std::recursive_mutex m_csQueue;
    size_t QueuedCount();
    bool TakeHead(ReportPayload& out); // false when the queue is empty
    void FreeQueue();                  // drops every queued report (after the thread has ended)

    // Test hook: appends a report as the thread would (no pacing), and posts.
    void QueueForTest(const ReportPayload& payload);
    // Test hook: the next `count` reports to be queued fail as if memory had run out.
    void FailAllocationsForTest(int count) { m_nFailAllocations.store(count); }
    // Test hook: `queued` sees every payload as it is appended (receive thread), `taken` every payload
    // as TakeHead hands it to the window (window thread); both run under m_csQueue.
    using PayloadTap = std::function<void(const ReportPayload&)>;
    void SetTapsForTest(PayloadTap queued, PayloadTap taken);

private:
    void ReceiveThread();
    bool Queue(const HidReport& report);

    ISubBoardTransport& m_transport;
    ITickSource& m_tick;
    SharedLinkState& m_state;
    Hooks m_hooks;
    std::deque<ReportPayload> m_ReportQueue;
    std::unique_ptr<std::thread> m_pReceiveThread;
    std::atomic<int> m_nFailAllocations{0};
    std::atomic<bool> m_bDeviceLost{false};
    PayloadTap m_queuedTap; // guarded by m_csQueue
    PayloadTap m_takenTap;  // guarded by m_csQueue
};
