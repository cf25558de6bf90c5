#pragma once
// "Runs at cursor and markers": every run read at the aligned position of the graph's cursor and of
// markers A and B, one row per run, so the values of all runs at one charge, SOC or elapsed time can be
// read side by side (the graph's legend shows the cursor's only). Modeless; it follows the cursor, the
// markers and the runs.

#include <QDialog>

class CGraphView;
class COverlayGraph;
class QLabel;
class QTableWidget;

class CRunReadoutDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kIdTable = 1411;
    static constexpr int kIdPositions = 1412;
    static constexpr int kIdClose = 2;

    // `runs` and `view` are the window's and outlive the dialog.
    CRunReadoutDlg(const COverlayGraph& runs, CGraphView& view, QWidget* parent = nullptr);

    void Refresh();

    QTableWidget* Table() const { return m_pTable; }
    QString PositionsText() const;

private:
    const COverlayGraph& m_runs;
    CGraphView& m_view;
    QTableWidget* m_pTable = nullptr;
    QLabel* m_pPositions = nullptr;
};
