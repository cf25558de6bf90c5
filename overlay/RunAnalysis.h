#pragma once
// What a comparison of runs needs from each log's accuracy analysis (analysis/Accuracy.h): the
// positions of its records by passed charge and by reference SOC, and the figures of its first
// complete discharge. Kept small: a log of a million records holds two position arrays, not the
// report's per-record curves.

#include "analysis/Accuracy.h"
#include "overlay/AlignedPositions.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

// The figures of a log's first complete discharge run, as the accuracy report gives them.
struct DischargeFigures {
    int64_t startS = 0;
    int64_t endS = 0;
    double chargeMah = 0;                // Q
    std::optional<double> maxAbsError;   // percentage points
    std::optional<double> rmsError;      // percentage points
    std::optional<double> emptyEarlyMin; // RSOC read 0 this many minutes before the terminate voltage
};

struct RunAnalysis {
    size_t records = 0;      // the records analysed (a log being measured grows after)
    AlignedPositions charge; // passed charge along the first discharge run (complete or not)
    AlignedPositions soc;    // reference SOC along the first analysed run
    std::optional<DischargeFigures> figures; // of the first analysed run
    QString reason;                          // why there is none
    bool cancelled = false;
};

// The figures of the report's first analysed (complete) run; nothing without one.
std::optional<DischargeFigures> FirstCompleteFigures(const AccuracyReport& report);

// Keeps what a comparison needs of a report of `records` records.
RunAnalysis RunAnalysisOf(const AccuracyReport& report, const AccuracyOptions& options, size_t records);

// Analyses the records and keeps what a comparison needs. `progress` as for AnalyseAccuracy.
RunAnalysis AnalyseRun(const CLogRecordsSnapshot& records, const AccuracyOptions& options,
                       const WorkProgress& progress = {});

// The positions of an analysis for an alignment by charge or SOC.
const AlignedPositions& PositionsOf(const RunAnalysis& analysis, RunAlignment alignment);
