/*
 * Builds the "Runs at cursor and markers" dialog and keeps it current. The constructor puts a
 * wrapping positions label above a read-only, four-column table and connects the view's readout,
 * marker and record signals to Refresh. It then calls Refresh once, so the dialog opens already
 * filled. Refresh first asks the runs for the aligned position of the cursor and of markers A and
 * B, and writes them into the label. It then takes one readout list per position and fills one row
 * per run from them.
 */
#include "overlay/ui/RunReadoutDlg.h"

#include "common/ui/DialogUnits.h"
#include "graph/GraphMarkers.h"
#include "graph/ui/GraphView.h"
#include "overlay/OverlayGraph.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>

CRunReadoutDlg::CRunReadoutDlg(const COverlayGraph& runs, CGraphView& view, QWidget* parent)
    : QDialog(parent), m_runs(runs), m_view(view) {
    setWindowTitle(QStringLiteral("Runs at cursor and markers"));
    setFont(DialogFont());
    setSizeGripEnabled(true);

    m_pPositions = new QLabel(this);
    m_pPositions->setWordWrap(true);
    m_pPositions->setTextInteractionFlags(Qt::TextSelectableByMouse);
    NameControl(m_pPositions, kIdPositions, QStringLiteral("Aligned positions"));
    m_pTable = new QTableWidget(0, 4, this);
    NameControl(m_pTable, kIdTable, QStringLiteral("Values of each run"));
    m_pTable->setHorizontalHeaderLabels(
        {QStringLiteral("Run"), QStringLiteral("Cursor"), QStringLiteral("Marker A"), QStringLiteral("Marker B")});
    m_pTable->verticalHeader()->setVisible(false);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    NameControl(close, kIdClose, close->text());
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pPositions);
    layout->addWidget(m_pTable, 1);
    layout->addWidget(buttons);
    const CDialogUnits du(font());
    // The default size is given as 400 by 160 dialog units, converted to pixels for the dialog
    // font, so the first size grows with the font.
    resize(du.Rect(0, 0, 400, 160).size());

    connect(&m_view, &CGraphView::readoutChanged, this, &CRunReadoutDlg::Refresh);
    connect(&m_view, &CGraphView::markersChanged, this, &CRunReadoutDlg::Refresh);
    connect(&m_view, &CGraphView::recordsChanged, this, &CRunReadoutDlg::Refresh);
    // Filled once here, because the connected signals only fire on the next change.
    Refresh();
    m_pTable->setFocus(Qt::OtherFocusReason);
}

QString CRunReadoutDlg::PositionsText() const {
    return m_pPositions->text();
}

void CRunReadoutDlg::Refresh() {
    const CGraphNavigation& nav = m_view.Controller().Navigation();
    const GraphMarkers& markers = m_view.Controller().Markers();
    // A marker without a record has no position; its nullopt still goes to ReadoutAt and shows as
    // "-" in the label.
    const std::array<std::optional<double>, 3> at = {
        m_runs.CursorPosition(nav),
        markers.record[kMarkerA] ? m_runs.LogPosition(*markers.record[kMarkerA]) : std::nullopt,
        markers.record[kMarkerB] ? m_runs.LogPosition(*markers.record[kMarkerB]) : std::nullopt,
    };
    // Same order as `at`: index 0 is the cursor, 1 marker A, 2 marker B, and each is also table
    // column index + 1.
    const char* names[3] = {"Cursor", "A", "B"};
    QStringList where;
    for (size_t k = 0; k < at.size(); ++k) {
        where << QStringLiteral("%1: %2").arg(QLatin1String(names[k]),
                                             at[k] ? m_runs.PositionText(*at[k]) : QStringLiteral("-"));
    }
    m_pPositions->setText(where.join(QStringLiteral("   ")));

    // The row count is set before the items; setRowCount drops rows past the new count and adds
    // empty rows when runs were added.
    const int rows = static_cast<int>(m_runs.RunCount());
    m_pTable->setRowCount(rows);
    std::array<std::vector<RunReadout>, 3> read;
    for (size_t k = 0; k < at.size(); ++k) {
        // Each list is indexed below by the run index r for every row, so it must hold at least
        // RunCount() entries.
        read[k] = m_runs.ReadoutAt(at[k], nav);
    }
    for (int row = 0; row < rows; ++row) {
        const auto r = static_cast<size_t>(row);
        m_pTable->setItem(row, 0, new QTableWidgetItem(m_runs.RunName(r)));
        for (size_t k = 0; k < at.size(); ++k) {
            const RunReadout& v = read[k][r];
            QStringList values;
            // Only non-empty values are joined. A run with one value shows it without a stray ",
            // ", and a run with neither value gets an empty cell.
            for (const QString* text : {&v.value1, &v.value2}) {
                if (!text->isEmpty()) {
                    values << *text;
                }
            }
            m_pTable->setItem(row, static_cast<int>(k) + 1, new QTableWidgetItem(values.join(QStringLiteral(", "))));
        }
    }
    // Column widths follow the new texts on every refresh.
    m_pTable->resizeColumnsToContents();
}
