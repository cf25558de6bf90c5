// Measurement control (start, stop, the control states, the timers) and the processing of the
// reports the receive thread queued: IC detection, measurement records, communication errors.

#include "app/BatteryPictures.h"
#include "app/BatteryView.h"
#include "app/VoltarisDlg.h"
#include "common/TextFormat.h"
#include "link/ReportReceiver.h"
#include "link/SubBoardTransport.h"
#include "log/LogListModel.h"
#include "measure/MeasurementRecord.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void CVoltarisDlg::OnStartMeasure() {
    if (m_nDemoMode == 0 || m_nDemoMode == 1) {
        if (!IsDeviceOpen()) {
            Prompts().Message(QStringLiteral("Sub board was not found"), QStringLiteral("error"), PromptIcon::Warning);
            return;
        }
    }
    if (m_nDemoMode == 0) {
        SendCommand(MakeStartCommand());
        m_state.m_dwNextDeadline.store(m_pTick->Now());
        m_state.m_bMeasuring.store(1);
        SetMeasuringControls();
        return;
    }
    // Demo modes: a timer stands in for the sub board; the first sample comes at once.
    m_timer2.start(static_cast<int>(m_setting.ReceiveInterval) * 1000);
    m_state.m_bMeasuring.store(1);
    SetMeasuringControls();
    m_demo.SetSteps(m_setting.ReceiveInterval);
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
}

void CVoltarisDlg::SetMeasuringControls() {
    for (int id : {1009, 1000, 1040, 1041}) {
        Control(id)->setEnabled(false);
    }
    Control(1001)->setEnabled(true);
    Edit(1044)->setReadOnly(true);
    for (int command : {IDM_LOADLOG, IDM_USERID, IDM_INITIAL}) {
        MenuAction(command)->setEnabled(false);
    }
}

void CVoltarisDlg::SetStoppedControls() {
    for (int id : {1009, 1000, 1040}) {
        Control(id)->setEnabled(true);
    }
    Control(1001)->setEnabled(false);
    if (HoldsFlashImage()) {
        Control(1041)->setEnabled(true);
        Control(1062)->setEnabled(true);
    }
    Edit(1044)->setReadOnly(true);
    MenuAction(IDM_LOADLOG)->setEnabled(true);
    MenuAction(IDM_USERID)->setEnabled(true);
    if (m_nIcModel == IC_QX81C) {
        MenuAction(IDM_INITIAL)->setEnabled(true);
    }
}

void CVoltarisDlg::EnableControlsAfterWrite() { m_pDevice->EnableControlsAfterWrite(); }

void CVoltarisDlg::ShowIntervalStatus(unsigned period, unsigned commType, unsigned clock) {
    const QString text = commType == 0 ? QFormat("Interval : %d sec / I2C : %d kHz", period, clock)
                                       : QFormat("Interval : %d sec / SOLO", period);
    m_statusPanes[2]->setText(text);
}

void CVoltarisDlg::OnTimer(int id) {
    if (id == kTimerWatchdog) {
        m_pDevice->OnWatchdogTimer();
    } else if (id == kTimerDemo) {
        AddDemoRecord();
    }
}

void CVoltarisDlg::OnSubBoardData() {
    // The lock is held for the whole drain, message boxes included. A message box runs an event
    // loop, so this can be entered again on the same thread (the lock is recursive); the inner call
    // drains entries the outer one counted, which is why the loop ends when the queue is empty.
    std::unique_lock<std::recursive_mutex> lock(m_pReceiver->m_csQueue);
    const size_t n = m_pReceiver->QueuedCount();
    for (size_t i = 0; i < n; ++i) {
        ReportPayload e;
        if (!m_pReceiver->TakeHead(e)) {
            break;
        }
        const uint8_t code = e[0];
        // Measurement blocks and communication errors that arrive after a stop are ignored.
        const bool handled = IsMeasuring() || code == ANS_COMM_ACK || code == 0x04 || code == ANS_WORD;
        if (handled) {
            switch (code) {
            case ANS_COMM_ACK:
                if (m_bDetectPending == 1) {
                    m_nIcModel = IC_NONE;
                    SendCommand(MakeReadWordCommand(kRegisterModel));
                    m_bDetectPending = 0;
                }
                break;
            case ANS_MEASURE:
                AppendSample(MakeMeasurementRecord(e.data(), m_pListModel->RowCount(), CurrentLocalTime()));
                break;
            case ANS_COMM_ERROR:
                SendCommand(MakeStopCommand());
                m_state.m_bMeasuring.store(0);
                SetStoppedControls();
                Prompts().Message(QStringLiteral("Communication error"), QStringLiteral("error"), PromptIcon::Warning);
                m_state.m_nPendingRequest.store(kRequestNone);
                break;
            case ANS_WORD: {
                const uint16_t reg = e[1];
                const uint16_t value = Word(&e[2]);
                if (reg == kRegisterModel) {
                    m_nIcModel = ModelFromRegister(value);
                    MenuAction(IDM_INITIAL)->setEnabled(false);
                    QString text;
                    if (IsDeviceOpen() && m_nDemoMode == 0) {
                        text = DetectedModelPaneText(m_nIcModel);
                        if (m_nIcModel == IC_QX81C) {
                            MenuAction(IDM_INITIAL)->setEnabled(true);
                        }
                    }
                    m_statusPanes[4]->setText(text);
                    CheckProfileId();
                }
                HandleWordAnswer(reg, value);
                break;
            }
            default:
                break; // 0x02, 0x04: no effect of their own
            }
        }
        CompleteFlashWrite(e);
    }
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
    OnRecordAppended();
    emit recordAppended();
}

void CVoltarisDlg::UpdateBatteryPicture(uint8_t rsoc) {
    const int id = BatteryBitmapFor(rsoc);
    if (id == m_nBatteryBmpId) {
        return;
    }
    m_bmpBattery = MakeBatteryBitmap(id);
    m_nBatteryBmpId = id;
    m_pBatteryView->SetPicture(m_bmpBattery);
}
