/*
 * Formats the settings log line and sends CMD_SET_COMM; a confirmed dialog first updates the
 * receive period.
 */
#include "device/CommSettings.h"

#include "common/TextFormat.h"

QString CommLogLine(const CIniSetting& setting) {
    // CommType 0 is I2C, the only type whose line shows the clock; any other value logs SOLO.
    if (setting.CommType == 0) {
        return QFormat("<Communicate> Period of measure:%us Communication type:I2C I2C clock frequency:%ukHz",
                       static_cast<unsigned>(setting.ReceiveInterval),
                       static_cast<unsigned>(setting.I2cClock));
    }
    return QFormat("<Communicate> Period of measure:%us Communication type:SOLO",
                   static_cast<unsigned>(setting.ReceiveInterval));
}

CCommSettings::CCommSettings(DeviceContext& context, CIniSetting& setting, bool extendedMode)
    : m_ctx(context), m_setting(setting), m_bExtended(extendedMode) {}

void CCommSettings::SendCommSettings() {
    const HidReport command =
        MakeSetCommCommand(m_setting.ReceiveInterval, m_setting.I2cClock, m_setting.CommType, m_bExtended);
    // Arming before Send means the sub board's acknowledgement cannot arrive before detection is
    // ready.
    m_ctx.view.ArmIcDetection();
    m_ctx.view.AddLogMessage(CommLogLine(m_setting));
    m_ctx.Send(command);
}

void CCommSettings::OnCommunicate(bool accepted) {
    if (!accepted) {
        return;
    }
    // ReceiveInterval is in seconds: 5 becomes a period of 5000 ms.
    m_ctx.link.m_dwPeriodMs = static_cast<uint32_t>(m_setting.ReceiveInterval) * 1000u;
    if (m_ctx.SubBoardOpen()) {
        SendCommSettings();
    }
}
