// Device operations in the main window: the window is the view of CDeviceOperations (the edits,
// buttons, result field, status pane 0 and timer 1 it drives) and routes buttons, menu items and
// dialogs to it.

#include "app/VoltarisDlg.h"
#include "device/ui/CommSettingDlg.h"
#include "device/ui/DeviceViewHelpers.h"
#include "device/ui/InitialDlg.h"
#include "device/ui/UserIdDlg.h"
#include "snapshot/ui/SnapshotActions.h"

#include <QAction>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class CWindowDeviceView final : public IDeviceView {
public:
    explicit CWindowDeviceView(CVoltarisDlg& dlg) : m_dlg(dlg) {}

    QString ControlText(int controlId) const override {
        const QLineEdit* edit = m_dlg.Edit(controlId);
        return edit ? edit->text() : QString();
    }
    void SetControlText(int controlId, const QString& text) override {
        if (QLineEdit* edit = m_dlg.Edit(controlId)) {
            edit->setText(text);
        }
    }
    void EnableControl(int controlId, bool enable) override { m_dlg.SetControlEnabled(controlId, enable); }
    void SetIdEditReadOnly(bool readOnly) override { m_dlg.Edit(kIdFlashId)->setReadOnly(readOnly); }
    void FocusIdEditAtEnd() override {
        QLineEdit* edit = m_dlg.Edit(kIdFlashId);
        edit->setFocus(Qt::OtherFocusReason);
        edit->deselect();
        edit->end(false);
    }
    void SetResultField(const QString& text, ResultLook look) override { m_dlg.SetResultLook(text, look); }
    void SetStatusPane0(const QString& text) override { m_dlg.m_statusPanes[0]->setText(text); }
    void StartWatchdogTimer(int periodMs) override { m_dlg.m_timer1.start(periodMs); }
    void StopWatchdogTimer() override { m_dlg.m_timer1.stop(); }
    void PumpEvents(int maxMs) override { PumpWindowEvents(maxMs); }
    IcModel DetectedIcModel() const override { return m_dlg.m_nIcModel; }
    void ArmIcDetection() override { m_dlg.m_bDetectPending = 1; }
    void AddLogMessage(const QString& text) override { m_dlg.AddLogMessage(text); }

private:
    CVoltarisDlg& m_dlg;
};

void CVoltarisDlg::CreateDeviceOperations() {
    // The device operations need the operating mode now; it depends only on the command line and
    // the keys held at start.
    const OperatingMode mode = ChooseOperatingMode(m_options.commandTail, m_options.keys);
    m_pDeviceView = std::make_unique<CWindowDeviceView>(*this);
    m_pDevice = std::make_unique<CDeviceOperations>(CDeviceOperations::Setup{
        m_device, m_state, *m_pPrompts, *m_pDeviceView, m_setting, *m_pTick, mode.demoMode != 0, mode.extended});
}

void CVoltarisDlg::CreateSnapshotActions() {
    m_pSnapshots = std::make_unique<CSnapshotActions>(CSnapshotActions::Setup{
        *m_pDevice, *m_pPrompts, m_setting, m_strSettingsPath, m_options.snapshotFolder, this});
}

void CVoltarisDlg::UpdateSnapshotMenu() {
    // Reading or writing the IC waits while a measurement or a flash write runs; a demo mode has no IC.
    const bool icFree = m_pSnapshots->IcFree() && m_nDemoMode == 0;
    MenuAction(IDM_SNAPSHOT)->setEnabled(icFree);
    MenuAction(IDM_RESTORESNAPSHOT)->setEnabled(icFree);
}

void CVoltarisDlg::SendCommand(const HidReport& command) { m_pDevice->Context().Send(command); }

void CVoltarisDlg::SetResultLook(const QString& text, ResultLook look) {
    const ResultColors colors = ResultFieldColors(look, palette());
    m_brResult = colors.background;
    m_crResultText = colors.text;
    ApplyResultColors();
    Edit(1042)->setText(text);
    Edit(1042)->repaint(); // shown at once, also while the write goes on
}

void CVoltarisDlg::SendCommSettings() { m_pDevice->SendCommSettings(); }

void CVoltarisDlg::OnCommunicate() {
    CCommSettingDlg dialog(&m_setting, this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    m_pDevice->OnCommunicate(accepted);
    if (accepted) {
        ShowIntervalStatus(m_setting.ReceiveInterval, m_setting.CommType, m_setting.I2cClock);
    }
}

void CVoltarisDlg::OnUserId() {
    CUserIdDlg dialog(m_pDevice.get(), m_pPrompts, this);
    dialog.exec();
}

void CVoltarisDlg::OnInitialData() {
    CInitialDlg dialog(m_pDevice.get(), m_pPrompts, this);
    dialog.exec();
}

void CVoltarisDlg::HandleWordAnswer(uint16_t reg, uint16_t value) { m_pDevice->HandleWordAnswer(reg, value); }

bool CVoltarisDlg::CheckProfileId() { return m_pDevice->CheckProfileId(); }

void CVoltarisDlg::CompleteFlashWrite(const ReportPayload& answer) { m_pDevice->CompleteFlashWrite(answer); }

bool CVoltarisDlg::HoldsFlashImage() const { return m_pDevice->HasFlashImage(); }

bool CVoltarisDlg::IsFlashWriting() const { return m_pDevice->IsFlashWriting(); }

void CVoltarisDlg::ReleaseDeviceOperations() {
    // The receive thread has ended; nothing reads the image any more. The operations themselves
    // live as long as the window, since a late queued call may still reach them.
}
