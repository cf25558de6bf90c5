// The log: appending records and message rows to the list, clearing it, storing and loading the log
// file, the log item setting and the CSV export.

#include "app/VoltarisDlg.h"
#include "common/TextFormat.h"
#include "graph/ui/GraphView.h"
#include "log/CsvExport.h"
#include "log/LogFileLoader.h"
#include "log/LogFileWriter.h"
#include "log/LogListModel.h"
#include "log/ui/LogItemDlg.h"
#include "log/ui/LoadProgress.h"
#include "log/ui/LogListView.h"
#include "log/ui/ProgressDlg.h"
#include "log/ui/SaveCsvFileDlg.h"
#include "measure/MeasurementRecord.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>

#include <utility>

namespace {

// Appending follows the newest row only while the view shows the bottom of the list (give or take
// one row); a user who scrolled up keeps the view where it is.
bool ViewAtBottom(const CLogListView* view, int rowsBefore) {
    if (rowsBefore == 0) {
        return true;
    }
    return view->FirstVisibleRow() + view->RowsInViewport() >= rowsBefore - 1;
}

// Re-formatting shows its progress dialog only for logs above this many records.
constexpr size_t kShowFormatProgressAbove = 500;

QString MeasuringText() {
    return QStringLiteral("Log acquisition in progress");
}

} // namespace

void CVoltarisDlg::FollowNewRow(bool follow) {
    CLogListView* view = ListView();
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
    if (IsLoadingLog()) {
        // The loader numbers its rows from the row count it started with; a message row inserted in
        // between would shift every row after it. It is shown once the file is in.
        m_deferredMessages.push_back({RecordDateText(now), RecordTimeText(now), text});
        return;
    }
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
    ResetAccuracyMenu();
    RestartJournal();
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

LogFileHeader CVoltarisDlg::CurrentLogFileHeader() const {
    return MakeLogFileHeader(m_setting, m_bExtended != 0, ModelName(m_nIcModel),
                             GetVersionText(kVersionText, m_options.version));
}

void CVoltarisDlg::StoreLog() {
    FileDialogSpec request;
    request.filter = QStringLiteral("TEXT Files (*.txt)|*.txt||");
    request.defaultSuffix = QStringLiteral("txt");
    request.confirmOverwrite = true;
    const std::optional<QString> path = Prompts().SaveFileName(request);
    if (!path) {
        return;
    }
    LogFileResult result;
    {
        CWaitCursor wait(Prompts());
        result = WriteLogFile(*path, m_records, CurrentLogFileHeader());
    }
    if (!result.ok) {
        // The file is written beside the target and renamed over it only when complete, so an older
        // file of that name is still whole.
        Prompts().Message(result.error, QString(), PromptIcon::Error);
        return;
    }
    m_strLogFilePath = *path;
}

void CVoltarisDlg::OnLoadLogFile() {
    if (IsMeasuring()) {
        Prompts().Message(MeasuringText(), QStringLiteral("Load LogFile"), PromptIcon::None);
        return;
    }
    if (IsLoadingLog()) {
        return;
    }
    FileDialogSpec request;
    request.filter = QStringLiteral("Voltaris Log File (*.txt)|*.txt|All Files (*.*)|*.*||");
    request.defaultSuffix = QStringLiteral(".txt");
    request.mustExist = true;
    const std::optional<QString> path = Prompts().OpenFileName(request);
    if (!path) {
        return;
    }
    // The file is opened before anything is cleared: a file that cannot be read costs nothing.
    CLogFileLoader loader(m_pTick);
    if (const LogFileResult opened = loader.Open(*path); !opened.ok) {
        Prompts().Message(opened.error, QStringLiteral("Load LogFile"), PromptIcon::Error);
        return;
    }
    if (!m_records.empty() &&
        Prompts().Message(QStringLiteral("Load LogFile.\nClear Current Logdata?"), QString(),
                          PromptIcon::Question, PromptButtons::YesNo) != PromptAnswer::Yes) {
        return;
    }
    LogLoadResult result;
    {
        CWaitCursor wait(Prompts());
        ClearLogData();
        result = LoadLogFile(loader, *path);
        GraphView()->OnLogLoaded(static_cast<int64_t>(result.dataLines));
        m_strLogFilePath = *path;
    }
    if (result.readError) {
        Prompts().Message(result.error, QStringLiteral("Load LogFile"), PromptIcon::Error);
    }
}

LogLoadResult CVoltarisDlg::LoadLogFile(CLogFileLoader& loader, const QString& path) {
    CLoadProgress progress(this, path, loader.FileLength());

    // The window takes no input while the records come in; its owned progress dialog (disabled with
    // it) is enabled again so that Abort gets through.
    m_pLoadProgress = &progress.Dialog();
    setEnabled(false);
    progress.Dialog().setEnabled(true);

    const int messageRows = m_pListModel->RowCount() - static_cast<int>(m_records.size());
    const LogLoadResult result = loader.Load(m_records, messageRows, m_bExtended != 0, progress.Callbacks());

    m_pListModel->RecordsAppended(result.dataLines);
    m_pLoadProgress = nullptr;
    for (const DeferredMessage& m : std::exchange(m_deferredMessages, {})) {
        m_pListModel->AppendMessage(m.date, m.time, m.text);
    }
    if (const int rows = m_pListModel->RowCount(); rows > 0) {
        // The view lays out the new rows only later; without the scroll range the newest row could
        // not be scrolled to.
        ListView()->doItemsLayout();
        ListView()->scrollTo(m_pListModel->index(rows - 1, 0), QAbstractItemView::EnsureVisible);
    }
    setEnabled(true);
    return result;
}

void CVoltarisDlg::OnLogItemSetting() {
    if (!m_bExtended) {
        return;
    }
    if (IsMeasuring()) {
        Prompts().Message(MeasuringText(), QStringLiteral("Log Item Setting"), PromptIcon::None);
        return;
    }
    CLogItemDlg dialog(&m_setting, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    CWaitCursor wait(Prompts());
    m_pListModel->SetItemHeaders();
    SetItemColumnWidths();
    ApplyLogItemFormat();
}

void CVoltarisDlg::SetItemColumnWidths() {
    // Short names keep the design width; longer ones get the width of their header text.
    for (int k = 0; k < kLogItemCount; ++k) {
        const int column = kFirstItemColumn + k;
        if (m_pListModel->DesignWidth(column) < 0) {
            FitColumnToHeader(column);
        } else {
            ListView()->setColumnWidth(column, DesignColumnWidth(column));
        }
    }
}

void CVoltarisDlg::ApplyLogItemFormat() {
    CProgressDlg progress(this);
    progress.SetRange(0, 100);
    progress.SetPos(0);
    progress.m_strPercent = QStringLiteral("0%");
    progress.m_strMessage = QStringLiteral(" Change Log Item Format.....");
    progress.Refresh();
    progress.SetTitle(QStringLiteral("<< Log Item Setting >>"));
    progress.ShowAbortButton(false);
    if (m_records.size() > kShowFormatProgressAbove) {
        progress.setAttribute(Qt::WA_ShowWithoutActivating);
        progress.ShowCentred();
    }
    // The list formats its cells when they are drawn, so the re-format itself is one step; the
    // dialog shows it done and the list repaints before the dialog goes.
    m_pListModel->ApplyLogItemFormat();
    progress.m_strPercent = QStringLiteral("100 %");
    progress.SetPos(100);
    progress.Refresh();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CVoltarisDlg::OnSaveCsvFile() {
    if (!m_bExtended) {
        return;
    }
    CSaveCsvFileDlg dialog(m_setting, m_nCsvColumnCheck, Prompts(), this);
    if (dialog.exec() != CSaveCsvFileDlg::kIdSave) {
        return;
    }
    const QString path = dialog.Path();
    LogFileResult result;
    {
        CWaitCursor wait(Prompts());
        result = SaveCsvFile(path, m_records, m_setting.LogItem, m_nCsvColumnCheck);
    }
    if (!result.ok) {
        Prompts().Message(result.error, QString(), PromptIcon::Error);
        return;
    }
    Prompts().Message(QStringLiteral("Save %1").arg(path), QString(), PromptIcon::None);
}
