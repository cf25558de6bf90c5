/*
 * Builds the extended-mode graph setting dialog and moves ranges between its fields and its own
 * CGraphInfo copy. The constructor places the controls in dialog units, then ShowRange fills each
 * graph's fields from m_extRange in the units of the item's mode. Store takes the list selections,
 * and ReadRange turns the field texts back into stored values. OK and Apply both call Store and
 * then emit graphSettingApply; reject puts the lists back to the stored items.
 */
#include "graph/ui/DebugGraphSettingDlg.h"

#include "common/CrtConvert.h"
#include "common/TextFormat.h"
#include "graph/GraphNumeric.h"
#include "common/ui/DialogUnits.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>

namespace {

// Template geometry in dialog units.
constexpr int kWidth = 248;
// The left edge of graph 1's column and of graph 2's column. Each column holds a title, a list,
// the max and min fields and their unit labels.
constexpr int kColumnX[2] = {52, 150};
constexpr int kListY = 18;
constexpr int kMaxY = 38;
constexpr int kMinY = 56;
constexpr int kButtonsY = 80;
// Button top 80, plus button height 14, plus a 7-unit margin, gives 101 dialog units.
constexpr int kHeight = kButtonsY + 14 + 7;

double ReadFraction(const std::string& text) {
    return StrToDouble(text);
}

// A hexadecimal field: "0x" is optional (any case); white space around the number is ignored.
double ReadHex(const std::string& text) {
    // A "0x" prefix is added when the text lacks one, so the converter always sees one; e.g. " ff
    // " trims to "ff" and becomes "0xff".
    const std::string_view trimmed = TrimCSpace(text);
    const bool prefixed =
        trimmed.size() >= 2 && trimmed[0] == '0' && (trimmed[1] == 'x' || trimmed[1] == 'X');
    return StrToULong32Hex(prefixed ? std::string(trimmed) : "0x" + std::string(trimmed));
}

} // namespace

CDebugGraphSettingDlg::CDebugGraphSettingDlg(const CGraphInfo& info, const CIniSetting& settings,
                                             QWidget* parent)
    : QDialog(parent), m_graphInfo(info), m_settings(settings) {
    setObjectName(QStringLiteral("154"));
    setWindowTitle(QStringLiteral("Graph Setting (for Extended Mode)"));
    setModal(false);
    setFont(DialogFont());
    const CDialogUnits du(font());

    auto label = [&](const QString& text, int id, int x, int y, int w, Qt::Alignment align) {
        auto* l = du.Place(new QLabel(text, this), id, text, x, y, w, 8);
        l->setAlignment(align | Qt::AlignVCenter);
        return l;
    };
    label(QStringLiteral("Range Max"), -1, 7, kMaxY + 2, 42, Qt::AlignLeft);
    label(QStringLiteral("Ramge Min"), -1, 7, kMinY + 2, 42, Qt::AlignLeft);

    // The list index is used directly as the extended item index, both by setCurrentIndex from
    // m_nExtItem and by Store. The entries must therefore stay in item order: RSOC, Temp, Volt,
    // then the log items.
    QStringList entries = {QStringLiteral("RSOC"), QStringLiteral("Temp"), QStringLiteral("Volt")};
    for (const tagLOGITEM& item : settings.LogItem) {
        entries << item.ItemName;
    }
    const int listIds[2] = {kGraph1List, kGraph2List};
    const int maxIds[2] = {kGraph1Max, kGraph2Max};
    const int minIds[2] = {kGraph1Min, kGraph2Min};
    const int maxUnitIds[2] = {kGraph1MaxUnit, kGraph2MaxUnit};
    const int minUnitIds[2] = {kGraph1MinUnit, kGraph2MinUnit};
    for (int g = 0; g < 2; ++g) {
        const int x = kColumnX[g];
        const QString title = g == 0 ? QStringLiteral("Graph 1") : QStringLiteral("Graph 2");
        label(title, -1, x, 7, 90, Qt::AlignLeft);
        GraphControls& c = m_graphs[g];
        c.list = du.Place(new QComboBox(this), listIds[g], title, x, kListY, 90, 13);
        c.list->addItems(entries);
        if (g == 1) {
            // Only graph 2 can show no item, so only its list has the "None" entry.
            c.list->addItem(QStringLiteral("None"));
        }
        c.list->setMaxVisibleItems(16);
        // Setting the index from code does not emit activated, so the fields are filled by the
        // explicit ShowRange calls at the end of the constructor.
        c.list->setCurrentIndex(m_graphInfo.m_nExtItem[g]);
        c.max =
            du.Place(new QLineEdit(this), maxIds[g], title + QStringLiteral(" Range Max"), x, kMaxY, 56, 12);
        c.maxUnit = label(QString(), maxUnitIds[g], x + 59, kMaxY + 2, 32, Qt::AlignLeft);
        c.min =
            du.Place(new QLineEdit(this), minIds[g], title + QStringLiteral(" Ramge Min"), x, kMinY, 56, 12);
        c.minUnit = label(QString(), minUnitIds[g], x + 59, kMinY + 2, 32, Qt::AlignLeft);
        // Only the user's choice shows another range; setting the list from code does not.
        connect(c.list, &QComboBox::activated, this, [this, g](int index) { ShowRange(g, index); });
    }

    auto button = [&](const QString& text, int id, int x) {
        return du.Place(new QPushButton(text, this), id, text, x, kButtonsY, 50, 14);
    };
    // The buttons are right-aligned with 4-unit gaps: Cancel at 248 - 7 - 50 = 191, Apply at 137
    // and OK at 83.
    QPushButton* ok = button(QStringLiteral("OK"), kOk, kWidth - 7 - 50 * 3 - 8);
    QPushButton* apply = button(QStringLiteral("Apply"), kApply, kWidth - 7 - 50 * 2 - 4);
    QPushButton* cancel = button(QStringLiteral("Cancel"), kCancel, kWidth - 7 - 50);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CDebugGraphSettingDlg::OnOk);
    connect(apply, &QPushButton::clicked, this, &CDebugGraphSettingDlg::OnApply);
    connect(cancel, &QPushButton::clicked, this, &CDebugGraphSettingDlg::reject);

    setFixedSize(du.Rect(0, 0, kWidth, kHeight).size());
    ShowRange(0, m_graphInfo.m_nExtItem[0]);
    ShowRange(1, m_graphInfo.m_nExtItem[1]);
}

void CDebugGraphSettingDlg::ShowAndActivate() {
    show();
    raise();
    activateWindow();
}

int32_t CDebugGraphSettingDlg::ModeOf(int item) const {
    // Items outside the log block read as decimal. A log item's settings entry is LogItem[item -
    // kExtFirstLogItem].
    if (item < kExtFirstLogItem || item >= kExtNoneItem) {
        return kModeDec;
    }
    return m_settings.LogItem[item - kExtFirstLogItem].ItemMode;
}

void CDebugGraphSettingDlg::ShowRange(int graph, int item) {
    // Guards the index into m_extRange against a list index of -1 or beyond the item count.
    if (item < 0 || item >= kExtItemCount) {
        return;
    }
    const GraphRange& range = m_graphInfo.m_extRange[item];
    const bool logItem = item >= kExtFirstLogItem && item < kExtNoneItem;
    const int32_t mode = logItem ? ModeOf(item) : kModeDec;
    auto text = [&](double value) {
        // The extended Temp item is shown with one decimal in its stored units. Only Temp-mode log
        // items are converted from 0.1 K, e.g. 2982 gives "25.0".
        if (item == kExtItemTemp) {
            return QFormat("%.1f", value);
        }
        if (logItem && mode == kModeTemp) {
            return QFormat("%.1f", (value - 2732) / 10);
        }
        if (logItem && mode == kModeHex16) {
            // A Hex16 value is truncated and cut to 16 bits, e.g. 300 shows as "0x012C".
            return QFormat("0x%04lX", static_cast<unsigned long>(static_cast<uint16_t>(TruncToInt32(value))));
        }
        return QFormat("%.0f", value);
    };
    GraphControls& c = m_graphs[graph];
    c.max->setText(text(range.dMax));
    c.min->setText(text(range.dMin));

    // "(Dec)" is left for Dec-mode log items and for items from kExtNoneItem on.
    QString unit = QStringLiteral("(Dec)");
    if (item < kExtFirstLogItem) {
        // RSOC, Temp and Volt take their units from the graph description.
        unit = m_graphInfo.m_strUnit[item];
    } else if (logItem && mode == kModeTemp) {
        unit = QStringLiteral("℃");
    } else if (logItem && mode == kModeHex16) {
        unit = QStringLiteral("(Hex)");
    }
    c.maxUnit->setText(unit);
    c.minUnit->setText(unit);
    c.maxUnit->setAccessibleName(unit);
    c.minUnit->setAccessibleName(unit);

    if (graph == 1) {
        // Graph 2's range fields are greyed out while None is chosen; graph 1's fields stay
        // enabled.
        const bool shown = item != kExtNoneItem;
        c.max->setEnabled(shown);
        c.min->setEnabled(shown);
    }
}

void CDebugGraphSettingDlg::ReadRange(int graph, int item) {
    if (item < 0 || item >= kExtItemCount) {
        return;
    }
    const GraphControls& c = m_graphs[graph];
    const std::string maxText = c.max->text().toUtf8().toStdString();
    const std::string minText = c.min->text().toUtf8().toStdString();
    double max = 0;
    double min = 0;
    const bool logItem = item >= kExtFirstLogItem && item < kExtNoneItem;
    const int32_t mode = logItem ? ModeOf(item) : kModeDec;
    if (logItem && mode == kModeTemp) {
        // The inverse of ShowRange's conversion: degrees Celsius to 0.1 K, e.g. "25.0" gives 250 +
        // 2732 = 2982.
        max = ReadFraction(maxText) * 10 + 2732;
        min = ReadFraction(minText) * 10 + 2732;
    } else if (logItem && mode == kModeHex16) {
        max = ReadHex(maxText);
        min = ReadHex(minText);
    } else {
        max = ReadFraction(maxText);
        min = ReadFraction(minText);
    }
    // A range that is not strictly increasing, including equal values, leaves the stored range as
    // it was.
    if (max > min) {
        m_graphInfo.m_extRange[item] = {min, max};
    }
}

void CDebugGraphSettingDlg::Store() {
    for (int g = 0; g < 2; ++g) {
        // No selection (-1) or an out-of-range index keeps the stored item.
        const int index = m_graphs[g].list->currentIndex();
        if (index >= 0 && index < kExtItemCount) {
            m_graphInfo.m_nExtItem[g] = index;
        }
    }
    // When both graphs show the same item, graph 2's range is the one kept.
    ReadRange(0, m_graphInfo.m_nExtItem[0]);
    ReadRange(1, m_graphInfo.m_nExtItem[1]);
}

void CDebugGraphSettingDlg::OnOk() {
    Store();
    emit graphSettingApply();
    hide();
}

void CDebugGraphSettingDlg::OnApply() {
    Store();
    emit graphSettingApply();
    // The fields are shown again so they read what was kept: a rejected range returns to its
    // stored values, and kept ones are re-formatted, e.g. "25" becomes "25.0".
    ShowRange(0, m_graphInfo.m_nExtItem[0]);
    ShowRange(1, m_graphInfo.m_nExtItem[1]);
}

void CDebugGraphSettingDlg::reject() {
    for (int g = 0; g < 2; ++g) {
        // setCurrentIndex does not emit activated, so the range fields are not refreshed here.
        m_graphs[g].list->setCurrentIndex(m_graphInfo.m_nExtItem[g]);
    }
    QDialog::reject();
}
