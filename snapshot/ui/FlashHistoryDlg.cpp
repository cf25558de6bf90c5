/*
 * Reads the flash-write history file once and shows its entries in a read-only, single-selection
 * table, reversed so that row 0 is the newest write. The history file's folder is kept, because
 * each entry's before and after snapshot names are resolved inside it by SnapshotPath.
 * UpdateCompareButton runs on every selection change and enables Compare only when both snapshots
 * of the current row resolve to existing files. OnCompare repeats those checks, loads both files
 * and opens a CCompareSnapshotsDlg modally over this dialog.
 */
#include "snapshot/ui/FlashHistoryDlg.h"

#include "common/Prompts.h"
#include "common/ui/DialogUnits.h"
#include "snapshot/ui/CompareSnapshotsDlg.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

CFlashHistoryDlg::CFlashHistoryDlg(const QString& historyPath, IPrompts* prompts, QWidget* parent)
    : QDialog(parent), m_pPrompts(prompts), m_strFolder(QFileInfo(historyPath).absolutePath()) {
    setWindowTitle(QStringLiteral("Flash write history"));
    setFont(DialogFont());
    setSizeGripEnabled(true);

    // Read yields the entries, an error text and a count of malformed lines. The entries are
    // copied in reverse order so that the newest comes first.
    const FlashHistoryContents contents = CFlashHistory(historyPath).Read();
    m_entries.assign(contents.entries.rbegin(), contents.entries.rend());

    // A read error takes precedence over the "nothing recorded" line. The malformed-line count is
    // appended in either case.
    QString about = QStringLiteral("History file: %1").arg(historyPath);
    if (!contents.error.isEmpty()) {
        about += QStringLiteral("\nThe file cannot be read: %1").arg(contents.error);
    } else if (m_entries.empty()) {
        about += QStringLiteral("\nNo flash write has been recorded yet.");
    }
    if (contents.malformed > 0) {
        about += QStringLiteral("\n%1 lines of the file are not history lines and are not shown.").arg(contents.malformed);
    }
    auto* path = new QLabel(about, this);
    NameControl(path, kIdPath, QStringLiteral("History file"));
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // This order must match the cells array below, and the column count comes from this list.
    const QStringList headers = {QStringLiteral("Time"),     QStringLiteral("Model"),  QStringLiteral("User ID"),
                                 QStringLiteral("File"),     QStringLiteral("SHA-256"), QStringLiteral("ID written"),
                                 QStringLiteral("Result"),   QStringLiteral("Snapshot before"),
                                 QStringLiteral("Snapshot after")};
    m_pTable = new QTableWidget(static_cast<int>(m_entries.size()), static_cast<int>(headers.size()), this);
    NameControl(m_pTable, kIdTable, QStringLiteral("Flash writes, newest first"));
    m_pTable->setHorizontalHeaderLabels(headers);
    m_pTable->verticalHeader()->setVisible(false);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int row = 0; row < static_cast<int>(m_entries.size()); ++row) {
        const FlashHistoryEntry& e = m_entries[static_cast<size_t>(row)];
        // Index 4 is the SHA-256 column that is narrowed below.
        const QString cells[] = {e.time, e.model, e.userId, e.file, e.sha256, e.idWritten, e.result, e.before, e.after};
        for (int column = 0; column < static_cast<int>(headers.size()); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // The tooltip carries the full text for columns too narrow to show it.
            item->setToolTip(cells[column]);
            m_pTable->setItem(row, column, item);
        }
    }
    m_pTable->resizeColumnsToContents();
    // The hash column is capped at 16 digit widths: if '0' is 7 px wide, the column keeps at most
    // 112 px and the full hash stays in the tooltip.
    m_pTable->setColumnWidth(4, std::min(m_pTable->columnWidth(4), fontMetrics().horizontalAdvance(QLatin1Char('0')) * 16));

    auto* buttons = new QDialogButtonBox(this);
    m_pCompare = buttons->addButton(QStringLiteral("&Compare before/after"), QDialogButtonBox::ActionRole);
    auto* close = buttons->addButton(QDialogButtonBox::Close);
    NameControl(m_pCompare, kIdCompare, QStringLiteral("Compare before/after"));
    NameControl(close, kIdClose, close->text());
    m_pCompare->setAutoDefault(false);
    connect(m_pCompare, &QPushButton::clicked, this, &CFlashHistoryDlg::OnCompare);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pTable, &QTableWidget::itemSelectionChanged, this, &CFlashHistoryDlg::UpdateCompareButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(path);
    layout->addWidget(m_pTable, 1);
    layout->addWidget(buttons);
    const CDialogUnits du(font());
    resize(du.Rect(0, 0, 480, 220).size());
    // The newest write is preselected. With no entries, nothing is selected and no selection
    // signal fires, so the button state is set explicitly right after.
    if (!m_entries.empty()) {
        m_pTable->selectRow(0);
    }
    UpdateCompareButton();
    m_pTable->setFocus(Qt::OtherFocusReason);
}

const FlashHistoryEntry& CFlashHistoryDlg::EntryAt(int row) const {
    // A row outside the entries throws std::out_of_range rather than reading past the vector.
    return m_entries.at(static_cast<size_t>(row));
}

QString CFlashHistoryDlg::SnapshotPath(const QString& name) const {
    // Only a plain file name of the store is followed: a history edited by hand cannot point elsewhere.
    if (name.isEmpty() || name == QLatin1String("-") || name.contains(QLatin1Char('/'))) {
        return {};
    }
    // Existence is checked on each call. A snapshot that disappears while the dialog is open
    // disables Compare at the next selection change.
    const QString path = QDir(m_strFolder).filePath(name);
    return QFileInfo::exists(path) ? path : QString();
}

void CFlashHistoryDlg::UpdateCompareButton() {
    // currentRow is -1 when nothing is selected, which keeps the button disabled.
    const int row = m_pTable->currentRow();
    const bool both = row >= 0 && row < static_cast<int>(m_entries.size()) &&
                      !SnapshotPath(EntryAt(row).before).isEmpty() && !SnapshotPath(EntryAt(row).after).isEmpty();
    m_pCompare->setEnabled(both);
}

void CFlashHistoryDlg::OnCompare() {
    const int row = m_pTable->currentRow();
    // The method is public and may be called without the button, so the row and the paths are
    // checked again.
    if (row < 0 || row >= static_cast<int>(m_entries.size())) {
        return;
    }
    const QString before = SnapshotPath(EntryAt(row).before);
    const QString after = SnapshotPath(EntryAt(row).after);
    if (before.isEmpty() || after.isEmpty()) {
        return;
    }
    // Both files are parsed afresh on every compare.
    const SnapshotParse a = LoadSnapshotFile(before);
    const SnapshotParse b = LoadSnapshotFile(after);
    if (!a.snapshot || !b.snapshot) {
        // Only one reason is shown: A's error if A failed, otherwise B's. When both fail, only A's
        // reason appears.
        m_pPrompts->Message(QStringLiteral("The snapshots cannot be compared:\n%1").arg(a.snapshot ? b.error : a.error),
                            QString(), PromptIcon::Warning);
        return;
    }
    // The comparison dialog is owned by this dialog and shares its prompts.
    CCompareSnapshotsDlg compare(*a.snapshot, before, *b.snapshot, after, m_pPrompts, this);
    compare.exec();
}
