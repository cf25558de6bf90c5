/*
 * Shows the run comparison as a read-only table, with a line telling how many runs still wait for
 * their analysis, and copies the table as tab-separated text. Refresh rebuilds the whole table
 * from the layer's compared runs each time it is called. The constructor fills the table once, and
 * runsChanged calls Refresh again when the owner connects it.
 */
#include "overlay/ui/RunComparisonDlg.h"

#include "common/ui/DialogUnits.h"
#include "overlay/OverlayGraph.h"
#include "overlay/RunComparison.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

CRunComparisonDlg::CRunComparisonDlg(const COverlayGraph& runs, QWidget* parent) : QDialog(parent), m_runs(runs) {
    setWindowTitle(QStringLiteral("Compare runs"));
    setFont(DialogFont());
    setSizeGripEnabled(true);

    // The caption is the table's buddy, so its text labels the table.
    auto* caption = new QLabel(QStringLiteral("First complete discharge of each run; differences to the first row."),
                               this);
    caption->setWordWrap(true);
    m_pTable = new QTableWidget(this);
    NameControl(m_pTable, kIdTable, QStringLiteral("Runs side by side"));
    caption->setBuddy(m_pTable);
    m_pTable->verticalHeader()->setVisible(false);
    // The cells cannot be edited, and a click selects a whole row.
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pState = new QLabel(this);
    NameControl(m_pState, kIdState, QStringLiteral("Analysis state"));

    auto* buttons = new QDialogButtonBox(this);
    auto* copy = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
    auto* close = buttons->addButton(QDialogButtonBox::Close);
    NameControl(copy, kIdCopy, QStringLiteral("Copy"));
    NameControl(close, kIdClose, close->text());
    // Not auto-default, so pressing Enter does not press Copy.
    copy->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this, &CRunComparisonDlg::CopyTable);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_pTable, 1);
    layout->addWidget(m_pState);
    layout->addWidget(buttons);
    const CDialogUnits du(font());
    // The starting size is given in dialog units, 480 by 160, so it follows the dialog's font.
    resize(du.Rect(0, 0, 480, 160).size());
    // Filled here so the dialog already shows the table and the analysis state when it opens.
    Refresh();
    m_pTable->setFocus(Qt::OtherFocusReason);
}

QString CRunComparisonDlg::StateText() const {
    return m_pState->text();
}

void CRunComparisonDlg::Refresh() {
    const std::vector<ComparedRun> runs = m_runs.ComparedRuns();
    const ComparisonTable table = MakeComparisonTable(runs);
    // clear drops every item and the header labels, and the counts and labels are set again from
    // the new table.
    m_pTable->clear();
    m_pTable->setColumnCount(static_cast<int>(table.header.size()));
    m_pTable->setRowCount(static_cast<int>(table.rows.size()));
    m_pTable->setHorizontalHeaderLabels(table.header);
    for (int row = 0; row < static_cast<int>(table.rows.size()); ++row) {
        const QStringList& cells = table.rows[static_cast<size_t>(row)];
        for (int column = 0; column < static_cast<int>(cells.size()); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Figures are right-aligned, while the first (Run) and last (Note) columns stay left,
            // as in the plain text.
            if (column > 0 && column + 1 < static_cast<int>(cells.size())) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            m_pTable->setItem(row, column, item);
        }
    }
    m_pTable->resizeColumnsToContents();
    size_t waiting = 0;
    // Counts the runs without an analysis, the log included; e.g. 3 runs with one analysed give
    // "Analysing: 2 of 3 runs to go...".
    for (size_t run = 0; run < m_runs.RunCount(); ++run) {
        waiting += m_runs.Analysis(run) ? 0 : 1;
    }
    m_pState->setText(waiting == 0 ? QStringLiteral("All runs analysed.")
                                   : QStringLiteral("Analysing: %1 of %2 runs to go...").arg(waiting).arg(m_runs.RunCount()));
}

void CRunComparisonDlg::CopyTable() {
    // Copies a table made afresh from the layer, not the cells shown, so it holds any analysis
    // that came in since the last Refresh.
    QGuiApplication::clipboard()->setText(ComparisonTabText(MakeComparisonTable(m_runs.ComparedRuns())));
}
