/*
 * Builds the normal-mode graph setting dialog: one row per item, with a graph 1 and a graph 2
 * radio button and min and max fields, backed by its own copy of CGraphInfo. FillControls writes
 * the stored items and ranges into the controls. ReadControls reads them back through
 * CGraphInfo::SetRange and stops at the first row it rejects. OK and Apply show an error for a
 * rejected row and otherwise emit graphSettingApply; reject refills the controls from the copy
 * before hiding.
 */
#include "graph/ui/GraphSettingDlg.h"

#include "common/CrtConvert.h"
#include "common/TextFormat.h"
#include "common/ui/DialogUnits.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Rows follow the normal item order, and the row number is both the button id in each group and
// the index into m_range. The last row, None, has only a graph 2 button and no fields.
const char* const kRowNames[kNormalItemCount] = {
    "RSOC", "Temp", "Volt", "ITE", "Temp2", "Acurrent", "MaxCellVolt", "MinCellVolt", "MinDcurrent", "None"};
// Units of the rows before None, shown after both the Min and the Max field.
const char* const kRowUnits[kNormalNoneItem] = {"%", "℃", "mV", "x10%", "℃", "uV", "mV", "mV", "uV"};

// Template geometry in dialog units.
constexpr int kRowTop = 20;
constexpr int kRowPitch = 15;
constexpr int kButtonsTop = kRowTop + kRowPitch * kNormalItemCount + 4;
constexpr int kWidth = 252;
constexpr int kHeight = kButtonsTop + 14 + 7;

double ReadFraction(const QLineEdit* edit) {
    return StrToDouble(edit->text().toUtf8().toStdString());
}

bool ShownWithOneDecimal(int row) {
    // Rows 1 and 4 are shown and filled with one decimal; every other row uses whole numbers.
    return row == 1 || row == 4; // Temp, Temp2
}

} // namespace

CGraphSettingDlg::CGraphSettingDlg(const CGraphInfo& info, IPrompts& prompts, QWidget* parent)
    : QDialog(parent), m_graphInfo(info), m_prompts(prompts), m_group1(new QButtonGroup(this)),
      m_group2(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("147"));
    setWindowTitle(QStringLiteral("Graph Setting"));
    setModal(false);
    setFont(DialogFont());
    const CDialogUnits du(font());

    auto label = [&](const QString& text, int x, int y, int w, int h, Qt::Alignment align) {
        auto* l = du.Place(new QLabel(text, this), -1, text, x, y, w, h);
        l->setAlignment(align | Qt::AlignVCenter);
        return l;
    };
    label(QStringLiteral("1"), 8, 7, 14, 8, Qt::AlignHCenter);
    label(QStringLiteral("2"), 22, 7, 14, 8, Qt::AlignHCenter);
    label(QStringLiteral("Min"), 102, 7, 44, 8, Qt::AlignHCenter);
    label(QStringLiteral("Max"), 176, 7, 44, 8, Qt::AlignHCenter);

    for (int row = 0; row < kNormalItemCount; ++row) {
        const int y = kRowTop + kRowPitch * row;
        const QString name = QString::fromUtf8(kRowNames[row]);
        if (row < kNormalNoneItem) {
            m_graph1[row] = du.Place(new QRadioButton(this), kGraph1First + row, name, 10, y + 1, 10, 10);
            m_graph1[row]->setAccessibleDescription(QStringLiteral("Graph 1"));
            // A button's group id is its row, so checkedId() gives the item index directly.
            m_group1->addButton(m_graph1[row], row);
        }
        const int id2 = row == 0 ? kGraph2Item0 : kGraph2First + row - 1;
        m_graph2[row] = du.Place(new QRadioButton(this), id2, name, 24, y + 1, 10, 10);
        m_graph2[row]->setAccessibleDescription(QStringLiteral("Graph 2"));
        m_group2->addButton(m_graph2[row], row);
        label(name, 40, y + 2, 60, 8, Qt::AlignLeft);
        if (row < kNormalNoneItem) {
            const QString unit = QString::fromUtf8(kRowUnits[row]);
            m_min[row] =
                du.Place(new QLineEdit(this), kMinFirst + row, name + QStringLiteral(" Min"), 102, y, 44, 12);
            label(unit, 149, y + 2, 24, 8, Qt::AlignLeft);
            m_max[row] =
                du.Place(new QLineEdit(this), kMaxFirst + row, name + QStringLiteral(" Max"), 176, y, 44, 12);
            label(unit, 223, y + 2, 24, 8, Qt::AlignLeft);
        }
    }

    auto button = [&](const QString& text, int id, int x) {
        return du.Place(new QPushButton(text, this), id, text, x, kButtonsTop, 50, 14);
    };
    QPushButton* ok = button(QStringLiteral("OK"), kOk, kWidth - 7 - 50 * 3 - 8);
    QPushButton* apply = button(QStringLiteral("Apply"), kApply, kWidth - 7 - 50 * 2 - 4);
    QPushButton* cancel = button(QStringLiteral("Cancel"), kCancel, kWidth - 7 - 50);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CGraphSettingDlg::OnOk);
    connect(apply, &QPushButton::clicked, this, &CGraphSettingDlg::OnApply);
    connect(cancel, &QPushButton::clicked, this, &CGraphSettingDlg::reject);

    setFixedSize(du.Rect(0, 0, kWidth, kHeight).size());
    FillControls();
}

void CGraphSettingDlg::ShowAndActivate() {
    show();
    raise();
    activateWindow();
}

void CGraphSettingDlg::FillControls() {
    for (QButtonGroup* group : {m_group1, m_group2}) {
        // An exclusive group will not let its checked button be unchecked, so exclusivity is
        // lifted while clearing. Without this, an item index that has no button would leave the
        // old choice checked.
        group->setExclusive(false);
        for (QAbstractButton* b : group->buttons()) {
            b->setChecked(false);
        }
        group->setExclusive(true);
    }
    // button() gives null for an id the group lacks, such as graph 1 with the None item; the group
    // then stays empty.
    if (QAbstractButton* b = m_group1->button(m_graphInfo.m_nItem[0])) {
        b->setChecked(true);
    }
    if (QAbstractButton* b = m_group2->button(m_graphInfo.m_nItem[1])) {
        b->setChecked(true);
    }
    for (int row = 0; row < kNormalNoneItem; ++row) {
        const char* format = ShownWithOneDecimal(row) ? "%.1f" : "%.0f";
        m_min[row]->setText(QFormat(format, m_graphInfo.m_range[row].dMin));
        m_max[row]->setText(QFormat(format, m_graphInfo.m_range[row].dMax));
    }
}

bool CGraphSettingDlg::ReadControls() {
    // checkedId() is -1 when no button is checked, which keeps the stored item.
    if (const int item = m_group1->checkedId(); item >= 0) {
        m_graphInfo.m_nItem[0] = item;
    }
    if (const int item = m_group2->checkedId(); item >= 0) {
        m_graphInfo.m_nItem[1] = item;
    }
    // Rows are stored in order up to the first bad one, which keeps the focus.
    for (int row = 0; row < kNormalNoneItem; ++row) {
        // Items are stored before the ranges, so a rejected row still keeps the new selections and
        // the rows above it. The Min field of the bad row gets the focus with its text selected.
        const double min = ReadFraction(m_min[row]);
        const double max = ReadFraction(m_max[row]);
        if (!m_graphInfo.SetRange(row, min, max)) {
            m_min[row]->setFocus(Qt::OtherFocusReason);
            m_min[row]->selectAll();
            return false;
        }
    }
    return true;
}

void CGraphSettingDlg::OnOk() {
    if (!ReadControls()) {
        m_prompts.Message(QStringLiteral("Please set [Min value] < [Max value]"), QString(),
                          PromptIcon::Error);
        return;
    }
    // OK hides the dialog only after every row was accepted; a rejected row leaves it open with
    // the message.
    hide();
    emit graphSettingApply();
}

void CGraphSettingDlg::OnApply() {
    if (!ReadControls()) {
        m_prompts.Message(QStringLiteral("Please set [Min value] < [Max value]"), QString(),
                          PromptIcon::Error);
        return;
    }
    // Refilling shows the stored values in their display formats.
    FillControls();
    emit graphSettingApply();
}

void CGraphSettingDlg::reject() {
    // Cancel discards edits that were not stored by refilling the controls from the copy, so
    // reopening shows the stored state.
    FillControls();
    QDialog::reject();
}
