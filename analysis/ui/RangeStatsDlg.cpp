/*
 * Shows statistics for the records between the graph's two markers. Refresh reads the markers and
 * the graph's two curve items and builds StatsOptions from the analysis setting. It then computes
 * RangeStats over the records and fills two read-only tables from StatsSummary and StatsTable;
 * Text gives the same figures through StatsText for the clipboard. An edit in a marker field goes
 * to the graph through SetMarker and does not change the tables itself. Refresh does nothing while
 * the dialog is hidden, and showEvent runs it on each show.
 */
#include "analysis/ui/RangeStatsDlg.h"

#include "analysis/StatsReport.h"
#include "graph/ui/GraphView.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Read-only and selected by whole rows, with no row numbers.
QTableWidget* MakeTable(QWidget* parent, const char* name, const QString& accessibleName) {
    auto* table = new QTableWidget(parent);
    table->setObjectName(QLatin1String(name));
    table->setAccessibleName(accessibleName);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->setAlternatingRowColors(true);
    return table;
}

// A new item per call; setItem replaces any item already in that cell, and the table owns the new
// one.
void SetCell(QTableWidget* table, int row, int column, const QString& text, Qt::Alignment align) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(align | Qt::AlignVCenter);
    table->setItem(row, column, item);
}

} // namespace

CRangeStatsDlg::CRangeStatsDlg(CGraphView& graph, const CLogRecords& records, const CGraphInfo& info,
                               const CAnalysisSetting& setting, bool extended, QWidget* parent)
    : QDialog(parent), m_graph(graph), m_records(records), m_info(info), m_setting(setting),
      m_bExtended(extended) {
    setWindowTitle(QStringLiteral("Range Statistics"));
    setObjectName(QStringLiteral("rangeStatsDlg"));

    auto* markers = new QHBoxLayout;
    // Each array is indexed by marker: 0 for A, 1 for B.
    const char* const labels[2] = {"Marker &A: record", "Marker &B: record"};
    const char* const names[2] = {"markerA", "markerB"};
    const char* const accessible[2] = {"Marker A record number", "Marker B record number"};
    const char* const unset[2] = {"not set (oldest)", "not set (newest)"};
    for (int m = 0; m < 2; ++m) {
        auto* box = new QSpinBox(this);
        box->setObjectName(QLatin1String(names[m]));
        box->setAccessibleName(QLatin1String(accessible[m]));
        // Value 0 is the "not set" state and shows this text; record n is shown as n.
        box->setSpecialValueText(QLatin1String(unset[m]));
        // The range stays 0..0 until Refresh sets it from the record count.
        box->setRange(0, 0);
        box->setKeyboardTracking(false); // typing a number sets the marker once, when it is complete
        auto* label = new QLabel(QLatin1String(labels[m]), this);
        label->setBuddy(box);
        markers->addWidget(label);
        markers->addWidget(box, 1);
        // The lambda captures m, so each field reports its own marker.
        connect(box, &QSpinBox::valueChanged, this, [this, m] { OnMarkerEdited(m); });
        m_pMarker[m] = box;
    }

    m_pSummary = MakeTable(this, "summary", QStringLiteral("Range summary"));
    m_pSummary->setColumnCount(2);
    m_pSummary->setHorizontalHeaderLabels({QStringLiteral("Figure"), QStringLiteral("Value")});
    m_pSummary->horizontalHeader()->setStretchLastSection(true);
    m_pTable = MakeTable(this, "quantities", QStringLiteral("Figures of each quantity"));
    QStringList columns;
    for (const QString& c : StatsTableColumns()) {
        columns << c;
    }
    m_pTable->setColumnCount(static_cast<int>(columns.size()));
    m_pTable->setHorizontalHeaderLabels(columns);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* copy = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copy"));
    copy->setAccessibleName(QStringLiteral("Copy the figures"));
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("close"));
    connect(copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(Text()); });
    // Close only hides the dialog, so the same object and its state can be shown again.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(markers);
    layout->addWidget(m_pSummary, 1);
    layout->addWidget(m_pTable, 1);
    layout->addWidget(buttons);
    resize(760, 600);
}

// After the base showEvent the dialog counts as visible, so Refresh does its work.
void CRangeStatsDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Refresh();
}

void CRangeStatsDlg::OnMarkerEdited(int marker) {
    const int value = m_pMarker[marker]->value();
    // Field value n becomes record index n-1, so 5 sets index 4; 0 clears the marker.
    m_graph.SetMarker(marker,
                      value > 0 ? std::optional<size_t>(static_cast<size_t>(value - 1)) : std::nullopt);
}

void CRangeStatsDlg::Refresh() {
    if (!isVisible()) {
        return;
    }
    const GraphMarkers& markers = m_graph.Controller().Markers();
    // The count is capped at INT32_MAX so it fits the spin box range.
    const int records = static_cast<int>(std::min<size_t>(m_records.size(), INT32_MAX));
    for (int m = 0; m < 2; ++m) {
        // The blocker keeps setRange and setValue from firing OnMarkerEdited, which would call
        // SetMarker on the graph while its markers are being read.
        const QSignalBlocker block(m_pMarker[m]);
        m_pMarker[m]->setRange(0, records);
        // Record index k shows as k+1; an unset marker shows 0 and its special text.
        m_pMarker[m]->setValue(markers.record[m] ? static_cast<int>(*markers.record[m] + 1) : 0);
    }

    // Options are rebuilt on every refresh, so a changed setting or curve choice applies.
    m_options = StatsOptionsFrom(m_setting, m_bExtended);
    const CGraphNavigation& nav = m_graph.Controller().Navigation();
    m_options.curveItems = {nav.m_nGraphItem[0], nav.m_nGraphItem[1]};
    m_stats = ComputeRangeStats(m_records, MarkerRange(markers, m_records.size()), m_options);

    const std::vector<StatsSummaryLine> summary = StatsSummary(m_stats, m_options);
    m_pSummary->setRowCount(static_cast<int>(summary.size()));
    for (int row = 0; row < static_cast<int>(summary.size()); ++row) {
        SetCell(m_pSummary, row, 0, summary[row].label, Qt::AlignLeft);
        SetCell(m_pSummary, row, 1, summary[row].text, Qt::AlignLeft);
    }
    m_pSummary->resizeColumnToContents(0);

    // An empty range leaves the quantity table empty while the summary still lists its lines.
    const std::vector<StatsTableRow> rows =
        m_stats.records > 0 ? StatsTable(m_stats, m_options, &m_info) : std::vector<StatsTableRow>{};
    m_pTable->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const StatsTableRow& r = rows[row];
        const QString cells[] = {r.name, r.unit, r.first, r.last, r.diff, r.min, r.max, r.mean};
        // The cells follow the same order as StatsTableColumns; name and unit are left-aligned,
        // figures right-aligned.
        for (int c = 0; c < 8; ++c) {
            SetCell(m_pTable, row, c, cells[c], c < 2 ? Qt::AlignLeft : Qt::AlignRight);
        }
    }
    m_pTable->resizeColumnsToContents();
}

QString CRangeStatsDlg::Text() const {
    return StatsText(m_stats, m_options, &m_info);
}
