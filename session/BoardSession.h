#pragma once
// One connection to a sub board without a window, for voltaris-cli and the Python module: the
// counterpart of the main window's link, measurement and device-operation wiring. It owns the receive
// thread, the report processing and the device operations, and stands in for the window towards them:
// the edits and the result field become plain values, the window's event loop becomes Pump(), which
// waits on the receive thread's notifications and runs the watchdog timer, and the window's message
// boxes go to the prompts.
//
// Everything runs on one thread at a time (the one that uses the session), except the receive thread's
// callbacks, which only notify.

#include "session/HeadlessPrompts.h"
#include "session/Wakeup.h"
#include "common/Tick.h"
#include "device/DeviceOperations.h"
#include "link/LinkState.h"
#include "measure/ReportProcessor.h"
#include "settings/IniSetting.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

class CReportReceiver;
class ISubBoardTransport;

class CBoardSession final : public IDeviceView, public IReportHost {
public:
    CBoardSession(ISubBoardTransport& transport, CIniSetting& setting, CHeadlessPrompts& prompts,
                  const CWakeup& wakeup, bool extended);
    ~CBoardSession() override; // stops a measurement and disconnects
    CBoardSession(const CBoardSession&) = delete;
    CBoardSession& operator=(const CBoardSession&) = delete;

    // As the window connects: find and open the sub board, start the receive thread, send the
    // communication settings (which starts the IC detection). False when no sub board was found.
    bool Connect();
    // Waits up to `maxMs` for the answer of the IC detection; false when none came, or when the stop
    // request (see SetStopRequest) asked to stop waiting.
    bool WaitForDetection(int maxMs);
    // Asked between the slices of a wait that may be given up (the detection): true stops it. The
    // command line asks whether a signal came, the Python module whether Ctrl-C was pressed.
    void SetStopRequest(std::function<bool()> stopRequested) { m_stopRequested = std::move(stopRequested); }
    bool StopRequested() const { return m_stopRequested && m_stopRequested(); }
    // Stops the receive thread and closes the sub board.
    void Disconnect();

    // "Start measure" and "Stop measure".
    void StartMeasure();
    void StopMeasure();
    bool IsMeasuring() const { return m_state.m_bMeasuring.load() == 1; }

    // Processes what has arrived (queued reports, a lost device, watchdog ticks); if nothing had, waits
    // up to `maxMs` for something and processes that.
    void Pump(int maxMs);

    CDeviceOperations& Operations() { return *m_pDevice; }
    CHeadlessPrompts& Prompts() { return m_prompts; }
    bool Extended() const { return m_bExtended; }
    IcModel Model() const { return m_nIcModel; }
    bool Detected() const { return m_bDetected; }
    // The sub board went away while it was open.
    bool IsGone() const { return m_bGone; }
    // ANS_COMM_ERROR ended a measurement.
    bool CommunicationErrorEnded() const { return m_bCommError; }

    // What the window would show.
    QString ResultText() const { return m_strResult; }
    bool I2cErrorShown() const { return m_bI2cErrorShown; }
    QString StatusPane0Text() const { return m_strPane0; }

    // Called with every measurement record, in order.
    std::function<void(const LOGDATA&)> onRecord;

    // IDeviceView
    QString ControlText(int controlId) const override;
    void SetControlText(int controlId, const QString& text) override;
    void EnableControl(int, bool) override {}
    void SetIdEditReadOnly(bool) override {}
    void FocusIdEditAtEnd() override {}
    void SetResultField(const QString& text, ResultLook look) override;
    void SetStatusPane0(const QString& text) override { m_strPane0 = text; }
    void StartWatchdogTimer(int periodMs) override;
    void StopWatchdogTimer() override { m_bWatchdog = false; }
    void PumpEvents(int maxMs) override { Pump(maxMs); }
    IcModel DetectedIcModel() const override { return m_nIcModel; }
    void ArmIcDetection() override { m_bDetectPending = 1; }
    void AddLogMessage(const QString&) override {}

    // IReportHost
    void SendCommand(const HidReport& command) override;
    int32_t LogRowCount() const override { return m_nRecords; }
    void OnMeasurementRecord(const LOGDATA& record) override;
    void OnCommunicationError() override;
    void OnIcModelDetected(IcModel model) override;
    void HandleWordAnswer(uint16_t reg, uint16_t value) override;
    void CompleteFlashWrite(const ReportPayload& answer) override;

private:
    using Clock = std::chrono::steady_clock;

    bool ProcessPending();
    void OnDeviceGone();

    ISubBoardTransport& m_transport;
    CIniSetting& m_setting;
    CHeadlessPrompts& m_prompts;
    bool m_bExtended;
    std::function<bool()> m_stopRequested;
    const CWakeup& m_wakeup;
    CSystemTick m_tick;
    SharedLinkState m_state;
    std::atomic<int> m_nPosted{0};                // reports queued and not yet drained (receive thread adds)
    std::atomic<bool> m_bLost{false};             // the receive thread found the device gone
    std::unique_ptr<CDeviceOperations> m_pDevice; // before the receiver: its thread calls into it
    std::unique_ptr<CReportReceiver> m_pReceiver;

    IcModel m_nIcModel = IC_NONE;
    int m_bDetectPending = 0;
    bool m_bDetected = false;
    bool m_bGone = false;
    bool m_bCommError = false;
    int32_t m_nRecords = 0;

    std::map<int, QString> m_controlTexts;
    QString m_strResult;
    bool m_bI2cErrorShown = false;
    QString m_strPane0;
    bool m_bWatchdog = false;
    std::chrono::milliseconds m_watchdogPeriod{250};
    Clock::time_point m_nextWatchdog;
};
