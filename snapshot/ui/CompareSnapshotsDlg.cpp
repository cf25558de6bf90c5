/*
 * Builds a read-only, three-column table from the rows that CompareSnapshots returns for two
 * snapshots. Table row i is always m_rows[i], and both ShowOnlyDifferences and the highlighting
 * rely on that shared index. OnSaveDifference asks for a path through IPrompts, formats the same
 * rows with FormatDifference and writes the text in one piece. The two paths are kept so the save
 * can start in A's folder and the formatter can name both files.
 */
#include "snapshot/ui/CompareSnapshotsDlg.h"

#include "common/Prompts.h"
#include "common/SafeFileWrite.h"
#include "common/ui/DialogUnits.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// An empty side reads as "(none)" rather than as a blank cell. Non-empty values pass through
// unchanged.
QString Side(const QString& value) {
    return value.isEmpty() ? QStringLiteral("(none)") : value;
}

} // namespace

QColor CCompareSnapshotsDlg::DifferenceColor() {
    return QColor(255, 214, 102);
}

// The diff is computed once in the initializer list. The table, the difference count and the
// filter all read m_rows afterwards, so they agree on which rows differ.
CCompareSnapshotsDlg::CCompareSnapshotsDlg(const IcSnapshot& a, const QString& pathA, const IcSnapshot& b,
                                           const QString& pathB, IPrompts* prompts, QWidget* parent)
    : QDialog(parent), m_pPrompts(prompts), m_strPathA(pathA), m_strPathB(pathB), m_rows(CompareSnapshots(a, b)) {
    setWindowTitle(QStringLiteral("Compare snapshots"));
    setFont(DialogFont());
    setSizeGripEnabled(true);

    auto* fileA = new QLabel(QStringLiteral("A: %1").arg(pathA), this);
    auto* fileB = new QLabel(QStringLiteral("B: %1").arg(pathB), this);
    NameControl(fileA, kIdFileA, QStringLiteral("Snapshot A"));
    NameControl(fileB, kIdFileB, QStringLiteral("Snapshot B"));
    for (QLabel* label : {fileA, fileB}) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

    // The row count is fixed here from m_rows. The loop below fills every cell of every row.
    m_pTable = new QTableWidget(static_cast<int>(m_rows.size()), 3, this);
    NameControl(m_pTable, kIdTable, QStringLiteral("Snapshot values side by side"));
    // The headers carry only the file names, because the full paths are already in the selectable
    // labels above.
    m_pTable->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("A: ") + QFileInfo(pathA).fileName(),
                                         QStringLiteral("B: ") + QFileInfo(pathB).fileName()});
    m_pTable->verticalHeader()->setVisible(false);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setAlternatingRowColors(false);
    QFont bold = font();
    bold.setBold(true);
    for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) {
        const SnapshotDiffRow& r = m_rows[static_cast<size_t>(row)];
        // For a row with name "R1", a = "0x10" and b = "", the cells read "R1", "0x10", "(none)".
        const QString cells[3] = {r.name, Side(r.a), Side(r.b)};
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // The whole row is marked, not only the differing cell. The text is forced to black so
            // it stays readable on the fixed background whatever the palette's text colour is.
            if (r.differs) {
                item->setBackground(DifferenceColor());
                item->setForeground(QColor(0, 0, 0));
                item->setFont(bold);
            }
            m_pTable->setItem(row, column, item);
        }
    }
    // The columns are sized to their contents first, then the last section stretches so column B
    // takes any width that is left.
    m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_pTable->resizeColumnsToContents();
    m_pTable->horizontalHeader()->setStretchLastSection(true);

    const int differences = CountDifferences(m_rows);
    // Three wordings: 0 gives "No differences.", 1 gives the singular, and 3 gives "3 differences
    // (highlighted).".
    auto* count = new QLabel(differences == 0    ? QStringLiteral("No differences.")
                             : differences == 1 ? QStringLiteral("1 difference (highlighted).")
                                                : QStringLiteral("%1 differences (highlighted).").arg(differences),
                             this);
    // The label's own text serves as its accessible name.
    NameControl(count, kIdCount, count->text());

    m_pOnly = new QCheckBox(QStringLiteral("&Only differences"), this);
    NameControl(m_pOnly, kIdOnlyDifferences, QStringLiteral("Only differences"));
    // The box starts unchecked, so every row is visible until it is toggled.
    connect(m_pOnly, &QCheckBox::toggled, this, &CCompareSnapshotsDlg::ShowOnlyDifferences);

    auto* buttons = new QDialogButtonBox(this);
    auto* save = buttons->addButton(QStringLiteral("&Save difference..."), QDialogButtonBox::ActionRole);
    auto* close = buttons->addButton(QDialogButtonBox::Close);
    NameControl(save, kIdSaveDifference, QStringLiteral("Save difference..."));
    NameControl(close, kIdClose, close->text());
    // Without this, the button would become the default one while focused, and Enter would start a
    // save.
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &CCompareSnapshotsDlg::OnSaveDifference);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileA);
    layout->addWidget(fileB);
    layout->addWidget(m_pTable, 1);
    layout->addWidget(count);
    layout->addWidget(m_pOnly);
    layout->addWidget(buttons);
    const CDialogUnits du(font());
    // The size is given in dialog units, so it scales with the dialog font.
    resize(du.Rect(0, 0, 340, 300).size());
    m_pTable->setFocus(Qt::OtherFocusReason);
}

void CCompareSnapshotsDlg::ShowOnlyDifferences(bool only) {
    for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) {
        // A row is hidden only while the filter is on and the row does not differ. Unchecking the
        // box shows every row again.
        m_pTable->setRowHidden(row, only && !m_rows[static_cast<size_t>(row)].differs);
    }
}

void CCompareSnapshotsDlg::OnSaveDifference() {
    FileDialogSpec request;
    request.title = QStringLiteral("Save Difference");
    request.filter = QStringLiteral("Text Files (*.txt)|*.txt||");
    request.defaultSuffix = QStringLiteral("txt");
    request.confirmOverwrite = true;
    // The file dialog opens in snapshot A's folder.
    request.directory = QFileInfo(m_strPathA).absolutePath();
    const std::optional<QString> path = m_pPrompts->SaveFileName(request);
    // No path means the user cancelled: nothing is written and nothing is said.
    if (!path) {
        return;
    }
    QString text = FormatDifference(m_rows, m_strPathA, m_strPathB);
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n")); // the tool's text files end their lines in CR LF
    QString error;
    // A success is silent. A failure shows the chosen path and the writer's error text.
    if (!WriteWholeFile(*path, text.toUtf8(), &error)) {
        m_pPrompts->Message(QStringLiteral("The difference could not be saved:\n%1\n%2").arg(*path, error), QString(),
                            PromptIcon::Warning);
    }
}
