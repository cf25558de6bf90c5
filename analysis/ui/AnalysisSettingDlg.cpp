/*
 * Edits a CAnalysisSetting held by reference. The constructor fills the field and checkbox from
 * it, and only OnOk writes back, after the text parses as a decimal and passes
 * IsValidSenseResistor. Cancel goes straight to reject, so the setting stays as it was.
 */
#include "analysis/ui/AnalysisSettingDlg.h"

#include "common/Prompts.h"
#include "common/TextFormat.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CAnalysisSettingDlg::CAnalysisSettingDlg(CAnalysisSetting& setting, IPrompts& prompts, QWidget* parent)
    : QDialog(parent), m_setting(setting), m_prompts(prompts) {
    setWindowTitle(QStringLiteral("Analysis Settings"));
    setObjectName(QStringLiteral("analysisSettingDlg"));

    m_pSenseResistor = new QLineEdit(SenseResistorText(setting.SenseResistor), this);
    m_pSenseResistor->setObjectName(QStringLiteral("senseResistor"));
    m_pSenseResistor->setAccessibleName(QStringLiteral("Sense resistor in milliohms"));
    m_pDischargeNegative = new QCheckBox(
        QStringLiteral("&Discharge is negative (Acurrent below 0 while the battery discharges)"), this);
    m_pDischargeNegative->setObjectName(QStringLiteral("dischargeNegative"));
    m_pDischargeNegative->setAccessibleName(QStringLiteral("Discharge is negative"));
    // The stored flag is an integer; any non-zero value shows as checked, and OK writes back
    // exactly 1 or 0.
    m_pDischargeNegative->setChecked(setting.DischargeNegative != 0);

    auto* form = new QFormLayout;
    auto* label = new QLabel(QStringLiteral("&Sense resistor (m\u03A9):"), this);
    label->setBuddy(m_pSenseResistor);
    form->addRow(label, m_pSenseResistor);
    form->addRow(m_pDischargeNegative);
    auto* note = new QLabel(QStringLiteral("Current [mA] = Acurrent [uV] / sense resistor [m\u03A9]"), this);
    form->addRow(note);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    // Accepted goes to OnOk instead of accept, so the dialog closes only once the value is valid.
    connect(buttons, &QDialogButtonBox::accepted, this, &CAnalysisSettingDlg::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void CAnalysisSettingDlg::OnOk() {
    const std::optional<double> value = ParseDecimalText(m_pSenseResistor->text());
    // A parse failure and an out-of-range number take the same path. The message names the largest
    // value allowed, the dialog stays open, and the whole text is selected so typing replaces it.
    if (!value || !IsValidSenseResistor(*value)) {
        m_prompts.Message(
            QStringLiteral(
                "The sense resistor must be a number of milliohms above 0 and at most %1, such as 10 or 2.5.")
                .arg(SenseResistorText(kMaxSenseResistorMohm)),
            windowTitle(), PromptIcon::Error);
        m_pSenseResistor->setFocus();
        m_pSenseResistor->selectAll();
        return;
    }
    // Both fields are written only after validation, so a refused resistor also leaves the
    // discharge sign unchanged.
    m_setting.SenseResistor = *value;
    m_setting.DischargeNegative = m_pDischargeNegative->isChecked() ? 1 : 0;
    accept();
}
