#pragma once
// "Analysis Settings": the sense resistor (mΩ) that turns the "Acurrent[uV]" figure into a current,
// and which sign of it means discharge (section [Analysis] of the settings file). OK stores a valid
// sense resistor into the settings object and closes with Accepted; a value that is not a number
// above 0 is refused with a message and the focus back in its field. Cancel changes nothing.

#include "analysis/AnalysisSetting.h"

#include <QDialog>

class IPrompts;
class QCheckBox;
class QLineEdit;

class CAnalysisSettingDlg : public QDialog {
    Q_OBJECT

public:
    CAnalysisSettingDlg(CAnalysisSetting& setting, IPrompts& prompts, QWidget* parent = nullptr);

    QLineEdit* SenseResistorEdit() const { return m_pSenseResistor; }
    QCheckBox* DischargeNegativeBox() const { return m_pDischargeNegative; }

    void OnOk();

private:
    CAnalysisSetting& m_setting;
    IPrompts& m_prompts;
    QLineEdit* m_pSenseResistor = nullptr;
    QCheckBox* m_pDischargeNegative = nullptr;
};
