/*
 * Lays stored logs over the window's log. Each stored run keeps its records, its elapsed-time
 * positions, an optional analysis and its built curves. OwnsAxis chooses between the window's own
 * axis and a fitted one, and Build turns each run into polylines on that axis. The readouts, the
 * legend and the cursor all read a run through Positions, so a run without positions is named but
 * neither drawn nor read. Build must run before painting or mapping x, since those use the axes
 * and curves it leaves behind.
 */
#include "overlay/OverlayGraph.h"

#include "analysis/RecordTime.h"
#include "common/TextFormat.h"
#include "graph/GraphColors.h"
#include "graph/GraphNumeric.h"
#include "graph/GraphText.h"
#include "overlay/OverlayStyle.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// QRect takes a width and a height, so `right` and `bottom` here lie one past the rectangle's last
// column and row.
QRect Edges(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return QRect(left, top, right - left, bottom - top);
}

// The plot, its right frame line included: stored logs are cut there, so a line running on beyond
// the visible samples never crosses a scale.
QRect PlotClip(const GraphLayout& layout) {
    const GraphRect& plot = layout.m_rcPlot;
    // Passing plot.right + 1 as the outer edge keeps column plot.right, the right frame line,
    // inside the clip.
    return Edges(plot.left, plot.top, plot.right + 1, plot.bottom);
}

} // namespace

COverlayGraph::COverlayGraph(const CGraphInfo& info, const CLogRecords& log, bool extended)
    : m_info(info), m_log(log), m_bExtended(extended), m_logName(QStringLiteral("Current log")) {}

COverlayGraph::~COverlayGraph() = default;

const OverlayLog& COverlayGraph::Overlay(size_t index) const {
    return m_overlays[index]->log;
}

bool COverlayGraph::AddOverlay(OverlayLog log) {
    if (Full()) {
        return false;
    }
    // The log's own legend name counts as taken, so a stored file with that name gets its folder
    // added.
    QStringList taken{m_logName};
    for (const auto& run : m_overlays) {
        taken << run->log.name;
    }
    log.name = UniqueRunName(log.path, taken);
    auto run = std::make_unique<Run>();
    run->log = std::move(log);
    // Stored logs never change, so their elapsed positions are computed once here and reused by
    // Positions and by Build on the window's axis.
    run->elapsed = ElapsedTimePositions(run->log.records);
    m_overlays.push_back(std::move(run));
    Changed();
    return true;
}

void COverlayGraph::RemoveOverlays() {
    m_overlays.clear();
    // With no overlays OwnsAxis is false, so a cursor kept on the fitted axis would mean nothing;
    // the log's fitted curve goes with it.
    m_cursorPosition.reset();
    m_logLines = {};
    Changed();
}

QString COverlayGraph::RunName(size_t run) const {
    // Run 0 is the log and run k is m_overlays[k - 1], so `run` must be below RunCount().
    return run == 0 ? m_logName : m_overlays[run - 1]->log.name;
}

const CLogRecords& COverlayGraph::RunRecords(size_t run) const {
    return run == 0 ? m_log : m_overlays[run - 1]->log.records;
}

void COverlayGraph::SetAlignment(RunAlignment alignment) {
    if (alignment != m_alignment) {
        m_alignment = alignment;
        m_cursorPosition.reset(); // a position in other units
        Changed();
    }
}

void COverlayGraph::SetAnalysis(size_t run, RunAnalysis analysis) {
    (run == 0 ? m_logAnalysis : m_overlays[run - 1]->analysis) = std::move(analysis);
    Changed();
}

const RunAnalysis* COverlayGraph::Analysis(size_t run) const {
    const std::optional<RunAnalysis>& a = run == 0 ? m_logAnalysis : m_overlays[run - 1]->analysis;
    return a ? &*a : nullptr;
}

void COverlayGraph::DropAnalyses() {
    m_logAnalysis.reset();
    for (auto& run : m_overlays) {
        run->analysis.reset();
    }
    Changed();
}

// Elapsed time needs no analysis; charge and SOC come from the run's analysis. An empty set of
// positions is reported as none, so callers treat it like a run with nothing to draw.
const AlignedPositions* COverlayGraph::PositionsOf(const AlignedPositions& elapsed,
                                                   const std::optional<RunAnalysis>& analysis) const {
    const AlignedPositions* p = nullptr;
    if (m_alignment == RunAlignment::ElapsedTime) {
        p = &elapsed;
    } else if (analysis) {
        p = &::PositionsOf(*analysis, m_alignment);
    }
    return p && !p->Empty() ? p : nullptr;
}

const AlignedPositions* COverlayGraph::Positions(size_t run) const {
    if (run > 0) {
        return PositionsOf(m_overlays[run - 1]->elapsed, m_overlays[run - 1]->analysis);
    }
    if (m_alignment == RunAlignment::ElapsedTime) {
        // Made only while there is something to compare with.
        ExtendElapsedTimePositions(m_logElapsed, m_log);
    }
    return PositionsOf(m_logElapsed, m_logAnalysis);
}

bool COverlayGraph::OwnsAxis() const {
    // The fitted axis is used only with at least one overlay. It is then used when forced, when
    // aligning by charge or SOC, or when the log is empty and has no visible samples to hang
    // elapsed time on.
    return !m_overlays.empty() && (m_alwaysFitted || m_alignment != RunAlignment::ElapsedTime || m_log.empty());
}

void COverlayGraph::RecordsReplaced() {
    // New records invalidate the log's elapsed positions, its analysis and its curve. The overlays
    // are kept, and Changed forces the fitted curves to be rebuilt.
    m_logElapsed = {};
    m_logAnalysis.reset();
    m_logLines = {};
    Changed();
}

bool COverlayGraph::FittedKey::operator==(const FittedKey& o) const {
    // The axis is compared member by member, and the generation catches any change to runs,
    // alignment or analyses.
    return plot == o.plot && dpiY == o.dpiY && items == o.items && ranges == o.ranges && axis.left == o.axis.left &&
           axis.right == o.axis.right && axis.x0 == o.axis.x0 && axis.x1 == o.axis.x1 && generation == o.generation;
}

FittedAxis COverlayGraph::FittedSpan(const GraphLayout& layout) const {
    // SOC always runs from 100 at the left edge down to 0 at the right.
    if (m_alignment == RunAlignment::ReferenceSoc) {
        return MakeFittedAxis(layout, 100, 0);
    }
    // From 0 to the farthest any run goes.
    double farthest = 0;
    for (size_t run = 0; run < RunCount(); ++run) {
        if (const AlignedPositions* p = Positions(run)) {
            farthest = std::max(farthest, p->Back());
        }
    }
    // Each run's last position is its largest, so this is the longest run. For example, runs
    // ending at 3600 and 5400 give 0 to 5400; if no run has a positive end, the span is 0 to 1.
    return MakeFittedAxis(layout, 0, farthest > 0 ? farthest : 1);
}

void COverlayGraph::Build(const GraphLayout& layout, const CGraphNavigation& nav) {
    m_layout = layout;
    // Without overlays nothing is built, and the graph draws the log by itself.
    if (m_overlays.empty()) {
        return;
    }
    if (!OwnsAxis()) {
        // Dropping the key makes a later switch back to the fitted axis rebuild the stored curves.
        // On the window's axis they are rebuilt on every call, since zoom and scroll move the
        // visible samples.
        m_fittedKey.reset();
        m_recordAxis.Build(layout, nav, *Positions(0), m_log.size());
        for (auto& run : m_overlays) {
            // Without visible samples there is no span to lay a stored log over.
            if (m_recordAxis.Empty()) {
                run->lines = {};
                continue;
            }
            BuildAlignedCurves(run->lines, run->log.records, run->elapsed, m_recordAxis.Lowest(),
                               m_recordAxis.Highest(), m_recordAxis, layout, nav, m_bExtended);
        }
        return;
    }

    // The span is recomputed on every call, because the log's own positions can grow its far end.
    m_fitted = FittedSpan(layout);
    const FittedKey key{layout.m_rcPlot, layout.m_dDpiY, nav.m_nGraphItem, nav.m_graphRange, m_fitted, m_generation};
    if (!m_fittedKey || !(*m_fittedKey == key)) {
        // Stored logs do not change: their curves are made again only for another plot, item, range,
        // span or run.
        for (size_t i = 0; i < m_overlays.size(); ++i) {
            Run& run = *m_overlays[i];
            if (const AlignedPositions* p = Positions(i + 1)) {
                BuildAlignedCurves(run.lines, run.log.records, *p, m_fitted.left, m_fitted.right, m_fitted, layout, nav,
                                   m_bExtended);
            } else {
                run.lines = {};
            }
        }
        m_fittedKey = key;
        // A rebuild of the stored curves forces the log's curve below to be rebuilt too, since no
        // record count equals this value.
        m_logLinesRecords = std::numeric_limits<size_t>::max();
    }
    const AlignedPositions* logPositions = Positions(0);
    // The log grows while it is drawn. Its positions are extended in Positions(0), and the curve
    // is rebuilt only when the end of its positioned records moves, or when positions appear or
    // vanish.
    const size_t drawnRecords = logPositions ? logPositions->End() : 0;
    if (drawnRecords != m_logLinesRecords) {
        if (logPositions) {
            BuildAlignedCurves(m_logLines, m_log, *logPositions, m_fitted.left, m_fitted.right, m_fitted, layout, nav,
                               m_bExtended);
        } else {
            m_logLines = {};
        }
        m_logLinesRecords = drawnRecords;
    }
}

const GraphPolylines& COverlayGraph::OverlayLines(size_t index) const {
    return m_overlays[index]->lines;
}

std::optional<double> COverlayGraph::LogPosition(size_t record) const {
    const AlignedPositions* p = Positions(0);
    if (!p || !p->Holds(record)) {
        return std::nullopt;
    }
    return p->At(record);
}

std::optional<int32_t> COverlayGraph::XOfRecord(size_t record) const {
    // Only the fitted axis is mapped here; on the window's axis the layer gives no x.
    const std::optional<double> u = OwnsAxis() ? LogPosition(record) : std::nullopt;
    return u ? std::optional<int32_t>(TruncToPixel(m_fitted.X(*u))) : std::nullopt;
}

std::optional<size_t> COverlayGraph::RecordAtX(int32_t x) const {
    const AlignedPositions* p = OwnsAxis() ? Positions(0) : nullptr;
    const std::optional<size_t> record = p ? RecordAtPosition(*p, m_fitted.PositionAt(x)) : std::nullopt;
    // Positions can cover records the log no longer holds, so an index at or beyond the log's size
    // is dropped.
    return record && *record < m_log.size() ? record : std::nullopt;
}

void COverlayGraph::SetCursorX(int32_t x) {
    // The cursor is kept as a position, not a pixel, so it stays in place when the span or the
    // plot changes. SetAlignment resets it because the units change.
    m_cursorPosition = m_fitted.PositionAt(x);
}

std::optional<int32_t> COverlayGraph::CursorX() const {
    if (!OwnsAxis() || !m_cursorPosition) {
        return std::nullopt;
    }
    return TruncToPixel(m_fitted.X(*m_cursorPosition));
}

std::optional<double> COverlayGraph::CursorPosition(const CGraphNavigation& nav) const {
    if (OwnsAxis()) {
        return m_cursorPosition;
    }
    const int64_t n = static_cast<int64_t>(m_log.size());
    if (n == 0) {
        return std::nullopt;
    }
    // nav.m_nCursor counts back from the newest record. For example, with 100 records, 0 gives
    // record 99, and 250 is clamped to 99, giving record 0.
    const int64_t place = std::clamp<int64_t>(nav.m_nCursor, 0, n - 1);
    return LogPosition(static_cast<size_t>(n - 1 - place));
}

std::vector<RunReadout> COverlayGraph::ReadoutAt(std::optional<double> position, const CGraphNavigation& nav) const {
    std::vector<RunReadout> out;
    // Every run gets a readout, in run order, even when there is no position, so the legend always
    // names each run.
    for (size_t run = 0; run < RunCount(); ++run) {
        RunReadout r;
        r.name = RunName(run);
        const AlignedPositions* p = Positions(run);
        if (position && p) {
            r.record = RecordAtPosition(*p, *position);
            if (r.record && *r.record >= RunRecords(run).size()) {
                r.record.reset(); // positions of records the log no longer holds
            }
        }
        if (r.record) {
            const LOGDATA& record = RunRecords(run)[*r.record];
            QString* texts[2] = {&r.value1, &r.value2};
            for (int g = 0; g < 2; ++g) {
                if (!IsNoneItem(nav.m_nGraphItem[g], m_bExtended)) {
                    *texts[g] = CursorValueText(m_info, record, nav.m_nGraphItem[g], m_bExtended)
                                    .replace(QLatin1Char('\n'), QLatin1Char(' '));
                }
            }
        }
        out.push_back(std::move(r));
    }
    return out;
}

QStringList COverlayGraph::LegendLines(const CGraphNavigation& nav) const {
    QStringList lines;
    const std::vector<RunReadout> readouts = ReadoutAt(CursorPosition(nav), nav);
    for (size_t run = 0; run < readouts.size(); ++run) {
        const RunReadout& r = readouts[run];
        QString line = r.name;
        // A run without positions shows why. An analysis with an empty reason is taken to have
        // found no discharge run.
        if (!Positions(run)) {
            const RunAnalysis* a = Analysis(run);
            const QString why = !a ? QStringLiteral("not analysed")
                                   : ::PositionsOf(*a, m_alignment).reason;
            line += QStringLiteral(" (%1)").arg(why.isEmpty() ? QStringLiteral("no discharge run") : why);
        } else if (r.record) {
            QStringList values;
            for (const QString* v : {&r.value1, &r.value2}) {
                if (!v->isEmpty()) {
                    values << *v;
                }
            }
            // Empty values, such as the none item, are skipped, so a single item shows no stray
            // comma.
            line += QStringLiteral(": ") + values.join(QStringLiteral(", "));
        }
        lines << line;
    }
    return lines;
}

QString COverlayGraph::PositionText(double position) const {
    switch (m_alignment) {
    case RunAlignment::PassedCharge:
        return QFormat("%.1f mAh", position);
    case RunAlignment::ReferenceSoc:
        return QFormat("%.1f %%", position);
    case RunAlignment::ElapsedTime:
        break;
    }
    // DurationText takes a whole number, so the elapsed position is rounded to the nearest one.
    return DurationText(static_cast<int64_t>(std::llround(position)));
}

std::vector<ComparedRun> COverlayGraph::ComparedRuns() const {
    std::vector<ComparedRun> runs;
    for (size_t run = 0; run < RunCount(); ++run) {
        ComparedRun r{RunName(run), std::nullopt, QString()};
        if (const RunAnalysis* a = Analysis(run)) {
            r.figures = a->figures;
            r.reason = a->reason;
        } else {
            // Without an analysis, the figures stay empty.
            r.reason = QStringLiteral("not analysed yet");
        }
        runs.push_back(std::move(r));
    }
    return runs;
}

std::array<QString, 3> COverlayGraph::AxisTexts() const {
    // The texts come from m_fitted, so they match the axis of the last Build.
    const FittedAxis& a = m_fitted;
    switch (m_alignment) {
    case RunAlignment::PassedCharge:
        return {QFormat("%.0f mAh", a.left), QStringLiteral("passed charge"), QFormat("%.0f mAh", a.right)};
    case RunAlignment::ReferenceSoc:
        return {QFormat("%.0f %%", a.left), QStringLiteral("reference SOC"), QFormat("%.0f %%", a.right)};
    case RunAlignment::ElapsedTime:
        break;
    }
    return {DurationText(static_cast<int64_t>(std::llround(a.left))), QStringLiteral("elapsed time"),
            DurationText(static_cast<int64_t>(std::llround(a.right)))};
}

void COverlayGraph::PaintUnder(QPainter& p, const GraphScene& scene) const {
    if (m_overlays.empty()) {
        return;
    }
    p.save();
    p.setClipRect(PlotClip(scene.layout));
    // The last added lies lowest, so the first stays easiest to follow.
    for (size_t i = m_overlays.size(); i-- > 0;) {
        for (int g = 0; g < 2; ++g) {
            if (!IsNoneItem(scene.nav.m_nGraphItem[g], scene.extended)) {
                DrawDashedPolyline(p, OverlayPen(i, g), m_overlays[i]->lines.m_ptLine[g]);
            }
        }
    }
    p.restore();
}

void COverlayGraph::PaintOver(QPainter& p, const GraphScene& scene) const {
    if (m_overlays.empty()) {
        return;
    }
    // The legend: a box at the top left of the plot, under the titles, one line per run with a
    // stroke of its line and its text.
    const GraphRect& plot = scene.layout.m_rcPlot;
    const double f = scene.layout.m_dDpiY;
    const QStringList lines = LegendLines(scene.nav);
    const QFontMetrics metrics(p.font());
    const int lineHeight = metrics.height();
    // Legend sizes scale with the layout's vertical DPI factor.
    const int stroke = TruncToPixel(18 * f);
    const int gap = TruncToPixel(4 * f);
    const int left = TruncToPixel(plot.left + 6 * f);
    const int top = TruncToPixel(plot.top + 14 * f);
    // The text width is limited so the box ends before the plot's right edge; clamped at 0, and
    // longer names are elided in the middle.
    const int maxText = std::max(0, plot.right - 6 - left - stroke - 3 * gap);
    int textWidth = 0;
    QStringList shown;
    for (const QString& line : lines) {
        shown << metrics.elidedText(line, Qt::ElideMiddle, maxText);
        textWidth = std::max(textWidth, metrics.horizontalAdvance(shown.back()));
    }
    const QRect box(left, top, stroke + textWidth + 3 * gap, lineHeight * static_cast<int>(lines.size()) + gap);
    p.save();
    p.setClipRect(PlotClip(scene.layout));
    p.fillRect(box, Qt::white);
    p.setPen(QColor(160, 160, 160));
    // Shrinking by one keeps the outline on the box's last column and row rather than one past
    // them.
    p.drawRect(box.adjusted(0, 0, -1, -1));
    for (int k = 0; k < static_cast<int>(shown.size()); ++k) {
        const int y = top + gap / 2 + k * lineHeight;
        const int middle = y + lineHeight / 2;
        // Row 0 is the log, in its own colour, solid and two pixels wide. Row k shows overlay k -
        // 1's pen for the first graph item.
        const QPen pen = k == 0 ? QPen(GraphCurveColor(0), 2) : OverlayPen(static_cast<size_t>(k - 1), 0);
        p.setPen(pen);
        p.drawLine(left + gap, middle, left + gap + stroke, middle);
        p.setPen(Qt::black);
        p.drawText(QRect(left + 2 * gap + stroke, y, textWidth + gap, lineHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown[k]);
    }
    p.restore();
}

QString UniqueRunName(const QString& path, const QStringList& taken) {
    // For example, with "a.csv" taken, "/x/logs/a.csv" becomes "logs/a.csv"; if that is taken too,
    // the whole path is used in native separators.
    const QFileInfo file(path);
    const QString name = file.fileName();
    if (!taken.contains(name)) {
        return name;
    }
    const QString withFolder = file.dir().dirName() + QLatin1Char('/') + name;
    return taken.contains(withFolder) ? QDir::toNativeSeparators(file.absoluteFilePath()) : withFolder;
}
