#pragma once
// "Graph Setting (for Extended Mode)": the item of graph 1 and graph 2 from drop-down lists (RSOC,
// Temp, Volt, the 29 log items, and "None" for graph 2) and the range of each graph's item. Log
// items are edited in their own units: a Temp-mode item in degrees Celsius (stored as 0.1 K), a
// Hex16 item in hexadecimal. A range that is not increasing is ignored without a message.
//
// Modeless and created hidden, with its own copy of the graph description; OK and Apply store the
// selection and valid ranges there and emit graphSettingApply() synchronously, after which the
// main window copies Info() into its own CGraphInfo (Assign) and redraws.

#include "graph/GraphInfo.h"
#include "settings/IniSetting.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;

class CDebugGraphSettingDlg : public QDialog {
    Q_OBJECT

public:
    // Control IDs.
    static constexpr int kGraph1List = 1191;
    static constexpr int kGraph2List = 1192;
    static constexpr int kGraph1Max = 1129;
    static constexpr int kGraph1Min = 1130;
    static constexpr int kGraph2Max = 1131;
    static constexpr int kGraph2Min = 1132;
    static constexpr int kGraph1MaxUnit = 1193;
    static constexpr int kGraph1MinUnit = 1194;
    static constexpr int kGraph2MaxUnit = 1195;
    static constexpr int kGraph2MinUnit = 1198;
    static constexpr int kOk = 3;
    static constexpr int kApply = 1068;
    static constexpr int kCancel = 2;

    // Starts with a copy of `info`. The list entries are the settings' item names now; the item
    // modes are read from the settings whenever a range is shown or read.
    CDebugGraphSettingDlg(const CGraphInfo& info, const CIniSetting& settings, QWidget* parent = nullptr);

    const CGraphInfo& Info() const { return m_graphInfo; }

    // Shows the dialog (it stays modeless) and brings it to the front.
    void ShowAndActivate();

    // Cancel, Escape and the close box: the lists return to the stored selection, then the dialog
    // hides. The range fields keep their texts until a selection changes.
    void reject() override;

signals:
    // The selection and the valid ranges were stored in Info(); stands for the window message 0x8064.
    void graphSettingApply();

private:
    struct GraphControls {
        QComboBox* list;
        QLineEdit* max;
        QLineEdit* min;
        QLabel* maxUnit;
        QLabel* minUnit;
    };

    int32_t ModeOf(int item) const;
    void ShowRange(int graph, int item);
    void ReadRange(int graph, int item);
    void Store();
    void OnOk();
    void OnApply();

    CGraphInfo m_graphInfo;
    const CIniSetting& m_settings;
    std::array<GraphControls, 2> m_graphs{};
};
