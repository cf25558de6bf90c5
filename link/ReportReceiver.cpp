#include "link/ReportReceiver.h"

#include "link/ReceiveDispatch.h"
#include "link/SubBoardTransport.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>

namespace {

constexpr int kReadTimeoutMs = 1000;
// While the device is gone the thread only waits for its stop; it looks at the flag this often.
constexpr auto kGonePollInterval = std::chrono::milliseconds(20);
constexpr auto kFailedReadPause = std::chrono::milliseconds(10);
// How often the thread retries the queue lock while the window holds it for a drain.
constexpr auto kLockRetryInterval = std::chrono::milliseconds(2);

} // namespace

CReportReceiver::CReportReceiver(ISubBoardTransport& transport, ITickSource& tick, SharedLinkState& state,
                                 Hooks hooks)
    : m_transport(transport), m_tick(tick), m_state(state), m_hooks(std::move(hooks)) {}

CReportReceiver::~CReportReceiver() {
    StopReceiveThread();
}

void CReportReceiver::StartReceiveThread(unsigned periodSec, bool demoMode) {
    m_state.m_dwPeriodMs.store(static_cast<uint32_t>(periodSec) * 1000u);
    if (demoMode || m_pReceiveThread) {
        return;
    }
    m_state.m_bStopThread.store(0);
    m_bDeviceLost.store(false);
    try {
        m_pReceiveThread = std::make_unique<std::thread>(&CReportReceiver::ReceiveThread, this);
    } catch (const std::system_error&) {
        m_pReceiveThread.reset(); // no thread: nothing else happens
    }
}

void CReportReceiver::StopReceiveThread() {
    if (!m_pReceiveThread) {
        return;
    }
    m_state.m_bStopThread.store(1);
    m_transport.InterruptRead(); // the thread need not wait out its read
    if (m_pReceiveThread->joinable()) {
        m_pReceiveThread->join();
    }
    m_pReceiveThread.reset();
}

size_t CReportReceiver::QueuedCount() {
    std::lock_guard<std::recursive_mutex> lock(m_csQueue);
    return m_ReportQueue.size();
}

bool CReportReceiver::TakeHead(ReportPayload& out) {
    std::lock_guard<std::recursive_mutex> lock(m_csQueue);
    if (m_ReportQueue.empty()) {
        return false;
    }
    out = m_ReportQueue.front();
    m_ReportQueue.pop_front();
    if (m_takenTap) {
        m_takenTap(out);
    }
    return true;
}

void CReportReceiver::SetTapsForTest(PayloadTap queued, PayloadTap taken) {
    std::lock_guard<std::recursive_mutex> lock(m_csQueue);
    m_queuedTap = std::move(queued);
    m_takenTap = std::move(taken);
}

void CReportReceiver::FreeQueue() {
    std::lock_guard<std::recursive_mutex> lock(m_csQueue);
    m_ReportQueue.clear();
}

void CReportReceiver::QueueForTest(const ReportPayload& payload) {
    HidReport report{};
    std::copy(payload.begin(), payload.end(), report.begin() + 1);
    Queue(report);
}

bool CReportReceiver::Queue(const HidReport& report) {
    ReportPayload payload;
    std::copy(report.begin() + 1, report.end(), payload.begin());

    // The window holds the lock for a whole drain, message boxes included. Waiting for it in steps
    // keeps the stop flag in sight, so StopReceiveThread never waits on a drain; a report still
    // waiting when the stop comes is dropped.
    std::unique_lock<std::recursive_mutex> lock(m_csQueue, std::defer_lock);
    while (!lock.try_lock()) {
        if (m_state.m_bStopThread.load() == 1) {
            return false;
        }
        std::this_thread::sleep_for(kLockRetryInterval);
    }

    bool allocated = true;
    if (m_nFailAllocations.load() > 0) {
        m_nFailAllocations.fetch_sub(1);
        allocated = false;
    } else {
        try {
            m_ReportQueue.push_back(payload);
        } catch (const std::bad_alloc&) {
            allocated = false;
        }
        if (allocated && m_queuedTap) {
            m_queuedTap(payload);
        }
    }
    lock.unlock();

    if (!allocated) {
        if (m_hooks.postAllocationError) {
            m_hooks.postAllocationError();
        }
        return false;
    }
    if (m_hooks.postSubBoardData) {
        m_hooks.postSubBoardData();
    }
    return true;
}

void CReportReceiver::ReceiveThread() {
    // Named for top -H, gdb and the receive benchmark, which reads this thread's CPU time.
    pthread_setname_np(pthread_self(), "ReceiveThread");
    ReceiveState state;
    state.pacing.lastTick = m_tick.Now();
    HidReport buffer{};
    bool gone = false;

    do {
        if (gone) {
            // The device vanished under a read; the window has been told and will stop this thread
            // before it closes the device. Nothing is read meanwhile.
            std::this_thread::sleep_for(kGonePollInterval);
            continue;
        }
        const int got = m_transport.ReadReport(buffer.data(), buffer.size(), kReadTimeoutMs);
        if (got == ISubBoardTransport::kReadGone) {
            gone = true;
            m_bDeviceLost.store(true);
            if (m_hooks.postDeviceLost) {
                m_hooks.postDeviceLost();
            }
            continue;
        }
        if (got == ISubBoardTransport::kReadFailed) {
            // Silent, but a device that fails every read at once must not turn this into a busy loop.
            std::this_thread::sleep_for(kFailedReadPause);
            continue;
        }
        if (got != static_cast<int>(kReportSize)) {
            continue; // time-out or short report: silent
        }
        if (DecideReport(state, buffer, m_tick.Now(), m_state, m_hooks.handleTransferAnswer)) {
            Queue(buffer);
        }
    } while (m_state.m_bStopThread.load() != 1);
}
