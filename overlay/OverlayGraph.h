#pragma once
// Stored logs laid over the log on its graph, for comparing runs: up to eight, read-only, drawn under
// the log's own curves in lighter dashed lines of the same colours, with a legend naming each file
// and, at the cursor, each run's values there.
//
// Runs are numbered 0 (the log) and 1.. (the stored logs, in the order they were added). They are
// aligned by elapsed time from each one's first record, by passed charge from the start of each
// one's first discharge run, or by reference SOC (overlay/AlignedPositions.h). With elapsed time the
// graph keeps its own axis, zoom and scroll, and the stored logs are laid over the log's visible
// samples; with charge or SOC, or when the log is empty, the layer fits the whole span of every run
// into the plot on an axis of its own, and the cursor and the markers stand at a position that each
// run is read at.
//
// Charge and SOC come from each log's accuracy analysis, which is handed in (SetAnalysis) by whoever
// can afford to compute it: the window on a thread of its own, the command line at once. A run without
// one is named in the legend but not drawn. Nothing of it is stored anywhere: not in the log, its
// files, or the settings.

#include "graph/GraphInfo.h"
#include "graph/GraphLayer.h"
#include "graph/GraphRenderer.h"
#include "log/LogRecords.h"
#include "overlay/AlignedPositions.h"
#include "overlay/OverlayAxis.h"
#include "overlay/RunAnalysis.h"
#include "overlay/RunComparison.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

inline constexpr size_t kMaxOverlays = 8;

// A stored log, read as the log would be.
struct OverlayLog {
    QString path;
    QString name; // in the legend: the file name, with its folder when another run has that name
    CLogRecords records;
};

// What a run reads at a position: its record there and the texts of both graph items.
struct RunReadout {
    QString name;
    std::optional<size_t> record;
    QString value1; // "RSOC 45 ％"; empty without a record, or for the none item
    QString value2;
};

class COverlayGraph final : public IGraphLayer {
public:
    // `info` and `log` are the window's (or the picture's) and outlive the layer; `extended`: the mode
    // the records were read in, which chooses the graph items.
    COverlayGraph(const CGraphInfo& info, const CLogRecords& log, bool extended);
    ~COverlayGraph() override;

    // --- The runs -------------------------------------------------------------------------------
    size_t OverlayCount() const { return m_overlays.size(); }
    bool Full() const { return m_overlays.size() >= kMaxOverlays; }
    const OverlayLog& Overlay(size_t index) const;
    // Adds a stored log; false when eight are held. Its legend name is made unique here.
    bool AddOverlay(OverlayLog log);
    void RemoveOverlays();
    // The log's name in the legend ("Current log" until set).
    void SetLogName(const QString& name) { m_logName = name; }
    const QString& LogName() const { return m_logName; }
    size_t RunCount() const { return 1 + m_overlays.size(); }
    QString RunName(size_t run) const;
    const CLogRecords& RunRecords(size_t run) const;

    // --- Alignment ------------------------------------------------------------------------------
    RunAlignment Alignment() const { return m_alignment; }
    void SetAlignment(RunAlignment alignment);
    // Fits every run into the plot whatever the alignment (a picture of whole logs).
    void SetAlwaysFitted(bool fitted) { m_alwaysFitted = fitted; }
    // The analysis of a run, for charge and SOC; it stands until replaced or dropped.
    void SetAnalysis(size_t run, RunAnalysis analysis);
    const RunAnalysis* Analysis(size_t run) const;
    // Drops every analysis (the analysis settings changed).
    void DropAnalyses();
    // The positions of a run by the alignment; nothing while it has none (no analysis yet, or no
    // discharge run).
    const AlignedPositions* Positions(size_t run) const;

    // --- Reading the runs -----------------------------------------------------------------------
    // The position the cursor stands at: on the axis of its own where it was put, else the position
    // of the log's cursor record.
    std::optional<double> CursorPosition(const CGraphNavigation& nav) const;
    // The position of a record of the log, nothing where it has none.
    std::optional<double> LogPosition(size_t record) const;
    // Every run read at a position.
    std::vector<RunReadout> ReadoutAt(std::optional<double> position, const CGraphNavigation& nav) const;
    // The legend's lines as they are drawn: each run's name and, at the cursor, its values.
    QStringList LegendLines(const CGraphNavigation& nav) const;
    // A position in the units of the alignment ("1:02:03" elapsed, "812.4 mAh", "47.5 %").
    QString PositionText(double position) const;
    // Every run by the figures of its first complete discharge, for the comparison table; a run not
    // analysed yet says so.
    std::vector<ComparedRun> ComparedRuns() const;
    // The built curves of a stored log (index from 0).
    const GraphPolylines& OverlayLines(size_t index) const;
    const FittedAxis& Fitted() const { return m_fitted; }

    // --- IGraphLayer ----------------------------------------------------------------------------
    void RecordsReplaced() override;
    void Build(const GraphLayout& layout, const CGraphNavigation& nav) override;
    void PaintUnder(QPainter& p, const GraphScene& scene) const override;
    void PaintOver(QPainter& p, const GraphScene& scene) const override;
    bool OwnsAxis() const override;
    const GraphPolylines* LogLines() const override { return &m_logLines; }
    std::array<QString, 3> AxisTexts() const override;
    std::optional<int32_t> XOfRecord(size_t record) const override;
    std::optional<size_t> RecordAtX(int32_t x) const override;
    void SetCursorX(int32_t x) override;
    std::optional<int32_t> CursorX() const override;

private:
    struct Run {
        OverlayLog log;
        AlignedPositions elapsed;
        std::optional<RunAnalysis> analysis;
        GraphPolylines lines;
    };
    // What the fitted curves were built for; they are built again only when it changes.
    struct FittedKey {
        GraphRect plot;
        double dpiY = 0;
        std::array<int32_t, 2> items{};
        std::array<GraphRange, 2> ranges{};
        FittedAxis axis;
        uint64_t generation = 0;
        bool operator==(const FittedKey& o) const;
    };

    const AlignedPositions* PositionsOf(const AlignedPositions& elapsed, const std::optional<RunAnalysis>& analysis) const;
    void Changed() { ++m_generation; }
    FittedAxis FittedSpan(const GraphLayout& layout) const;

    const CGraphInfo& m_info;
    const CLogRecords& m_log;
    const bool m_bExtended;
    QString m_logName;
    std::vector<std::unique_ptr<Run>> m_overlays;
    mutable AlignedPositions m_logElapsed; // kept up with the log as it grows, when asked
    std::optional<RunAnalysis> m_logAnalysis;
    RunAlignment m_alignment = RunAlignment::ElapsedTime;
    bool m_alwaysFitted = false;
    uint64_t m_generation = 0;

    // Built by Build:
    GraphLayout m_layout;
    CRecordAxisMap m_recordAxis;
    FittedAxis m_fitted;
    std::optional<FittedKey> m_fittedKey;
    size_t m_logLinesRecords = 0; // records of the log in m_logLines
    GraphPolylines m_logLines;
    std::optional<double> m_cursorPosition; // on the axis of its own
};

// The legend name of a file: its name, or "folder/name" when `taken` holds that name already, or the
// whole path when that is taken too.
QString UniqueRunName(const QString& path, const QStringList& taken);
