/*
 * Runs the accuracy report dialog. The constructor builds the widgets and calls Analyse at once.
 * Analyse clears the old report and views, creates a CAccuracyTask over the snapshot and options,
 * and starts a timer. Poll moves the progress bar on each tick; once the task is done it takes the
 * report, drops the task, and fills the summary and run list through ShowReport. A non-null m_task
 * is the only "analysing" state: Analyse, SaveReport and SaveData return while it exists, and
 * Escape cancels instead of closing. Both saves go through SaveFile, which asks IPrompts for a
 * path and reports the writer's outcome.
 */
#include "analysis/ui/AccuracyDlg.h"

#include "analysis/AccuracyCsv.h"
#include "analysis/AccuracyReportText.h"
#include "analysis/AccuracyTask.h"
#include "analysis/ui/AccuracyPlotView.h"
#include "common/Prompts.h"
#include "common/ui/DialogKeys.h"
#include "common/ui/DialogUnits.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Poll period: progress and completion are only seen on these ticks, so the dialog notices a
// finished task at most this late.
constexpr int kPollMs = 50;
constexpr int kProgressSteps = 1000;
// Bounds of the terminate voltage field. The option is clamped into them when the field is filled,
// so a stored 800 shows as 1000, and Analyse then writes the field's value back into m_options.
constexpr int kMinTerminateMv = 1000;
constexpr int kMaxTerminateMv = 5000;

// Labelled lines as a two-column table of rich text (labels in bold), escaped.
QString LinesHtml(const std::vector<AccuracyLine>& lines) {
    // Labels and texts are escaped, so a '<' or '&' in a figure shows as itself instead of being
    // read as markup.
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"1\">");
    for (const AccuracyLine& l : lines) {
        html += QStringLiteral("<tr><td><b>%1</b>&nbsp;&nbsp;</td><td>%2</td></tr>")
                    .arg(l.label.toHtmlEscaped(), l.text.toHtmlEscaped());
    }
    return html + QStringLiteral("</table>");
}

// The accessible name drops the '&' mnemonic markers, so "Save &report..." becomes "Save
// report...". With auto-default off, no button turns into the dialog's default when it gets focus;
// keyPressEvent decides what Enter does.
QPushButton* Button(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Builds the layout: summary on top, then the progress row with the terminate field, runs list
// beside the figures and plot, and the save and close buttons. It ends by starting the first
// analysis.
CAccuracyDlg::CAccuracyDlg(CLogRecordsSnapshot records, const AccuracyOptions& options,
                           const AccuracyDocumentInfo& info, IPrompts& prompts, QWidget* parent)
    : QDialog(parent), m_records(std::move(records)), m_options(options), m_info(info), m_prompts(prompts) {
    setObjectName(QStringLiteral("accuracyDialog"));
    setWindowTitle(QStringLiteral("Accuracy report"));
    setFont(DialogFont());
    setSizeGripEnabled(true);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setTextFormat(Qt::RichText);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setAccessibleName(QStringLiteral("Analysis progress"));
    m_progress->setRange(0, kProgressSteps);
    m_cancel = Button(QStringLiteral("Cancel"), QStringLiteral("cancel"), this);

    auto* terminateLabel = new QLabel(QStringLiteral("&Terminate voltage:"), this);
    m_terminate = new QSpinBox(this);
    m_terminate->setObjectName(QStringLiteral("terminate"));
    m_terminate->setAccessibleName(QStringLiteral("Terminate voltage"));
    m_terminate->setRange(kMinTerminateMv, kMaxTerminateMv);
    m_terminate->setSuffix(QStringLiteral(" mV"));
    m_terminate->setValue(std::clamp(m_options.terminateMv, kMinTerminateMv, kMaxTerminateMv));
    terminateLabel->setBuddy(m_terminate);
    m_analyse = Button(QStringLiteral("&Analyse"), QStringLiteral("analyse"), this);

    m_runs = new QListWidget(this);
    m_runs->setObjectName(QStringLiteral("runs"));
    m_runs->setAccessibleName(QStringLiteral("Discharge runs"));
    auto* runsLabel = new QLabel(QStringLiteral("&Runs:"), this);
    runsLabel->setBuddy(m_runs);
    m_figures = new QLabel(this);
    m_figures->setObjectName(QStringLiteral("figures"));
    m_figures->setAccessibleName(QStringLiteral("Figures of the run"));
    m_figures->setTextFormat(Qt::RichText);
    m_figures->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_figures->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_figures->setWordWrap(true);
    m_plot = new CAccuracyPlotView(this);
    m_plot->setObjectName(QStringLiteral("plot"));
    m_plot->setAccessibleName(QStringLiteral("Plot of the run"));
    m_plot->setMinimumHeight(260);

    m_saveReport = Button(QStringLiteral("Save &report..."), QStringLiteral("saveReport"), this);
    m_saveData = Button(QStringLiteral("Save &data..."), QStringLiteral("saveData"), this);
    m_close = Button(QStringLiteral("Close"), QStringLiteral("close"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(m_progress, 1);
    top->addWidget(m_cancel);
    top->addSpacing(16);
    top->addWidget(terminateLabel);
    top->addWidget(m_terminate);
    top->addWidget(m_analyse);
    auto* left = new QVBoxLayout;
    left->addWidget(runsLabel);
    left->addWidget(m_runs, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(m_figures);
    right->addWidget(m_plot, 1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addLayout(right, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_saveReport);
    buttons->addWidget(m_saveData);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    resize(1000, 720);

    connect(m_cancel, &QPushButton::clicked, this, &CAccuracyDlg::CancelAnalysis);
    connect(m_analyse, &QPushButton::clicked, this, &CAccuracyDlg::Analyse);
    connect(m_saveReport, &QPushButton::clicked, this, &CAccuracyDlg::SaveReport);
    connect(m_saveData, &QPushButton::clicked, this, &CAccuracyDlg::SaveData);
    connect(m_close, &QPushButton::clicked, this, &CAccuracyDlg::accept);
    // Clearing the list emits currentRowChanged with -1, which ShowRun treats as "no run".
    connect(m_runs, &QListWidget::currentRowChanged, this, &CAccuracyDlg::ShowRun);
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &CAccuracyDlg::Poll);

    // Analysis starts before the dialog is shown, so it opens with the progress bar and Cancel
    // visible.
    Analyse();
}

CAccuracyDlg::~CAccuracyDlg() = default; // the task cancels and waits for its thread

void CAccuracyDlg::Analyse() {
    // A second Analyse while a task exists is ignored, so the running task is never replaced from
    // here.
    if (m_task) {
        return;
    }
    // The field is read before the task is made, so the new analysis uses it and TerminateVoltage
    // reports the value of the last run started.
    m_options.terminateMv = m_terminate->value();
    // The plot keeps a pointer into m_report.runs, so it is detached before the report, and with
    // it that vector, is replaced.
    m_plot->SetRun(nullptr);
    m_runs->clear();
    m_report = AccuracyReport();
    m_figures->clear();
    m_summary->setText(QStringLiteral("Analysing %1 records...").arg(m_records.size()));
    // The task works apart from the GUI thread; the dialog only looks at it through Progress, Done
    // and TakeReport in Poll.
    m_task = std::make_unique<CAccuracyTask>(m_records, m_options);
    SetAnalysing(true);
    m_poll.start();
}

// Cancel only asks. The task stays until Poll sees it done, and the report then taken carries the
// cancelled flag, which keeps "Save report..." disabled.
void CAccuracyDlg::CancelAnalysis() {
    if (m_task) {
        m_task->Cancel();
        m_summary->setText(QStringLiteral("Cancelling..."));
    }
}

// The report is taken before the task is reset, and SetAnalysing runs after m_report is assigned,
// because it enables the save buttons from the new report.
void CAccuracyDlg::Poll() {
    if (!m_task) {
        m_poll.stop();
        return;
    }
    m_progress->setValue(static_cast<int>(m_task->Progress() * kProgressSteps));
    if (!m_task->Done()) {
        return;
    }
    m_poll.stop();
    m_report = m_task->TakeReport();
    m_task.reset();
    SetAnalysing(false);
    ShowReport();
}

// "Save report..." needs a report that was not cancelled; "Save data..." needs at least one
// analysed run. While analysing, focus goes to Cancel, so Enter clicks it through keyPressEvent.
void CAccuracyDlg::SetAnalysing(bool analysing) {
    m_progress->setVisible(analysing);
    m_cancel->setVisible(analysing);
    m_cancel->setEnabled(analysing);
    m_analyse->setEnabled(!analysing);
    m_terminate->setEnabled(!analysing);
    m_saveReport->setEnabled(!analysing && !m_report.cancelled);
    m_saveData->setEnabled(!analysing && m_report.AnalysedRuns() > 0);
    if (analysing) {
        m_progress->setValue(0);
        m_cancel->setFocus();
    }
}

// The summary is the setting lines, plus the reason when no run was analysed. Choosing row 0
// triggers ShowRun(0) through currentRowChanged; with no runs, focus goes to Close.
void CAccuracyDlg::ShowReport() {
    QString summary = LinesHtml(AccuracySettingLines(m_report, m_options));
    if (const QString why = NoAnalysedRunText(m_report, m_options); !why.isEmpty()) {
        summary += QStringLiteral("<p><b>No run analysed:</b> %1</p>").arg(why.toHtmlEscaped());
    }
    m_summary->setText(summary);
    for (size_t i = 0; i < m_report.runs.size(); ++i) {
        m_runs->addItem(AccuracyRunTitle(m_report.runs[i], i));
    }
    if (!m_report.runs.empty()) {
        m_runs->setCurrentRow(0);
        m_runs->setFocus();
    } else {
        m_close->setFocus();
    }
}

void CAccuracyDlg::ShowRun(int index) {
    // Covers the -1 that a cleared list sends and any index beyond the report.
    if (index < 0 || static_cast<size_t>(index) >= m_report.runs.size()) {
        m_figures->clear();
        m_plot->SetRun(nullptr);
        return;
    }
    const AccuracyRun& run = m_report.runs[static_cast<size_t>(index)];
    m_figures->setText(LinesHtml(AccuracyRunLines(run, m_options)));
    // The pointer stays valid until the next Analyse, which detaches the plot before resetting the
    // report.
    m_plot->SetRun(&run);
}

void CAccuracyDlg::SaveReport() {
    // Only a running analysis blocks the save; whatever m_report holds at that moment is written.
    if (m_task) {
        return;
    }
    SaveFile(QStringLiteral("Save report"), QStringLiteral("PDF File (*.pdf)|*.pdf|All Files (*.*)|*.*||"),
             QStringLiteral(".pdf"),
             [this](const QString& path) { return WriteAccuracyPdf(path, m_report, m_options, m_info); });
}

void CAccuracyDlg::SaveData() {
    // Same rule as the button's enabled state, so a direct call with no analysed run writes
    // nothing.
    if (m_task || m_report.AnalysedRuns() == 0) {
        return;
    }
    SaveFile(QStringLiteral("Save data"), QStringLiteral("CSV File (*.csv)|*.csv|All Files (*.*)|*.*||"),
             QStringLiteral(".csv"),
             [this](const QString& path) { return WriteAccuracyCsv(path, m_report); });
}

void CAccuracyDlg::SaveFile(const QString& title, const QString& filter, const QString& suffix,
                            const std::function<LogFileResult(const QString&)>& write) {
    FileDialogSpec request;
    request.title = title;
    request.filter = filter;
    request.defaultSuffix = suffix;
    request.confirmOverwrite = true;
    // No path means the file dialog was cancelled, and nothing is written or reported.
    const std::optional<QString> path = m_prompts.SaveFileName(request);
    if (!path) {
        return;
    }
    LogFileResult result;
    {
        // The wait cursor is scoped to the write alone, so it is gone before any message appears.
        CWaitCursor wait(m_prompts);
        result = write(*path);
    }
    if (!result.ok) {
        m_prompts.Message(result.error, title, PromptIcon::Error);
        return;
    }
    // Success is reported with an empty title and no icon; a failure shows the writer's error
    // under the dialog's title with an error icon.
    m_prompts.Message(QStringLiteral("Save %1").arg(*path), QString(), PromptIcon::None);
}

void CAccuracyDlg::keyPressEvent(QKeyEvent* event) {
    // Enter never reaches QDialog, so it cannot close the dialog by way of a default button. It
    // clicks the focused button if there is one; otherwise it analyses only when focus is in the
    // terminate field.
    if (IsEnterKey(event)) {
        if (!ClickFocusedButton(this) && m_terminate->hasFocus()) {
            Analyse(); // Enter in the terminate voltage analyses with it
        }
        return;
    }
    if (event->key() == Qt::Key_Escape && m_task) {
        CancelAnalysis(); // Escape first stops the analysis; the next one closes
        return;
    }
    QDialog::keyPressEvent(event);
}
