#pragma once
// "Accuracy report": the gauge accuracy report of the log (analysis/Accuracy.h) in a dialog. The
// analysis runs on a thread of its own over a snapshot of the log, with a progress bar and Cancel,
// while the main window goes on (a running measurement keeps appending). Then the runs found are
// listed; the chosen run shows its figures and its plot. "Save report..." writes the PDF, "Save
// data..." the per-record CSV; the terminate voltage can be changed and the log analysed again.

#include "analysis/Accuracy.h"
#include "analysis/AccuracyPdf.h"
#include "log/LogFileResult.h"
#include "log/LogRecords.h"

#include <QDialog>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class CAccuracyTask;
class CAccuracyPlotView;
class IPrompts;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;

class CAccuracyDlg : public QDialog {
    Q_OBJECT

public:
    // `info` names the log in the PDF; `prompts` asks for file names and tells of failures.
    CAccuracyDlg(CLogRecordsSnapshot records, const AccuracyOptions& options,
                 const AccuracyDocumentInfo& info, IPrompts& prompts, QWidget* parent = nullptr);
    ~CAccuracyDlg() override;

    bool IsAnalysing() const { return m_task != nullptr; }
    const AccuracyReport& Report() const { return m_report; }
    const AccuracyOptions& Options() const { return m_options; }
    int32_t TerminateVoltage() const { return m_options.terminateMv; }

    // The buttons' actions, also for tests.
    void Analyse(); // again, with the terminate voltage of the field
    void CancelAnalysis();
    void SaveReport(); // "Save report..."
    void SaveData();   // "Save data..."
    void ShowRun(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Poll();
    void ShowReport();
    void SetAnalysing(bool analysing);
    // Asks for a file name and writes it with `write`; tells of the outcome as the CSV export does.
    void SaveFile(const QString& title, const QString& filter, const QString& suffix,
                  const std::function<LogFileResult(const QString&)>& write);

    CLogRecordsSnapshot m_records;
    AccuracyOptions m_options;
    AccuracyDocumentInfo m_info;
    IPrompts& m_prompts;
    AccuracyReport m_report;
    std::unique_ptr<CAccuracyTask> m_task;
    QTimer m_poll;

    QLabel* m_summary = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    QSpinBox* m_terminate = nullptr;
    QPushButton* m_analyse = nullptr;
    QListWidget* m_runs = nullptr;
    QLabel* m_figures = nullptr;
    CAccuracyPlotView* m_plot = nullptr;
    QPushButton* m_saveReport = nullptr;
    QPushButton* m_saveData = nullptr;
    QPushButton* m_close = nullptr;
};
