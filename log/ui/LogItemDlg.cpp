#include "log/ui/LogItemDlg.h"

#include "common/ui/DialogKeys.h"
#include "common/ui/DialogUnits.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Template geometry in dialog units: items 1 to 15 in the left half, 16 to 29 in the right half.
constexpr int kRowsPerHalf = 15;
constexpr int kHalfWidth = 196;
constexpr int kHeadTop = 7;
constexpr int kRowTop = 19;
constexpr int kRowPitch = 15;
constexpr int kLabelX = 7;
constexpr int kNameX = 37;
constexpr int kNameWidth = 98;
constexpr int kFormatX = 139;
constexpr int kFormatWidth = 52;
constexpr int kWidth = 2 * kHalfWidth + 2;
constexpr int kButtonsTop = kRowTop + kRowPitch * kRowsPerHalf + 6;
constexpr int kHeight = kButtonsTop + 14 + 7;

} // namespace

CLogItemDlg::CLogItemDlg(CIniSetting* settings, QWidget* parent) : QDialog(parent), m_pSettings(settings) {
    setObjectName(QStringLiteral("152"));
    setWindowTitle(QStringLiteral("Log Item Setting"));
    setFont(DialogFont());
    const CDialogUnits du(font());

    for (int half = 0; half < 2; ++half) {
        const int x0 = half * kHalfWidth;
        du.Place(new QLabel(QStringLiteral("Name"), this), -1, QStringLiteral("Name"), x0 + kNameX, kHeadTop,
                 kNameWidth, 9);
        du.Place(new QLabel(QStringLiteral("Format"), this), -1, QStringLiteral("Format"), x0 + kFormatX,
                 kHeadTop, kFormatWidth, 9);
    }
    for (int k = 0; k < kLogItemCount; ++k) {
        const int x0 = (k / kRowsPerHalf) * kHalfWidth;
        const int y = kRowTop + kRowPitch * (k % kRowsPerHalf);
        const QString item = QStringLiteral("Item%1").arg(k + 1);
        auto* label =
            du.Place(new QLabel(item, this), -1, item, x0 + kLabelX, y + 2, kNameX - kLabelX - 2, 9);
        m_names[k] = du.Place(new QLineEdit(this), kIdNameFirst + k, item + QStringLiteral(" Name"),
                              x0 + kNameX, y, kNameWidth, 12);
        m_names[k]->setMaxLength(kMaxNameLength);
        label->setBuddy(m_names[k]);
        m_formats[k] = du.Place(new QComboBox(this), kIdFormatFirst + k, item + QStringLiteral(" Format"),
                                x0 + kFormatX, y, kFormatWidth, 13);
        // The entry index is the item mode.
        m_formats[k]->addItems(
            {QStringLiteral("0: Dec"), QStringLiteral("1: Hex16"), QStringLiteral("2: Temp")});
    }

    // No default button: Enter in a field closes the dialog as Cancel does (keyPressEvent).
    auto button = [&](const QString& text, int id, int x) {
        auto* b = du.Place(new QPushButton(text, this), id, text, x, kButtonsTop, 50, 14);
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* regist = button(QStringLiteral("Regist"), kIdRegist, kWidth - 7 - 50 * 2 - 4);
    QPushButton* cancel = button(QStringLiteral("Cancel"), kIdCancel, kWidth - 7 - 50);
    connect(regist, &QPushButton::clicked, this, &CLogItemDlg::OnRegist);
    connect(cancel, &QPushButton::clicked, this, &CLogItemDlg::reject);

    setFixedSize(du.Rect(0, 0, kWidth, kHeight).size());
    FillControls();
}

QString CLogItemDlg::DefaultItemName(int item) {
    return QStringLiteral("Reg%1").arg(item + 1);
}

void CLogItemDlg::FillControls() {
    for (int k = 0; k < kLogItemCount; ++k) {
        const tagLOGITEM& item = m_pSettings->LogItem[k];
        m_names[k]->setText(item.ItemName);
        // A mode the list offers no entry for (Hex32 from the settings file) shows no selection.
        const int mode = item.ItemMode;
        m_formats[k]->setCurrentIndex(mode >= 0 && mode < m_formats[k]->count() ? mode : -1);
    }
}

void CLogItemDlg::keyPressEvent(QKeyEvent* event) {
    // Enter presses the focused button; anywhere else it closes the dialog and changes nothing.
    if (IsEnterKey(event)) {
        if (!ClickFocusedButton(this)) {
            reject();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

void CLogItemDlg::OnRegist() {
    for (int k = 0; k < kLogItemCount; ++k) {
        tagLOGITEM& item = m_pSettings->LogItem[k];
        const QString name = m_names[k]->text();
        item.ItemName = name.isEmpty() ? DefaultItemName(k) : name;
        // No selection stores -1, which every reader shows as Dec.
        item.ItemMode = m_formats[k]->currentIndex();
    }
    accept();
}
