// Device operations of the main window: communication settings, register access, flash-write files
// and transfers, and the user ID and initial parameter dialogs. Only the pieces that start-up and
// report processing need are here so far; the device subsystem wires in the rest.

#include "app/VoltarisDlg.h"
#include "common/CrtConvert.h"
#include "common/TextFormat.h"

#include <QLineEdit>

void CVoltarisDlg::SendCommSettings() {
    const HidReport command = MakeSetCommCommand(m_setting.ReceiveInterval, m_setting.I2cClock, m_setting.CommType,
                                                 m_bExtended != 0);
    m_bDetectPending = 1;
    AddLogMessage(m_setting.CommType == 0
                      ? QFormat("<Communicate> Period of measure:%us Communication type:I2C I2C clock frequency:%ukHz",
                                unsigned{m_setting.ReceiveInterval}, unsigned{m_setting.I2cClock})
                      : QFormat("<Communicate> Period of measure:%us Communication type:SOLO",
                                unsigned{m_setting.ReceiveInterval}));
    m_sender.Send(command);
}

void CVoltarisDlg::HandleWordAnswer(uint16_t reg, uint16_t value) {
    if (m_state.m_nPendingRequest.load() != kRequestNone) {
        return;
    }
    const uint32_t shown = StrToULong32Hex(Edit(1036)->text().toStdString());
    if (shown == reg) {
        Edit(1038)->setText(QFormat("%04x", unsigned{value}));
    }
}

bool CVoltarisDlg::CheckProfileId() { return false; }

void CVoltarisDlg::CompleteFlashWrite(const ReportPayload& answer) {
    if (m_state.m_nPendingRequest.load() != kRequestNone && answer[0] == XFER_END) {
        m_state.m_nPendingRequest.store(kRequestNone);
    }
}

bool CVoltarisDlg::HandleTransferAnswer(const HidReport& /*answer*/) { return false; }
void CVoltarisDlg::OnWatchdogTimer() {}
bool CVoltarisDlg::HoldsFlashImage() const { return false; }
bool CVoltarisDlg::IsFlashWriting() const { return false; }
void CVoltarisDlg::EndFlashWriteOnRemoval() {}
void CVoltarisDlg::ReleaseDeviceOperations() {}
void CVoltarisDlg::OnCommunicate() {}
void CVoltarisDlg::OnReadWord() {}
void CVoltarisDlg::OnWriteWord() {}
void CVoltarisDlg::OnOpenFile() {}
void CVoltarisDlg::OnChangeId() {}
void CVoltarisDlg::OnFlashWrite() {}
void CVoltarisDlg::OnUserId() {}
void CVoltarisDlg::OnInitialData() {}
