#pragma once
// The log split by what the battery did: discharge, charge and rest, told apart by the current, and
// the gaps in its time stamps between them. Every record belongs to exactly one discharge, charge or
// rest phase; a gap lies between two records and has none of its own.
//
// With I = Acurrent / R (analysis/Current.h) and a rest threshold I_rest, record k is at rest when
// |I_k| < I_rest, else it discharges or charges by the sign of I_k and the DischargeNegative setting.
// A phase ends where the next record is of another kind or a gap follows (a step longer than three
// periods, or back in time). Formulas: docs/ANALYSIS.md.

#include "log/LogRecords.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

enum class PhaseKind { Discharge, Charge, Rest, Gap };

// "discharge", "charge", "rest", "gap".
const char* PhaseKindName(PhaseKind kind);

struct LogPhase {
    PhaseKind kind = PhaseKind::Rest;
    size_t first = 0; // its records first..last; for a gap, the records before and after it
    size_t last = 0;
    int64_t startS = 0; // time stamps of those records
    int64_t endS = 0;
    // |Acurrent| x time over the steps that start at its records (left rectangles), the step into the
    // next phase included, and the time of those steps; 0 for a gap.
    int64_t absChargeUvS = 0;
    int64_t integratedS = 0;

    size_t Records() const { return kind == PhaseKind::Gap ? 0 : last - first + 1; }
    int64_t DurationS() const { return endS - startS; }
    bool operator==(const LogPhase&) const = default;
};

struct PhaseOptions {
    bool extended = false;         // the current from log item 18 instead of the normal-mode field
    double senseResistorMohm = 10; // must be valid (IsValidSenseResistor)
    bool dischargeNegative = true;
    double periodS = 0; // for the gap rule; 0: only a step back in time is a gap
    double restThresholdMa = 10;
};

// Called now and then with the share of the work done (0..1); returning false cancels the work.
using WorkProgress = std::function<bool(double done)>;

// The longest step that is not a gap, in whole seconds: three periods (rounded down).
uint64_t GapLimitS(double periodS);
// True for a step of `dtS` seconds that is a gap: longer than the limit, or back in time.
inline bool IsGapStep(int64_t dtS, uint64_t gapLimitS) {
    return static_cast<uint64_t>(dtS) > gapLimitS;
}

// The phases of all records in order; empty for an empty log, and when cancelled (`*cancelled` set).
// `progress` (optional) sees the share of the records done, scaled into [progressFrom, progressTo].
std::vector<LogPhase> SplitPhases(const CLogRecordsSnapshot& records, const PhaseOptions& options,
                                  const WorkProgress& progress = {}, double progressFrom = 0,
                                  double progressTo = 1, bool* cancelled = nullptr);
