#pragma once
// The communication settings: the measurement period, I2C or SOLO, and the I2C clock, sent to the
// sub board with CMD_SET_COMM whenever it is opened and after the Communicate dialog is confirmed.
// Sending them also re-arms the IC detection (the sub board's acknowledgement triggers it).

#include "device/DeviceContext.h"
#include "settings/IniSetting.h"

#include <QString>

// "<Communicate> Period of measure:%us Communication type:I2C I2C clock frequency:%ukHz", or the
// SOLO line without a clock.
QString CommLogLine(const CIniSetting& setting);

class CCommSettings {
public:
    CCommSettings(DeviceContext& context, CIniSetting& setting, bool extendedMode);

    // Sends CMD_SET_COMM (nothing in a demo mode), arms the IC detection and writes the log line
    // (in the demo modes too).
    void SendCommSettings();
    // After the Communicate dialog closed: with OK, takes the period over for the receive pacing and,
    // with the sub board open, sends the settings. The window then shows the interval status.
    void OnCommunicate(bool accepted);

private:
    DeviceContext& m_ctx;
    CIniSetting& m_setting;
    bool m_bExtended;
};
