/*
 * Turns an accuracy report into the small RunAnalysis a comparison keeps. Positions by passed
 * charge come from the report's first run, and positions by reference SOC and the discharge
 * figures from its first analysed run; when no run is analysed, the reason is kept instead. A
 * cancelled report yields only the record count and the cancelled flag. AnalyseRun does the
 * analysis and this reduction in one call, and PositionsOf picks the array an alignment reads.
 */
#include "overlay/RunAnalysis.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Positions along a run. The analysis integrates no step back in time, so they go one way already;
// holding each at least at the one before keeps the bisection sound whatever the records were.
AlignedPositions Along(const AccuracyRun& run, const std::vector<double>& values, bool descending) {
    AlignedPositions p;
    p.first = run.first;
    p.descending = descending;
    p.positions = values;
    // Starts at index 1, so an empty or one-element array is left as it is; each later value is
    // held at the one before it as a running maximum (minimum when descending), e.g. ascending {0,
    // 5, 3, 8} becomes {0, 5, 5, 8}.
    for (size_t i = 1; i < p.positions.size(); ++i) {
        double& v = p.positions[i];
        v = descending ? std::min(v, p.positions[i - 1]) : std::max(v, p.positions[i - 1]);
    }
    return p;
}

} // namespace

// Takes the first run marked analysed, whatever runs come before it; maxAbsError is the magnitude
// of the signed largest error and stays empty when the run has none.
std::optional<DischargeFigures> FirstCompleteFigures(const AccuracyReport& report) {
    for (const AccuracyRun& run : report.runs) {
        if (!run.analysed) {
            continue;
        }
        DischargeFigures f;
        f.startS = run.startS;
        f.endS = run.endS;
        f.chargeMah = run.chargeMah;
        if (run.maxError) {
            f.maxAbsError = std::abs(run.maxError->error);
        }
        f.rmsError = run.rmsError;
        f.emptyEarlyMin = run.emptyEarlyMin;
        return f;
    }
    return std::nullopt;
}

RunAnalysis RunAnalysisOf(const AccuracyReport& report, const AccuracyOptions& options, size_t records) {
    RunAnalysis out;
    out.records = records;
    if (report.cancelled) {
        out.cancelled = true;
        return out;
    }
    if (!report.runs.empty()) {
        // The charge positions come from the first run even when it was not analysed, so a partial
        // discharge can still be aligned by charge; passed charge rises along a run and reference
        // SOC falls, hence false here and true below.
        out.charge = Along(report.runs.front(), report.runs.front().curves.passedMah, false);
    }
    const auto analysed =
        std::find_if(report.runs.begin(), report.runs.end(), [](const AccuracyRun& r) { return r.analysed; });
    out.figures = FirstCompleteFigures(report);
    if (analysed != report.runs.end()) {
        out.soc = Along(*analysed, analysed->curves.referenceSoc, true);
    } else {
        // The same reason is kept on the SOC positions, so whatever reads them can say why they
        // are empty.
        out.reason = NoAnalysedRunText(report, options);
        out.soc.reason = out.reason;
    }
    // Charge positions are empty when there are no runs or the first run has no passed charge;
    // they then take the SOC reason, or a fixed text when there is none.
    if (out.charge.Empty()) {
        out.charge.reason = out.reason.isEmpty() ? QStringLiteral("no discharge run") : out.reason;
    }
    return out;
}

RunAnalysis AnalyseRun(const CLogRecordsSnapshot& records, const AccuracyOptions& options,
                       const WorkProgress& progress) {
    return RunAnalysisOf(AnalyseAccuracy(records, options, progress), options, records.size());
}

// Every alignment other than ReferenceSoc, ElapsedTime included, gets the charge positions.
const AlignedPositions& PositionsOf(const RunAnalysis& analysis, RunAlignment alignment) {
    return alignment == RunAlignment::ReferenceSoc ? analysis.soc : analysis.charge;
}
