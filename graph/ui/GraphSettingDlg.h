#pragma once
// "Graph Setting" (normal mode): the item of graph 1 and graph 2 (radio columns "1" and "2") and the
// Min/Max range of each item. Modeless and created hidden; it edits its own copy of the graph
// description and, once valid values are stored there, emits graphSettingApply() synchronously; the
// main window then copies Info() into its own CGraphInfo (Assign) and redraws before the button
// handler returns.

#include "common/Prompts.h"
#include "graph/GraphInfo.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CGraphSettingDlg : public QDialog {
    Q_OBJECT

public:
    // Control IDs.
    static constexpr int kGraph1First = 1100; // 1100 to 1108: graph 1, items 0 to 8
    static constexpr int kGraph2Item0 = 1109; // graph 2, item 0
    static constexpr int kGraph2First = 1120; // 1120 to 1128: graph 2, items 1 to 9 (1128 = "None")
    static constexpr int kMinFirst = 1129;    // 1129 to 1137: Min of items 0 to 8
    static constexpr int kMaxFirst = 1138;    // 1138 to 1146: Max of items 0 to 8
    static constexpr int kOk = 1067;
    static constexpr int kApply = 1068;
    static constexpr int kCancel = 2;

    // Starts with a copy of `info`; `prompts` shows the range message.
    CGraphSettingDlg(const CGraphInfo& info, IPrompts& prompts, QWidget* parent = nullptr);

    const CGraphInfo& Info() const { return m_graphInfo; }

    // Shows the dialog (it stays modeless) and brings it to the front.
    void ShowAndActivate();

    // Cancel, Escape and the close box: unapplied edits are discarded, then the dialog hides.
    void reject() override;

signals:
    // Valid settings were stored in Info(); stands for the window message 0x8064.
    void graphSettingApply();

private:
    void FillControls();
    bool ReadControls();
    void OnOk();
    void OnApply();

    CGraphInfo m_graphInfo;
    IPrompts& m_prompts;
    QButtonGroup* m_group1;
    QButtonGroup* m_group2;
    std::array<QRadioButton*, kNormalNoneItem> m_graph1{};
    std::array<QRadioButton*, kNormalItemCount> m_graph2{};
    std::array<QLineEdit*, kNormalNoneItem> m_min{};
    std::array<QLineEdit*, kNormalNoneItem> m_max{};
};
