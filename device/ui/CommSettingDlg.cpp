/*
 * A modal dialog that edits three communication settings: the measuring period in seconds, the
 * communication type and the I2C clock. The constructor fills the controls from the settings
 * object, and only accept writes them back, so Cancel leaves the settings untouched. The clock
 * list is enabled only while I2C is the selected type.
 */
#include "device/ui/CommSettingDlg.h"

#include "common/ui/DialogUnits.h"
#include "settings/IniSetting.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A spin box whose text field is reachable by its control ID.
class CPeriodSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    // lineEdit() is protected in QAbstractSpinBox, so this subclass exposes it to let the inner
    // edit field get its own control ID.
    QLineEdit* Edit() const { return lineEdit(); }
};

} // namespace

CCommSettingDlg::CCommSettingDlg(CIniSetting* setting, QWidget* parent)
    : QDialog(parent), m_pSetting(setting) {
    setWindowTitle(QStringLiteral("Communicate"));
    setFont(DialogFont());

    auto* group = new QGroupBox(QStringLiteral("Communicate"), this);
    auto* grid = new QGridLayout(group);

    const QString periodLabel = QStringLiteral("Period of measure");
    auto* period = new CPeriodSpinBox(group);
    m_pPeriod = period;
    // Typing cannot leave the range: the spin box refuses digits that overshoot 300 and falls back to
    // its last valid value when the field is left empty or at 0.
    m_pPeriod->setRange(1, 300);
    m_pPeriod->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    // The value is set after the range, so QSpinBox clamps a stored interval outside 1..300: a
    // stored 0 shows as 1, and saving with OK then stores 1.
    m_pPeriod->setValue(setting->ReceiveInterval);
    NameControl(m_pPeriod, kIdPeriodSpin, periodLabel);
    // The spin box and its inner edit get separate IDs that share one label.
    NameControl(period->Edit(), kIdPeriodEdit, periodLabel);
    auto* periodText = new QLabel(periodLabel, group);
    periodText->setBuddy(m_pPeriod);
    grid->addWidget(periodText, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("\uFF081s-300s\uFF09"), group), 0, 1);
    grid->addWidget(m_pPeriod, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("s"), group), 0, 3);

    auto* typeGroup = new QGroupBox(QStringLiteral("Communication Type"), group);
    auto* typeGrid = new QGridLayout(typeGroup);
    const QString typeLabel = QStringLiteral("Communication type");
    m_pType = new QComboBox(typeGroup);
    // Index 0 is I2C and index 1 is SOLO; the constructor and accept both rely on this order.
    m_pType->addItems({QStringLiteral("I2C"), QStringLiteral("SOLO")});
    NameControl(m_pType, kIdTypeList, typeLabel);
    auto* typeText = new QLabel(typeLabel, typeGroup);
    typeText->setBuddy(m_pType);
    typeGrid->addWidget(typeText, 0, 0);
    typeGrid->addWidget(new QLabel(QStringLiteral("(I2C or SOLO)"), typeGroup), 0, 1);
    typeGrid->addWidget(m_pType, 0, 2);

    const QString clockLabel = QStringLiteral("I2C clock frequency");
    m_pClock = new QComboBox(typeGroup);
    // Index 0 is 100 kHz and index 1 is 400 kHz.
    m_pClock->addItems({QStringLiteral("100"), QStringLiteral("400")});
    NameControl(m_pClock, kIdClockList, clockLabel);
    auto* clockText = new QLabel(clockLabel, typeGroup);
    clockText->setBuddy(m_pClock);
    typeGrid->addWidget(clockText, 1, 0);
    typeGrid->addWidget(new QLabel(QStringLiteral("(100kHz or 400kHz)"), typeGroup), 1, 1);
    typeGrid->addWidget(m_pClock, 1, 2);
    typeGrid->addWidget(new QLabel(QStringLiteral("kHz"), typeGroup), 1, 3);
    grid->addWidget(typeGroup, 1, 0, 1, 4);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    // OK and Cancel get the IDs 1 and 2.
    NameControl(ok, 1, ok->text());
    NameControl(cancel, 2, cancel->text());
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Any nonzero CommType selects SOLO, and any clock other than 100 selects 400. For example, a
    // stored 250 shows as 400 and is saved as 400 on OK.
    m_pType->setCurrentIndex(setting->CommType != 0 ? 1 : 0);
    m_pClock->setCurrentIndex(setting->I2cClock == 100 ? 0 : 1);
    // The handler is called once by hand, before it is connected, because the setCurrentIndex
    // above ran with no connection and would not update the clock's enabled state.
    OnSelchangeCommType();
    connect(m_pType, &QComboBox::currentIndexChanged, this, &CCommSettingDlg::OnSelchangeCommType);
    m_pPeriod->setFocus();
}

void CCommSettingDlg::OnSelchangeCommType() {
    m_pClock->setEnabled(m_pType->currentIndex() == 0);
}

void CCommSettingDlg::accept() {
    // interpretText commits text that is still being typed, so OK saves the number in the field
    // rather than the last committed value.
    m_pPeriod->interpretText();
    m_pSetting->ReceiveInterval = static_cast<uint16_t>(m_pPeriod->value());
    m_pSetting->CommType = static_cast<uint16_t>(m_pType->currentIndex() == 1 ? 1 : 0);
    // Only 100 or 400 is ever stored, even while the list is disabled for SOLO.
    m_pSetting->I2cClock = static_cast<uint16_t>(m_pClock->currentIndex() == 1 ? 400 : 100);
    QDialog::accept();
}
