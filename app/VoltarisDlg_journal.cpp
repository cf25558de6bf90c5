// The recovery journal in the main window: a measurement keeps the log on disk as it grows, a normal
// stop or exit removes it, and a start after an abnormal end offers the log it left.

#include "app/RecoveryJournal.h"
#include "app/VoltarisDlg.h"
#include "graph/ui/GraphView.h"
#include "log/LogFileLoader.h"
#include "log/LogListModel.h"
#include "log/ui/LogListView.h"


namespace {

const QString kRecoverQuestion = QStringLiteral("Recover the log of the interrupted measurement?");

} // namespace

void CVoltarisDlg::InitJournal() {
    m_pJournal = std::make_unique<CRecoveryJournal>(
        m_options.journalPath.isEmpty() ? CRecoveryJournal::DefaultPath() : m_options.journalPath);
    connect(this, &CVoltarisDlg::recordAppended, this, [this] {
        if (!m_records.empty()) {
            m_pJournal->Append(m_records.back());
        }
    });
    if (!m_pJournal->HasOrphan()) {
        return;
    }
    if (Prompts().Message(kRecoverQuestion, QString(), PromptIcon::Question, PromptButtons::YesNo) ==
        PromptAnswer::Yes) {
        // As a loaded log file: the log is replaced only once the file has opened.
        m_pJournal->DropPartialLine();
        CLogFileLoader loader(m_pTick);
        if (loader.Open(m_pJournal->Path()).ok) {
            CWaitCursor wait(Prompts());
            // The log holds no record yet, only the message rows start-up added (the "<Communicate>"
            // row of the connection): they stay, and the records follow them.
            const int messageRows = m_pListModel->RowCount() - static_cast<int>(m_records.size());
            const LogLoadResult loaded = loader.Load(m_records, messageRows, m_bExtended != 0);
            m_pListModel->RecordsAppended(loaded.dataLines);
            m_pGraphView->OnLogLoaded(static_cast<int64_t>(loaded.dataLines));
            BuildGraphPoints();
            DrawGraph();
            if (!m_records.empty()) {
                ListView()->scrollTo(m_pListModel->index(m_pListModel->RowCount() - 1, 0));
            }
        }
    }
    // Offered once: the user has the records now, or did not want them.
    m_pJournal->Discard();
}

void CVoltarisDlg::BeginJournal() {
    if (!m_pJournal) {
        return;
    }
    const LogFileHeader header = MakeLogFileHeader(m_setting, m_bExtended != 0, ModelName(m_nIcModel),
                                                   GetVersionText(kVersionText, m_options.version));
    // A journal that cannot be written leaves the measurement as it would run without one.
    m_pJournal->Begin(header, m_records);
}

void CVoltarisDlg::EndJournal() {
    if (m_pJournal) {
        m_pJournal->Discard();
    }
}

void CVoltarisDlg::RestartJournal() {
    if (m_pJournal && m_pJournal->IsActive()) {
        BeginJournal();
    }
}
