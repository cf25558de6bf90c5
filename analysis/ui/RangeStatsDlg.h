#pragma once
// "Range Statistics": the figures of the records between markers A and B of the graph (a marker that
// is not set stands for the oldest or the newest record), computed by analysis/: the summary (times,
// duration, records, gaps, passed charge, mean current, energy) and a table of RSOC, Temp, Volt, the
// current and the graph's curves. Modeless; the window refreshes it when the markers, the records or
// the settings change. The two record fields set the markers from the keyboard, "Copy" puts the
// figures on the clipboard as text.

#include "analysis/AnalysisSetting.h"
#include "analysis/RangeStats.h"

#include <QDialog>

class CGraphInfo;
class CGraphView;
class CLogRecords;
class QSpinBox;
class QTableWidget;

class CRangeStatsDlg : public QDialog {
    Q_OBJECT

public:
    // All are the window's and outlive the dialog.
    CRangeStatsDlg(CGraphView& graph, const CLogRecords& records, const CGraphInfo& info,
                   const CAnalysisSetting& setting, bool extended, QWidget* parent = nullptr);

    // Computes the figures again and shows them; nothing while the dialog is hidden (showing it
    // refreshes).
    void Refresh();

    const RangeStats& Stats() const { return m_stats; }
    QSpinBox* MarkerBox(int marker) const { return m_pMarker[marker & 1]; }
    QTableWidget* SummaryTable() const { return m_pSummary; }
    QTableWidget* QuantityTable() const { return m_pTable; }
    // The figures as text, as "Copy" puts them on the clipboard.
    QString Text() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnMarkerEdited(int marker);

    CGraphView& m_graph;
    const CLogRecords& m_records;
    const CGraphInfo& m_info;
    const CAnalysisSetting& m_setting;
    const bool m_bExtended;
    RangeStats m_stats;
    StatsOptions m_options;
    QSpinBox* m_pMarker[2] = {nullptr, nullptr};
    QTableWidget* m_pSummary = nullptr;
    QTableWidget* m_pTable = nullptr;
};
