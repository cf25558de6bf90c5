#pragma once
// "Communicate": the measurement period (1-300 s), I2C or SOLO, and the I2C clock. OK stores the
// choices into the settings object; Cancel leaves it alone. The owner then applies them
// (CDeviceOperations::OnCommunicate).

#include <QDialog>

class CIniSetting;
class QComboBox;
class QSpinBox;

class CCommSettingDlg : public QDialog {
    Q_OBJECT
public:
    // Control IDs.
    static constexpr int kIdPeriodEdit = 1047;
    static constexpr int kIdPeriodSpin = 1048;
    static constexpr int kIdClockList = 1049;
    static constexpr int kIdTypeList = 1050;

    CCommSettingDlg(CIniSetting* setting, QWidget* parent = nullptr);

    void accept() override;

private:
    void OnSelchangeCommType();

    CIniSetting* m_pSetting;
    QSpinBox* m_pPeriod = nullptr;
    QComboBox* m_pType = nullptr;
    QComboBox* m_pClock = nullptr;
};
