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

} // namespace

void CVoltarisDlg::FollowNewRow(bool follow) {
    QTableView* view = ListView();
    if (follow && !m_bListFollowPending) {
        // The view lays out its new rows lazily; scroll once that is done, so the newest row is shown
        // whole. Rows appended before then follow too.
        m_bListFollowPending = true;
        QMetaObject::invokeMethod(
            view,
            [this, view] {
                m_bListFollowPending = false;
                view->scrollToBottom();
            },
            Qt::QueuedConnection);
    }
    view->viewport()->update();
}

void CVoltarisDlg::AddLogData(const LOGDATA& record) {
    const int n = m_pListModel->RowCount();
    const bool follow = m_bListFollowPending || ViewAtBottom(ListView(), n);
    LOGDATA stored = record;
    stored.ListRow = n;
    m_records.push_back(stored);
    m_pListModel->RecordAppended(m_nIcModel == IC_QX81C);
    FollowNewRow(follow);
}

void CVoltarisDlg::AddLogMessage(const QString& text) {
    const int n = m_pListModel->RowCount();
    const bool follow = m_bListFollowPending || ViewAtBottom(ListView(), n);
    LOGDATA now{};
    StampRecord(now, CurrentLocalTime());
    m_pListModel->AppendMessage(RecordDateText(now), RecordTimeText(now), text);
    FollowNewRow(follow);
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
