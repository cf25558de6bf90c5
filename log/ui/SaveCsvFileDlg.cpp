/*
 * Builds the "Save CSV File" dialog: an "All" box above the column boxes, laid out in dialog
 * units, with "Save ..." and Cancel buttons below. Every box click goes to the dialog's own copy
 * of the check states, and ShowChecks then sets every box from that copy, so the boxes hold no
 * state of their own. OnSave needs at least one ticked box and a file name from IPrompts. Only
 * then does it write the states back to the owner and end the dialog with kIdSave.
 */
#include "log/ui/SaveCsvFileDlg.h"

#include "common/Prompts.h"
#include "common/ui/DialogKeys.h"
#include "common/ui/DialogUnits.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>

#include <algorithm>

namespace {

// Template geometry in dialog units: "All" on top, the 34 columns below in three columns of boxes.
constexpr int kBoxesPerColumn = 12;
constexpr int kBoxWidth = 92;
constexpr int kBoxHeight = 10;
constexpr int kColumnPitch = 96;
constexpr int kRowPitch = 12;
constexpr int kBoxesTop = 22;
// 7 + 3 * 96 + 3 = 298 units: a left margin, three column pitches and a right margin.
constexpr int kWidth = 7 + 3 * kColumnPitch + 3;
// 22 + 12 * 12 + 6 = 172: the buttons sit 6 units below the twelfth row of boxes.
constexpr int kButtonsTop = kBoxesTop + kRowPitch * kBoxesPerColumn + 6;
// 172 + 14 + 7 = 193: the button height, then a bottom margin.
constexpr int kHeight = kButtonsTop + 14 + 7;

} // namespace

CSaveCsvFileDlg::CSaveCsvFileDlg(const CIniSetting& settings, CCsvColumnChecks& checks, IPrompts& prompts,
                                 QWidget* parent)
    : QDialog(parent), m_ownerChecks(checks), m_checks(checks), m_prompts(prompts) {
    setObjectName(QStringLiteral("160"));
    setWindowTitle(QStringLiteral("Save CSV File"));
    setFont(DialogFont());
    const CDialogUnits du(font());

    m_boxes[kCsvAllCheck] = du.Place(new QCheckBox(QStringLiteral("All"), this), kIdAll,
                                     QStringLiteral("All"), 7, 7, kBoxWidth, kBoxHeight);
    connect(m_boxes[kCsvAllCheck], &QCheckBox::clicked, this, &CSaveCsvFileDlg::OnClickAll);

    for (int j = 0; j < kCsvColumnCount; ++j) {
        // The item boxes carry the item names; a name too long for its box is cut with an ellipsis and
        // shown whole as the tooltip.
        const QString name = CsvColumnHeader(j, settings.LogItem);
        // Column j goes to box column j / 12 and row j % 12; e.g. j = 25 gives x = 7 + 96 * 2 =
        // 199 and y = 22 + 12 * 1 = 34.
        const int x = 7 + kColumnPitch * (j / kBoxesPerColumn);
        const int y = kBoxesTop + kRowPitch * (j % kBoxesPerColumn);
        auto* box = du.Place(new QCheckBox(this), kIdCheckFirst + j, name, x, y, kBoxWidth, kBoxHeight);
        // The width left for the label is the placed width minus the size hint; a negative result
        // is clamped to 0 in the elision below.
        const int room = box->width() - box->sizeHint().width();
        const QString shown = box->fontMetrics().elidedText(name, Qt::ElideRight, std::max(0, room));
        box->setText(QString(shown).replace(QLatin1Char('&'), QStringLiteral("&&"))); // no mnemonics
        // The comparison uses `shown` before its '&' were doubled, so a name with '&' that fits
        // still gets no tooltip.
        box->setToolTip(shown == name ? QString() : name);
        // j is captured by value, so each box reports its own column.
        connect(box, &QCheckBox::clicked, this, [this, j] { OnClickColumn(j); });
        m_boxes[j] = box;
    }

    // Every button is 50 x 14 units on the button row; autoDefault is off so Enter is left to
    // keyPressEvent.
    auto button = [&](const QString& text, int id, int x) {
        auto* b = du.Place(new QPushButton(text, this), id, text, x, kButtonsTop, 50, 14);
        b->setAutoDefault(false);
        return b;
    };
    // Right-aligned: Save at 298 - 7 - 100 - 4 = 187, Cancel at 298 - 7 - 50 = 241, with a 4-unit
    // gap between them.
    QPushButton* save = button(QStringLiteral("Save ..."), kIdSave, kWidth - 7 - 50 * 2 - 4);
    QPushButton* cancel = button(QStringLiteral("Cancel"), kIdCancel, kWidth - 7 - 50);
    connect(save, &QPushButton::clicked, this, &CSaveCsvFileDlg::OnSave);
    connect(cancel, &QPushButton::clicked, this, &CSaveCsvFileDlg::reject);

    // The fixed size is the template size converted with the dialog font's units.
    setFixedSize(du.Rect(0, 0, kWidth, kHeight).size());
    ShowChecks();
}

void CSaveCsvFileDlg::ShowChecks() {
    // kCsvCheckCount covers the "All" box too, so a column click can change the "All" tick through
    // IsTicked.
    for (int i = 0; i < kCsvCheckCount; ++i) {
        m_boxes[i]->setChecked(m_checks.IsTicked(i));
    }
}

void CSaveCsvFileDlg::OnClickColumn(int column) {
    // How a column click affects "All" is decided by CCsvColumnChecks; the dialog only redraws
    // afterwards.
    m_checks.ClickColumn(column);
    ShowChecks();
}

void CSaveCsvFileDlg::OnClickAll() {
    m_checks.ClickAll();
    ShowChecks();
}

void CSaveCsvFileDlg::OnSave() {
    // With nothing ticked, the error is shown and the dialog stays open.
    if (!m_checks.AnyTicked()) {
        m_prompts.Message(QStringLiteral("Please Select Save Item\n"), QString(), PromptIcon::Error);
        return;
    }
    FileDialogSpec request;
    // Pipe-separated description and pattern pairs, ended by "||".
    request.filter = QStringLiteral("CSV File (*.csv)|*.csv|All Files (*.*)|*.*||");
    request.defaultSuffix = QStringLiteral(".csv");
    request.confirmOverwrite = true;
    const std::optional<QString> path = m_prompts.SaveFileName(request);
    // A cancelled file choice leaves the dialog open and the owner's states untouched.
    if (!path) {
        return;
    }
    // This is the only place the owner's states are written.
    m_ownerChecks = m_checks;
    m_strPath = *path;
    done(kIdSave);
}

void CSaveCsvFileDlg::keyPressEvent(QKeyEvent* event) {
    // Enter clicks the focused button if there is one; otherwise QDialog handles the key.
    if (IsEnterKey(event) && ClickFocusedButton(this)) {
        return;
    }
    QDialog::keyPressEvent(event);
}
