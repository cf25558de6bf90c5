#pragma once
// "Compare runs": the log and its overlays side by side by the figures of each one's first complete
// discharge (charge delivered, largest and RMS error, how early RSOC read empty), each with its
// difference to the log. Modeless; it follows the runs as they are added, removed or analysed.
// "Copy" puts the table on the clipboard as tab-separated lines for a spreadsheet.

#include <QDialog>

class COverlayGraph;
class QLabel;
class QTableWidget;

class CRunComparisonDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kIdTable = 1401;
    static constexpr int kIdState = 1402;
    static constexpr int kIdCopy = 1403;
    static constexpr int kIdClose = 2;

    // `runs` is the window's and outlives the dialog.
    CRunComparisonDlg(const COverlayGraph& runs, QWidget* parent = nullptr);

    void Refresh();
    void CopyTable(); // "Copy"

    QTableWidget* Table() const { return m_pTable; }
    QString StateText() const;

private:
    const COverlayGraph& m_runs;
    QTableWidget* m_pTable = nullptr;
    QLabel* m_pState = nullptr;
};
