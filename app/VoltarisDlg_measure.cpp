// Measurement control (start, stop, the control states, the timers) and the window's side of the
// report processing (CReportProcessor): what detection, records and communication errors change on screen.

#include "app/BatteryPictures.h"
#include "app/BatteryView.h"
#include "app/VoltarisDlg.h"
#include "device/ui/DeviceViewHelpers.h"
#include "common/TextFormat.h"
#include "link/ReportReceiver.h"
#include "link/SubBoardTransport.h"
#include "log/LogListModel.h"
#include "measure/MeasurementRecord.h"
#include "measure/ReportProcessor.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Starts and stops measurement and switches the controls between their measuring and stopped
// states. In mode 0 the board gets start and stop commands; in the demo modes timer 2 produces the
// records instead. Each path sets the measuring flag and begins or ends the journal. Every batch
// of sub board data goes through a new CReportProcessor with a CWindowReportHost. The host passes
// each record to AppendSample and turns errors and IC detection into control changes. AppendSample
// fills the list, battery picture and panel edits, updates the graph and then emits
// recordAppended, which the journal writes.
void CVoltarisDlg::OnStartMeasure() {
    // Mode 2 skips the device check and runs without a board.
    if (m_nDemoMode == 0 || m_nDemoMode == 1) {
        if (!IsDeviceOpen()) {
            Prompts().Message(QStringLiteral("Sub board was not found"), QStringLiteral("error"), PromptIcon::Warning);
            return;
        }
    }
    if (m_nDemoMode == 0) {
        SendCommand(MakeStartCommand());
        // The deadline starts at the current tick, and the measuring flag is set only after the
        // start command has gone out.
        m_state.m_dwNextDeadline.store(m_pTick->Now());
        m_state.m_bMeasuring.store(1);
        SetMeasuringControls();
        BeginJournal();
        return;
    }
    // Demo modes: a timer stands in for the sub board; the first sample comes at once.
    m_timer2.start(static_cast<int>(m_setting.ReceiveInterval) * 1000);
    m_state.m_bMeasuring.store(1);
    SetMeasuringControls();
    m_demo.SetSteps(m_setting.ReceiveInterval);
    BeginJournal();
    // This runs after BeginJournal, so the journal has begun before the first record's
    // recordAppended reaches it.
    AddDemoRecord();
}

void CVoltarisDlg::OnStopMeasure() {
    if (m_nDemoMode == 0) {
        SendCommand(MakeStopCommand());
    } else {
        m_timer2.stop();
    }
    m_state.m_bMeasuring.store(0);
    SetStoppedControls();
    EndJournal();
}

void CVoltarisDlg::SetMeasuringControls() {
    // Of these controls, only 1001 is enabled while measuring; edit 1044 is read-only in both
    // states.
    for (int id : {1009, 1000, 1040, 1041}) {
        SetControlEnabled(id, false);
    }
    SetControlEnabled(1001, true);
    Edit(1044)->setReadOnly(true);
    for (int command : {IDM_LOADLOG, IDM_USERID, IDM_INITIAL}) {
        MenuAction(command)->setEnabled(false);
    }
}

void CVoltarisDlg::SetStoppedControls() {
    for (int id : {1009, 1000, 1040}) {
        SetControlEnabled(id, true);
    }
    SetControlEnabled(1001, false);
    // Without a flash image, 1041 and 1062 keep whatever state they had.
    if (HoldsFlashImage()) {
        SetControlEnabled(1041, true);
        SetControlEnabled(1062, true);
    }
    Edit(1044)->setReadOnly(true);
    MenuAction(IDM_LOADLOG)->setEnabled(true);
    MenuAction(IDM_USERID)->setEnabled(true);
    // For any other model, the Initial menu item stays as it was, for example disabled by
    // SetMeasuringControls.
    if (m_nIcModel == IC_QX81C) {
        MenuAction(IDM_INITIAL)->setEnabled(true);
    }
}

void CVoltarisDlg::EnableControlsAfterWrite() { m_pDevice->EnableControlsAfterWrite(); }

void CVoltarisDlg::ShowIntervalStatus(unsigned period, unsigned commType, unsigned clock) {
    // With comm type 0, period 5 and clock 100, this gives "Interval : 5 sec / I2C : 100 kHz"; any
    // other type shows SOLO with no clock.
    const QString text = commType == 0 ? QFormat("Interval : %d sec / I2C : %d kHz", period, clock)
                                       : QFormat("Interval : %d sec / SOLO", period);
    m_statusPanes[2]->setText(text);
}

void CVoltarisDlg::OnTimer(int id) {
    // Any other timer id is ignored.
    if (id == kTimerWatchdog) {
        m_pDevice->OnWatchdogTimer();
    } else if (id == kTimerDemo) {
        AddDemoRecord();
    }
}

namespace {

// The window as the host of the report processing: what each processed answer changes on screen.
class CWindowReportHost final : public IReportHost {
public:
    explicit CWindowReportHost(CVoltarisDlg& dlg) : m_dlg(dlg) {}

    void SendCommand(const HidReport& command) override { m_dlg.SendCommand(command); }
    int32_t LogRowCount() const override { return m_dlg.ListModel()->RowCount(); }
    void OnMeasurementRecord(const LOGDATA& record) override { m_dlg.AppendSample(record); }
    void OnCommunicationError() override {
        // Only the controls and journal change here; the measuring flag is not cleared in this
        // method.
        m_dlg.SetStoppedControls();
        m_dlg.EndJournal();
        m_dlg.Prompts().Message(QStringLiteral("Communication error"), QStringLiteral("error"),
                                PromptIcon::Warning);
    }
    void OnIcModelDetected(IcModel model) override {
        // The item is disabled first and enabled again only for a QX81C on an open board in mode
        // 0. Otherwise the model pane is set to empty text.
        m_dlg.MenuAction(IDM_INITIAL)->setEnabled(false);
        QString text;
        if (m_dlg.IsDeviceOpen() && m_dlg.m_nDemoMode == 0) {
            text = DetectedModelPaneText(model);
            if (model == IC_QX81C) {
                m_dlg.MenuAction(IDM_INITIAL)->setEnabled(true);
            }
        }
        m_dlg.StatusPane(4)->setText(text);
        // The result of the profile check is ignored here.
        m_dlg.CheckProfileId();
    }
    void HandleWordAnswer(uint16_t reg, uint16_t value) override { m_dlg.HandleWordAnswer(reg, value); }
    void CompleteFlashWrite(const ReportPayload& answer) override { m_dlg.CompleteFlashWrite(answer); }

private:
    CVoltarisDlg& m_dlg;
};

} // namespace

void CVoltarisDlg::OnSubBoardData() {
    CWindowReportHost host(*this);
    CReportProcessor(*m_pReceiver, m_state, host, m_nIcModel, m_bDetectPending).OnSubBoardData();
    // A wait for the sub board looks at once whether its answer came, instead of at the end of its slice.
    WakeWindowEventPump();
}

void CVoltarisDlg::AppendSample(const LOGDATA& record) {
    AddLogData(record);
    UpdateBatteryPicture(static_cast<uint8_t>(record.Rsoc));
    const PanelTexts texts = MakePanelTexts(record.Rsoc, record.Temp, record.Temp2, m_nIcModel == IC_QX81C);
    m_strRsoc = texts.rsoc;
    m_strCellTemp = texts.cellTemp;
    m_strAmbientTemp = texts.ambientTemp;
    Edit(1004)->setText(m_strRsoc);
    Edit(1005)->setText(m_strCellTemp);
    Edit(1010)->setText(m_strAmbientTemp);
    // The graph hears of the record before the signal, so the journal's append runs after the
    // graph update.
    OnRecordAppended();
    emit recordAppended();
}

void CVoltarisDlg::UpdateBatteryPicture(uint8_t rsoc) {
    const int id = BatteryBitmapFor(rsoc);
    // The bitmap is rebuilt only when the picture id changes; records that map to the same id
    // leave the picture as it is.
    if (id == m_nBatteryBmpId) {
        return;
    }
    m_bmpBattery = MakeBatteryBitmap(id);
    m_nBatteryBmpId = id;
    m_pBatteryView->SetPicture(m_bmpBattery);
}
