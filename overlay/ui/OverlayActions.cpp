/*
 * Carries out the overlay commands for the window. It reads stored log files into the overlay
 * layer while the window is disabled behind a progress dialog, sets the alignment, opens the
 * comparison and readout dialogs, and keeps each run's accuracy analysis current. Analyses run one
 * at a time in a CAccuracyTask: StartAnalyses picks the next run that needs one and starts the
 * poll timer, and Poll takes the finished report into the layer and starts the next. Stored logs
 * are analysed before the log (run 0), whose analysis is redone as records arrive, at most every
 * five seconds. Changed passes each change of the layer to the view and to the dialogs through
 * runsChanged.
 */
#include "overlay/ui/OverlayActions.h"

#include "analysis/AnalysisSetting.h"
#include "common/Prompts.h"
#include "graph/ui/GraphView.h"
#include "log/LogFileLoader.h"
#include "log/ui/LoadProgress.h"
#include "overlay/ui/RunComparisonDlg.h"
#include "overlay/ui/RunReadoutDlg.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QWidget>

#include <utility>

namespace {

// How often Poll checks whether the running analysis is done.
constexpr int kPollMs = 50;
// A running measurement appends a record every period; its charge and SOC are made again no more
// often than this, so a long log does not keep a core busy.
constexpr qint64 kLogAnalysisMs = 5000;

const QString kTitle = QStringLiteral("Add overlay");

// One item of the alignment submenu: the object name UpdateMenuItems looks it up by, the menu text
// with its mnemonic, and the alignment it sets.
struct AlignmentItem {
    const char* name;
    const char* text;
    RunAlignment alignment;
};
constexpr AlignmentItem kAlignments[] = {
    {"alignByTime", "By elapsed &time", RunAlignment::ElapsedTime},
    {"alignByCharge", "By passed &charge", RunAlignment::PassedCharge},
    {"alignBySoc", "By reference &SOC", RunAlignment::ReferenceSoc},
};

} // namespace

COverlayActions::COverlayActions(const Setup& setup)
    : m_view(setup.view),
      m_log(setup.log),
      m_bExtended(setup.extended),
      m_analysis(setup.analysis),
      m_prompts(setup.prompts),
      m_window(setup.window),
      m_pTick(setup.tick),
      m_layer(setup.info, setup.log, setup.extended) {
    // The timer is only started by StartAnalyses, so it runs while an analysis is under way.
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &COverlayActions::Poll);
    // Appended records may leave the log's charge and SOC behind.
    connect(&m_view, &CGraphView::recordsChanged, this, [this] {
        // Only when no task runs; a running task's Poll starts the next analysis itself.
        if (!m_task && NeedsAnalysis()) {
            StartAnalyses();
        }
    });
}

COverlayActions::~COverlayActions() {
    // The dialogs read the layer (also on the view's signals while it lets the layer go), and the
    // window may have emptied its log already.
    delete m_pComparisonDlg.data();
    delete m_pReadoutDlg.data();
    m_task.reset(); // cancels and waits
    // The view lets go of the layer only if it still shows this one, so a layer set there
    // meanwhile stays.
    if (m_view.Controller().Layer() == &m_layer) {
        m_view.SetLayer(nullptr);
    }
}

CRunComparisonDlg* COverlayActions::ComparisonDlg() const {
    return m_pComparisonDlg;
}

CRunReadoutDlg* COverlayActions::ReadoutDlg() const {
    return m_pReadoutDlg;
}

void COverlayActions::AddMenuItems(QMenu& menu) {
    // The object names let UpdateMenuItems find the actions again in a menu that is kept.
    auto add = [this, &menu](const char* name, const QString& text, auto slot) {
        QAction* a = menu.addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("addOverlay", QStringLiteral("Add o&verlay..."), [this] { OnAddOverlay(); });
    add("removeOverlays", QStringLiteral("Remove over&lays"), [this] { OnRemoveOverlays(); });
    QMenu* align = menu.addMenu(QStringLiteral("Align &runs"));
    align->setObjectName(QStringLiteral("alignRuns"));
    // The group, owned by the submenu, makes the three alignment items exclusive; their checks
    // follow the layer's alignment in UpdateMenuItems.
    auto* group = new QActionGroup(align);
    for (const AlignmentItem& item : kAlignments) {
        QAction* a = align->addAction(QString::fromUtf8(item.text));
        a->setObjectName(QLatin1String(item.name));
        a->setCheckable(true);
        group->addAction(a);
        // Copied out so the lambda holds the value rather than a reference to the loop's item.
        const RunAlignment alignment = item.alignment;
        connect(a, &QAction::triggered, this, [this, alignment] { SetAlignment(alignment); });
    }
    add("compareRuns", QStringLiteral("Compare r&uns..."), [this] { OnCompareRuns(); });
    add("runReadout", QStringLiteral("Runs at cursor and &markers..."), [this] { OnRunReadout(); });
    UpdateMenuItems(menu);
}

void COverlayActions::UpdateMenuItems(QMenu& menu) const {
    const bool any = m_layer.OverlayCount() > 0;
    if (QAction* a = menu.findChild<QAction*>(QStringLiteral("addOverlay"))) {
        a->setEnabled(!m_layer.Full() && !IsLoading());
    }
    if (QAction* a = menu.findChild<QAction*>(QStringLiteral("removeOverlays"))) {
        a->setEnabled(any && !IsLoading());
    }
    if (QMenu* align = menu.findChild<QMenu*>(QStringLiteral("alignRuns"))) {
        for (const AlignmentItem& item : kAlignments) {
            if (QAction* a = align->findChild<QAction*>(QLatin1String(item.name))) {
                a->setChecked(item.alignment == m_layer.Alignment());
            }
        }
    }
    // Compare and readout need only an overlay to show and stay enabled during a load.
    for (const char* name : {"compareRuns", "runReadout"}) {
        if (QAction* a = menu.findChild<QAction*>(QLatin1String(name))) {
            a->setEnabled(any);
        }
    }
}

void COverlayActions::OnAddOverlay() {
    if (IsLoading()) {
        return;
    }
    if (m_layer.Full()) {
        m_prompts.Message(QStringLiteral("The graph holds %1 overlays already; remove them to add others.")
                              .arg(kMaxOverlays),
                          kTitle, PromptIcon::None);
        return;
    }
    FileDialogSpec request;
    request.title = kTitle;
    request.filter = QStringLiteral("Voltaris Log File (*.txt)|*.txt|All Files (*.*)|*.*||");
    request.defaultSuffix = QStringLiteral(".txt");
    request.mustExist = true;
    // A cancelled file dialog gives no list and adds nothing.
    if (const std::optional<QStringList> paths = m_prompts.OpenFileNames(request)) {
        AddOverlays(*paths);
    }
}

size_t COverlayActions::AddOverlays(const QStringList& paths) {
    size_t added = 0;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString& path = paths[i];
        // Checked before each file, so a selection larger than the room left adds those that fit
        // and names the first one left out.
        if (m_layer.Full()) {
            m_prompts.Message(QStringLiteral("At most %1 overlays are drawn; \"%2\" and the files after it were not "
                                             "added.")
                                  .arg(kMaxOverlays)
                                  .arg(path),
                              kTitle, PromptIcon::Warning);
            break;
        }
        // A loader per file; a file that cannot be opened is reported and skipped, and the rest
        // are still read.
        CLogFileLoader loader(m_pTick);
        if (const LogFileResult opened = loader.Open(path); !opened.ok) {
            m_prompts.Message(opened.error, kTitle, PromptIcon::Error);
            continue;
        }
        // The records are read into the overlay's own storage, apart from the window's log.
        OverlayLog overlay{path, QString(), CLogRecords()};
        LogLoadResult result;
        {
            CWaitCursor wait(m_prompts);
            CLoadProgress progress(m_window, path, loader.FileLength());
            progress.Dialog().SetTitle(kTitle);
            // As while the log loads: the window takes no input, its progress dialog keeps Abort.
            m_pLoading = &progress;
            // The window's enabled state is restored as it was found, not forced on.
            const bool wasEnabled = m_window && m_window->isEnabled();
            if (m_window) {
                m_window->setEnabled(false);
                progress.Dialog().setEnabled(true);
            }
            result = loader.Load(overlay.records, 0, m_bExtended, progress.Callbacks());
            m_pLoading = nullptr;
            if (m_window) {
                m_window->setEnabled(wasEnabled);
            }
        }
        if (result.aborted) {
            break; // Abort ends the whole command; what was added before stays
        }
        if (result.readError) {
            m_prompts.Message(result.error, kTitle, PromptIcon::Error);
            continue;
        }
        // A file that reads without error but holds no records is reported and skipped.
        if (overlay.records.empty()) {
            m_prompts.Message(QStringLiteral("\"%1\" holds no log records.").arg(path), kTitle, PromptIcon::Warning);
            continue;
        }
        m_layer.AddOverlay(std::move(overlay));
        ++added;
    }
    // The layer is set on the view, and analyses started, only when at least one file was added.
    if (added > 0) {
        if (m_view.Controller().Layer() != &m_layer) {
            m_view.SetLayer(&m_layer);
        }
        Changed();
        StartAnalyses();
    }
    return added;
}

void COverlayActions::AbortLoad() {
    if (m_pLoading) {
        // Sets the progress dialog's abort flag; does nothing when no file is being read.
        m_pLoading->Dialog().m_bProgressAbort = 1;
    }
}

void COverlayActions::OnRemoveOverlays() {
    if (IsLoading() || m_layer.OverlayCount() == 0) {
        return;
    }
    // Any analysis under way is cancelled and the poll stopped before the overlays are removed and
    // the view lets the layer go.
    m_task.reset();
    m_poll.stop();
    m_layer.RemoveOverlays();
    m_view.SetLayer(nullptr);
    Changed();
}

// Charge or SOC alignment needs analyses that elapsed time does not, hence StartAnalyses.
void COverlayActions::SetAlignment(RunAlignment alignment) {
    m_layer.SetAlignment(alignment);
    Changed();
    StartAnalyses();
}

void COverlayActions::OnCompareRuns() {
    if (!m_pComparisonDlg) {
        m_pComparisonDlg = new CRunComparisonDlg(m_layer, m_window);
        m_pComparisonDlg->setAttribute(Qt::WA_DeleteOnClose);
        connect(this, &COverlayActions::runsChanged, m_pComparisonDlg, &CRunComparisonDlg::Refresh);
    }
    m_pComparisonDlg->Refresh();
    m_pComparisonDlg->show();
    m_pComparisonDlg->raise();
    m_pComparisonDlg->activateWindow();
    StartAnalyses(); // the figures need every run analysed, whatever the alignment
}

void COverlayActions::OnRunReadout() {
    if (!m_pReadoutDlg) {
        m_pReadoutDlg = new CRunReadoutDlg(m_layer, m_view, m_window);
        m_pReadoutDlg->setAttribute(Qt::WA_DeleteOnClose);
        connect(this, &COverlayActions::runsChanged, m_pReadoutDlg, &CRunReadoutDlg::Refresh);
    }
    m_pReadoutDlg->Refresh();
    m_pReadoutDlg->show();
    m_pReadoutDlg->raise();
    m_pReadoutDlg->activateWindow();
}

void COverlayActions::LogCleared() {
    // What the layer holds of the log is of the old records (the controller tells the layer only while
    // it is set), and so is an analysis under way.
    m_layer.RecordsReplaced();
    // Only an analysis of the log (run 0) is dropped; one of a stored log still holds.
    if (m_task && m_taskRun == 0) {
        m_task.reset();
    }
    // With the timer invalid, the next analysis of the log is due at once instead of after
    // kLogAnalysisMs.
    m_sinceLogAnalysis.invalidate();
    Changed();
    StartAnalyses();
}

void COverlayActions::AnalysisSettingsChanged() {
    // Every analysis was made with the old settings, so all are cancelled or dropped and made
    // again.
    m_task.reset();
    m_layer.DropAnalyses();
    m_sinceLogAnalysis.invalidate();
    Changed();
    StartAnalyses();
}

// Analyses are wanted only while overlays exist, and then for charge or SOC alignment, or while
// the comparison dialog is visible, since its figures need them.
bool COverlayActions::WantsAnalyses() const {
    return m_layer.OverlayCount() > 0 &&
           (m_layer.Alignment() != RunAlignment::ElapsedTime || (m_pComparisonDlg && m_pComparisonDlg->isVisible()));
}

std::optional<size_t> COverlayActions::NextRunToAnalyse() const {
    if (!WantsAnalyses()) {
        return std::nullopt;
    }
    // Stored logs first, from run 1 up: the first one still without an analysis is next.
    for (size_t run = 1; run < m_layer.RunCount(); ++run) {
        if (!m_layer.Analysis(run)) {
            return run;
        }
    }
    // Then the log: next when it has no analysis yet, or when its record count differs from the
    // one analysed and kLogAnalysisMs have passed since the last one landed; e.g. 2 s after an
    // analysis of 1000 records, 1010 records wait, and at 5 s they are taken.
    const RunAnalysis* log = m_layer.Analysis(0);
    const bool behind = !log || log->records != m_log.size();
    const bool due = !m_sinceLogAnalysis.isValid() || m_sinceLogAnalysis.elapsed() >= kLogAnalysisMs;
    if (behind && (!log || due)) {
        return size_t{0};
    }
    return std::nullopt;
}

bool COverlayActions::NeedsAnalysis() const {
    return NextRunToAnalyse().has_value();
}

void COverlayActions::StartAnalyses() {
    if (m_task) {
        return; // Poll goes on with the next run when this one is in
    }
    const std::optional<size_t> run = NextRunToAnalyse();
    if (!run) {
        m_poll.stop();
        return;
    }
    // The task gets a snapshot of the records and their count as they are now; records appended
    // later are left for a later analysis, and m_taskRecords lets NextRunToAnalyse see that.
    const CLogRecords& records = m_layer.RunRecords(*run);
    // Each run's current is read as the window reads its log (the records were read in its mode).
    m_taskRun = *run;
    m_taskRecords = records.size();
    m_task = std::make_unique<CAccuracyTask>(records.Snapshot(), AccuracyOptionsFrom(m_analysis, m_bExtended));
    m_poll.start();
}

void COverlayActions::Poll() {
    if (!m_task) {
        m_poll.stop();
        return;
    }
    if (!m_task->Done()) {
        return;
    }
    const AccuracyReport report = m_task->TakeReport();
    m_task.reset();
    // The report is dropped when its run no longer exists or the analysis was cancelled; the
    // record count is the one at start, so a log that grew meanwhile still counts as behind.
    if (m_taskRun < m_layer.RunCount() && !report.cancelled) {
        m_layer.SetAnalysis(m_taskRun,
                            RunAnalysisOf(report, AccuracyOptionsFrom(m_analysis, m_bExtended), m_taskRecords));
        if (m_taskRun == 0) {
            // The log's timer restarts when its analysis lands, so the spacing is counted from the
            // end of one analysis.
            m_sinceLogAnalysis.start();
        }
        Changed();
    }
    // Goes on with the next run that needs an analysis, or stops the poll when none does.
    StartAnalyses();
}

void COverlayActions::Changed() {
    // The view is told only while it shows this layer; the dialogs are told through the signal in
    // every case.
    if (m_view.Controller().Layer() == &m_layer) {
        m_view.LayerChanged();
    }
    emit runsChanged();
}
