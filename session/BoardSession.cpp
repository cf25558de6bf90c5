/*
 * Runs the device operations without a window: CBoardSession serves as their view and report host,
 * and Pump takes the place of a message loop. The receiver's posting hooks only bump counters and
 * notify m_wakeup. Pump and ProcessPending, on the calling thread, then handle posted data, a lost
 * device and watchdog ticks. Connect must come before any waiting, and Disconnect stops the
 * receive thread before the device closes. The destructor stops a running measurement, then
 * disconnects.
 */
#include "session/BoardSession.h"

#include "link/ReportReceiver.h"
#include "link/SubBoardTransport.h"

#include <algorithm>

CBoardSession::CBoardSession(ISubBoardTransport& transport, CIniSetting& setting, CHeadlessPrompts& prompts,
                             const CWakeup& wakeup, bool extended)
    : m_transport(transport), m_setting(setting), m_prompts(prompts), m_bExtended(extended), m_wakeup(wakeup) {
    m_pDevice = std::make_unique<CDeviceOperations>(
        CDeviceOperations::Setup{transport, m_state, prompts, *this, setting, m_tick, false, extended});
    CReportReceiver::Hooks hooks;
    // postSubBoardData and postDeviceLost only count or flag and wake the waiter; the processing
    // itself happens in ProcessPending.
    hooks.postSubBoardData = [this] {
        m_nPosted.fetch_add(1);
        m_wakeup.Notify();
    };
    hooks.handleTransferAnswer = [this](const HidReport& answer) {
        // Transfer answers go straight to the device operations without waiting for Pump.
        return m_pDevice->HandleTransferAnswer(answer);
    };
    hooks.postDeviceLost = [this] {
        m_bLost.store(true);
        m_wakeup.Notify();
    };
    // The queue's allocation failure is the window's concern; here a report is simply lost.
    m_pReceiver = std::make_unique<CReportReceiver>(transport, m_tick, m_state, std::move(hooks));
}

CBoardSession::~CBoardSession() {
    // A running measurement is stopped first, so the stop command goes out while the device is
    // still open.
    if (IsMeasuring()) {
        StopMeasure();
    }
    Disconnect();
}

bool CBoardSession::Connect() {
    if (m_transport.FindDevice() == 0 || !m_transport.OpenDevice()) {
        return false;
    }
    // A reconnect clears the gone flag left by an earlier removal.
    m_bGone = false;
    m_pReceiver->StartReceiveThread(m_setting.ReceiveInterval, false);
    m_pDevice->SendCommSettings();
    return true;
}

bool CBoardSession::WaitForDetection(int maxMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(maxMs);
    // Stops on detection, removal or a stop request. Each Pump call lasts at most kWaitSliceMs,
    // and the last one is shortened to the time left.
    while (!m_bDetected && !m_bGone && !StopRequested()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            break;
        }
        Pump(static_cast<int>(std::min<long long>(left, kWaitSliceMs)));
    }
    return m_bDetected;
}

void CBoardSession::Disconnect() {
    // The thread ends before the handle closes, so it never reads from a closed device.
    m_pReceiver->StopReceiveThread();
    m_transport.CloseDevice();
    m_pReceiver->FreeQueue();
}

void CBoardSession::StartMeasure() {
    SendCommand(MakeStartCommand());
    m_state.m_dwNextDeadline.store(m_tick.Now());
    m_state.m_bMeasuring.store(1);
}

void CBoardSession::StopMeasure() {
    SendCommand(MakeStopCommand()); // fails silently when the board is gone
    m_state.m_bMeasuring.store(0);
}

void CBoardSession::Pump(int maxMs) {
    // A negative wait counts as zero, so Pump(0) still processes whatever is pending once.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(maxMs, 0));
    for (;;) {
        // Returns as soon as anything has been handled, so callers recheck their own condition
        // after each event rather than after the full wait.
        if (ProcessPending()) {
            return;
        }
        auto wake = deadline;
        // The wait is cut short at the next watchdog tick, so timer 1 fires on time even when
        // nothing is posted.
        if (m_bWatchdog) {
            wake = std::min(wake, m_nextWatchdog);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count();
        if (left > 0) {
            m_wakeup.Wait(static_cast<int>(left));
        }
        if (Clock::now() >= deadline) {
            ProcessPending();
            return;
        }
    }
}

bool CBoardSession::ProcessPending() {
    bool any = false;
    // exchange(0) takes all posts since the last call at once, and a single OnSubBoardData call
    // stands for all of them.
    if (m_nPosted.exchange(0) > 0) {
        CReportProcessor(*m_pReceiver, m_state, *this, m_nIcModel, m_bDetectPending).OnSubBoardData();
        any = true;
    }
    if (m_bLost.exchange(false)) {
        OnDeviceGone();
        any = true;
    }
    // Timer 1: one tick per period that has passed, as a window timer would deliver them.
    while (m_bWatchdog && Clock::now() >= m_nextWatchdog) {
        m_nextWatchdog += m_watchdogPeriod;
        m_pDevice->OnWatchdogTimer();
        any = true;
    }
    return any;
}

void CBoardSession::OnDeviceGone() {
    // A closed transport means the removal has been handled already, so a second lost notice does
    // nothing.
    if (!m_transport.IsOpen()) {
        return;
    }
    SendCommand(MakeStopCommand());
    m_pReceiver->StopReceiveThread();
    m_transport.CloseDevice();
    m_pReceiver->FreeQueue();
    m_bGone = true;
    // Measuring is read before it is cleared, so the user is told only of a removal during a
    // measurement.
    const bool measurementEnded = IsMeasuring();
    if (measurementEnded) {
        m_state.m_bMeasuring.store(0);
        m_prompts.Message(QStringLiteral("Disconnect the USB device"), QStringLiteral("error"),
                          PromptIcon::Warning);
    }
    // A read that finds the node gone is all this program hears of a removal, so it counts as a
    // completed one: a flash write it cuts ends with "USB communication error".
    m_pDevice->OnSubBoardDisconnected(true, measurementEnded);
    m_nIcModel = IC_NONE;
}

// --- IDeviceView ---------------------------------------------------------------------------------

QString CBoardSession::ControlText(int controlId) const {
    const auto it = m_controlTexts.find(controlId);
    // An unset control reads as an empty string.
    return it == m_controlTexts.end() ? QString() : it->second;
}

void CBoardSession::SetControlText(int controlId, const QString& text) {
    m_controlTexts[controlId] = text;
}

void CBoardSession::SetResultField(const QString& text, ResultLook) {
    m_strResult = text;
    if (text == QLatin1String("I2C communication error")) {
        m_bI2cErrorShown = true;
        // The write goes on; say so now, since a later result replaces this one.
        m_prompts.Message(text, QString(), PromptIcon::Warning);
    }
}

void CBoardSession::StartWatchdogTimer(int periodMs) {
    // The first tick comes one period from now; ProcessPending then advances m_nextWatchdog by
    // whole periods and catches up on missed ticks.
    m_watchdogPeriod = std::chrono::milliseconds(periodMs);
    m_nextWatchdog = Clock::now() + m_watchdogPeriod;
    m_bWatchdog = true;
}

// --- IReportHost ---------------------------------------------------------------------------------

void CBoardSession::SendCommand(const HidReport& command) {
    m_pDevice->Context().Send(command);
}

void CBoardSession::OnMeasurementRecord(const LOGDATA& record) {
    ++m_nRecords;
    // onRecord is optional; records are counted even without it.
    if (onRecord) {
        onRecord(record);
    }
}

void CBoardSession::OnCommunicationError() {
    m_bCommError = true;
    m_prompts.Message(QStringLiteral("Communication error"), QStringLiteral("error"), PromptIcon::Warning);
}

void CBoardSession::OnIcModelDetected(IcModel) {
    m_bDetected = true;
    m_pDevice->CheckProfileId(); // the flash-write decision is taken again for the new model
}

void CBoardSession::HandleWordAnswer(uint16_t reg, uint16_t value) {
    m_pDevice->HandleWordAnswer(reg, value);
}

void CBoardSession::CompleteFlashWrite(const ReportPayload& answer) {
    m_pDevice->CompleteFlashWrite(answer);
}
