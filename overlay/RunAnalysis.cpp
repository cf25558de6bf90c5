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
    for (size_t i = 1; i < p.positions.size(); ++i) {
        double& v = p.positions[i];
        v = descending ? std::min(v, p.positions[i - 1]) : std::max(v, p.positions[i - 1]);
    }
    return p;
}

} // namespace

RunAnalysis AnalyseRun(const CLogRecordsSnapshot& records, const AccuracyOptions& options,
                       const WorkProgress& progress) {
    RunAnalysis out;
    out.records = records.size();
    AccuracyReport report = AnalyseAccuracy(records, options, progress);
    if (report.cancelled) {
        out.cancelled = true;
        return out;
    }
    const auto analysed =
        std::find_if(report.runs.begin(), report.runs.end(), [](const AccuracyRun& r) { return r.analysed; });
    if (!report.runs.empty()) {
        out.charge = Along(report.runs.front(), report.runs.front().curves.passedMah, false);
    }
    if (analysed != report.runs.end()) {
        out.soc = Along(*analysed, analysed->curves.referenceSoc, true);
        DischargeFigures& f = out.figures.emplace();
        f.startS = analysed->startS;
        f.endS = analysed->endS;
        f.chargeMah = analysed->chargeMah;
        if (analysed->maxError) {
            f.maxAbsError = std::abs(analysed->maxError->error);
        }
        f.rmsError = analysed->rmsError;
        f.emptyEarlyMin = analysed->emptyEarlyMin;
    } else {
        out.reason = NoAnalysedRunText(report, options);
        out.soc.reason = out.reason;
    }
    if (out.charge.Empty()) {
        out.charge.reason = out.reason.isEmpty() ? QStringLiteral("no discharge run") : out.reason;
    }
    return out;
}

const AlignedPositions& PositionsOf(const RunAnalysis& analysis, RunAlignment alignment) {
    return alignment == RunAlignment::ReferenceSoc ? analysis.soc : analysis.charge;
}
