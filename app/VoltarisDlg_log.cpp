// The log: appending records and message rows to the list, clearing it.

#include "app/VoltarisDlg.h"
#include "log/LogListModel.h"
#include "measure/MeasurementRecord.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>

namespace {

// Appending follows the newest row only while the view shows the bottom of the list (give or take
// one row); a user who scrolled up keeps the view where it is.
bool ViewAtBottom(const QTableView* view, int rowsBefore) {
    if (rowsBefore == 0) {
        return true;
    }
    const int first = view->rowAt(0) < 0 ? 0 : view->rowAt(0);
    const int rowHeight = view->verticalHeader()->defaultSectionSize();
    const int fitting = rowHeight > 0 ? view->viewport()->height() / rowHeight : 0;
    return first + fitting >= rowsBefore - 1;
}

void ScrollToNewRow(QTableView* view, const QAbstractItemModel* model, int row, bool follow) {
    if (follow) {
        view->scrollTo(model->index(row, 0), QAbstractItemView::PositionAtBottom);
    }
    view->viewport()->update();
}

} // namespace

void CVoltarisDlg::AddLogData(const LOGDATA& record) {
    QTableView* view = ListView();
    const int n = m_pListModel->RowCount();
    const bool follow = ViewAtBottom(view, n);
    LOGDATA stored = record;
    stored.ListRow = n;
    m_records.push_back(stored);
    m_pListModel->RecordAppended(m_nIcModel == IC_QX81C);
    ScrollToNewRow(view, m_pListModel.get(), n, follow);
}

void CVoltarisDlg::AddLogMessage(const QString& text) {
    QTableView* view = ListView();
    const int n = m_pListModel->RowCount();
    const bool follow = ViewAtBottom(view, n);
    LOGDATA now{};
    StampRecord(now, CurrentLocalTime());
    m_pListModel->AppendMessage(RecordDateText(now), RecordTimeText(now), text);
    ScrollToNewRow(view, m_pListModel.get(), n, follow);
}

void CVoltarisDlg::ClearLogData() {
    m_pListModel->Clear();
    m_records.clear();
    ClearGraphState();
    for (int id : {1048, 1049, 1052}) {
        Label(id)->clear();
    }
}

void CVoltarisDlg::OnClearLog() {
    if (Prompts().Message(QStringLiteral("Clear the log?"), QStringLiteral("Clear Log"), PromptIcon::Warning,
                          PromptButtons::OkCancel) != PromptAnswer::Ok) {
        return;
    }
    ClearLogData();
    BuildGraphPoints();
    DrawGraph();
}

void CVoltarisDlg::StoreLog() {}
void CVoltarisDlg::OnLoadLogFile() {}
void CVoltarisDlg::OnSaveCsvFile() {}
void CVoltarisDlg::OnLogItemSetting() {}
