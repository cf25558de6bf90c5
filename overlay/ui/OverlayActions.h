#pragma once
// The window's side of comparing runs: "Add overlay...", "Remove overlays", the alignment ("Align runs
// by"), "Compare runs..." and "Runs at cursor and markers...", in the "&Graph" menu and the graph's
// context menu alike. The main window owns one and tells it when the log was cleared or the analysis
// settings changed; the drawing, the alignment and the figures are the core's (overlay/).
//
// Stored logs are read with the log loader into storage of their own (the log, its list and its file
// are never touched), with the load's progress and Abort for a large file. Passed charge, reference
// SOC and the comparison's figures come from each run's accuracy analysis, made on a thread of its own
// one run at a time while the window goes on; the log is analysed again as a running measurement adds
// records, at most every few seconds.

#include "analysis/AccuracyTask.h"
#include "overlay/OverlayGraph.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstddef>
#include <memory>
#include <optional>

class CAnalysisSetting;
class CGraphView;
class CLoadProgress;
class CRunComparisonDlg;
class CRunReadoutDlg;
class IPrompts;
class ITickSource;
class QMenu;
class QWidget;

class COverlayActions : public QObject {
    Q_OBJECT

public:
    struct Setup {
        CGraphView& view;                   // the graph the runs are drawn on
        const CGraphInfo& info;             // its items and ranges
        const CLogRecords& log;             // the window's log
        bool extended;                      // the window's mode
        const CAnalysisSetting& analysis;   // the [Analysis] settings (current, discharge, terminate voltage)
        IPrompts& prompts;
        QWidget* window;                    // owner of the dialogs; disabled while a file is read
        ITickSource* tick = nullptr;        // times the loader's event slices; nullptr: the system clock
    };
    explicit COverlayActions(const Setup& setup);
    ~COverlayActions() override;
    COverlayActions(const COverlayActions&) = delete;
    COverlayActions& operator=(const COverlayActions&) = delete;

    // Adds the commands to a menu (the "&Graph" menu once, each context menu as it is built), enabled
    // as things stand now.
    void AddMenuItems(QMenu& menu);
    // Enables the commands of a menu that stays (before it shows).
    void UpdateMenuItems(QMenu& menu) const;

    // The commands, also for tests.
    void OnAddOverlay();      // "Add overlay..."
    // Reads the files as "Add overlay..." does after its file dialog; returns how many were added.
    size_t AddOverlays(const QStringList& paths);
    void OnRemoveOverlays();  // "Remove overlays"
    void SetAlignment(RunAlignment alignment);
    void OnCompareRuns();     // "Compare runs..."
    void OnRunReadout();      // "Runs at cursor and markers..."

    // The window's news.
    void LogCleared();              // the log was cleared (a load follows, or a new measurement)
    void AnalysisSettingsChanged(); // charge and SOC are analysed again

    // A stored log is being read: the window does not close meanwhile (AbortLoad ends it).
    bool IsLoading() const { return m_pLoading != nullptr; }
    void AbortLoad();
    // No analysis is waiting or running.
    bool AnalysesDone() const { return !m_task && !NeedsAnalysis(); }

    const COverlayGraph& Layer() const { return m_layer; }
    // The dialogs while they exist (they close themselves away).
    CRunComparisonDlg* ComparisonDlg() const;
    CRunReadoutDlg* ReadoutDlg() const;

signals:
    // Runs were added or removed, the alignment changed or an analysis came in.
    void runsChanged();

private:
    // Whether a run's analysis is wanted now (by the alignment or the comparison dialog) and missing,
    // or, for the log, has fallen behind its records.
    bool NeedsAnalysis() const;
    std::optional<size_t> NextRunToAnalyse() const;
    void StartAnalyses();
    void Poll();
    void Changed(); // the graph and the dialogs follow the layer
    bool WantsAnalyses() const;

    CGraphView& m_view;
    const CLogRecords& m_log;
    const bool m_bExtended;
    const CAnalysisSetting& m_analysis;
    IPrompts& m_prompts;
    QPointer<QWidget> m_window;
    ITickSource* m_pTick;
    COverlayGraph m_layer;
    CLoadProgress* m_pLoading = nullptr;

    std::unique_ptr<CAccuracyTask> m_task;
    size_t m_taskRun = 0;
    size_t m_taskRecords = 0;
    QTimer m_poll;
    QElapsedTimer m_sinceLogAnalysis; // the log is analysed again at most every kLogAnalysisMs
    QPointer<CRunComparisonDlg> m_pComparisonDlg;
    QPointer<CRunReadoutDlg> m_pReadoutDlg;
};
