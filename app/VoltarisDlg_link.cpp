// Connection to the sub board at start-up and on arrival, and the consequences of its removal.

#include "app/VoltarisDlg.h"
#include "link/ReportReceiver.h"
#include "link/SubBoardTransport.h"

#include <QLabel>
#include <QLineEdit>
#include <QThread>

bool CVoltarisDlg::IsDeviceOpen() const { return m_device.IsOpen(); }

void CVoltarisDlg::ShowUsbStatus(bool connected) {
    m_statusPanes[3]->setText(connected ? QStringLiteral("USB Connected") : QString());
}

void CVoltarisDlg::ConnectSubBoard() {
    if (m_device.FindDevice() == 0 || !m_device.OpenDevice()) {
        ShowUsbStatus(false);
        return;
    }
    m_nConnection.fetch_add(1);
    m_pReceiver->StartReceiveThread(m_setting.ReceiveInterval, m_nDemoMode != 0);
    SendCommSettings();
    // The removal request of the open device (Linux has none; the simulator can raise one).
    m_bHandleNotification = true;
    ShowUsbStatus(true);
}

void CVoltarisDlg::DisconnectSubBoard(bool removalComplete) {
    if (m_nDemoMode == 0) {
        SendCommand(MakeStopCommand()); // fails silently when the board is already gone
    } else if (m_nDemoMode == 1) {
        m_timer2.stop();
    }
    SetStoppedControls();

    // The thread ends before the handle closes, so it never reads from a closed device.
    m_pReceiver->StopReceiveThread();
    m_device.CloseDevice();
    m_bHandleNotification = false;
    ShowUsbStatus(false);

    const bool measurementEnded = IsMeasuring();
    if (measurementEnded) {
        m_state.m_bMeasuring.store(0);
        EndJournal();
        Prompts().Message(QStringLiteral("Disconnect the USB device"), QStringLiteral("error"), PromptIcon::Warning);
    }
    // A flash write cut by the removal ends with "USB communication error"; then status pane 0 is
    // cleared, Flash write and Change are disabled and the ID edit is read-only.
    m_pDevice->OnSubBoardDisconnected(removalComplete, measurementEnded);
    m_nIcModel = IC_NONE;
    m_statusPanes[4]->clear();
}

void CVoltarisDlg::OnDeviceLost(unsigned connection) {
    // A read fails this way only when the device node has gone, that is when the board was pulled
    // out: a completed removal, whichever comes first, this or udev's notification. The notice is
    // meant for the connection whose thread saw the device vanish: by the time the window gets to it,
    // that connection may have ended and the board come back as a new one.
    if (m_bDestroyed || connection != m_nConnection.load() || !IsDeviceOpen()) {
        return;
    }
    DisconnectSubBoard(true);
}

void CVoltarisDlg::OnDeviceChange(DeviceEvent event) {
    if (m_nDemoMode == 2 || m_bDestroyed) {
        return;
    }
    switch (event) {
    case DeviceEvent::Arrival:
        if (IsDeviceOpen()) {
            if (!m_pReceiver->HasLostDevice()) {
                return; // another HID device came; the sub board is already connected
            }
            // Pulled out and plugged in again before the receive thread's notice of the loss came
            // through: the old connection ends here, so the board that came back is connected.
            DisconnectSubBoard(true);
        }
        QThread::msleep(50);
        ConnectSubBoard();
        break;
    case DeviceEvent::RemovalComplete:
        if (!IsDeviceOpen()) {
            return;
        }
        QThread::msleep(50);
        if (m_device.FindDevice() != 0 && !m_pReceiver->HasLostDevice()) {
            return; // another HID device went away
        }
        DisconnectSubBoard(true);
        break;
    case DeviceEvent::RemovalRequest:
        if (m_bHandleNotification) {
            DisconnectSubBoard(false);
        }
        break;
    }
}
