/*
 * Splits a record snapshot into consecutive phases of discharge, charge and rest, by the sign and
 * size of each record's current. A Gap phase goes in wherever the time step between two records is
 * a gap. Each phase keeps its first and last record, its start and end times, and its absolute
 * current integrated over its steps in microvolt-seconds.
 */
#include "analysis/LogPhases.h"

#include "analysis/Current.h"
#include "analysis/RecordTime.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Records between two looks at the progress callback.
constexpr size_t kProgressStride = 1 << 16;

} // namespace

const char* PhaseKindName(PhaseKind kind) {
    switch (kind) {
    case PhaseKind::Discharge:
        return "discharge";
    case PhaseKind::Charge:
        return "charge";
    case PhaseKind::Rest:
        return "rest";
    case PhaseKind::Gap:
        return "gap";
    }
    return "";
}

// The limit is three periods, rounded down, so a 10 s period gives 30 s. An unknown, zero or NaN
// period gives the largest int64, and a limit too large to convert is clamped to that value.
uint64_t GapLimitS(double periodS) {
    if (!(periodS > 0)) {
        return static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    }
    const double limit = std::floor(3 * periodS);
    return limit >= 9e18 ? static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                         : static_cast<uint64_t>(limit);
}

std::vector<LogPhase> SplitPhases(const CLogRecordsSnapshot& records, const PhaseOptions& o,
                                  const WorkProgress& progress, double progressFrom, double progressTo,
                                  bool* cancelled) {
    std::vector<LogPhase> phases;
    const size_t n = records.size();
    if (n == 0) {
        return phases;
    }
    const uint64_t gapLimit = GapLimitS(o.periodS);
    // The threshold in the figure's own unit, so that each record is classified without a division.
    const double restUv = o.restThresholdMa * o.senseResistorMohm;
    auto kindOf = [&](int16_t uv) {
        if (std::abs(static_cast<double>(uv)) < restUv) {
            return PhaseKind::Rest;
        }
        return IsDischarge(uv, o.dischargeNegative) ? PhaseKind::Discharge : PhaseKind::Charge;
    };

    CRecordClock clock;
    LogPhase current;
    int64_t previousS = 0;
    int64_t previousUv = 0;
    for (size_t i = 0; i < n;) {
        if (progress && i % kProgressStride == 0 && i != 0 &&
            !progress(progressFrom +
                      (progressTo - progressFrom) * static_cast<double>(i) / static_cast<double>(n))) {
            if (cancelled) {
                *cancelled = true;
            }
            // A cancelled split returns no phases at all.
            return {};
        }
        size_t run = 0;
        const LOGDATA* r = records.Run(i, &run);
        // The block is cut at the next multiple of the stride, so the progress check above runs
        // exactly there: at i = 65530 at most 6 records are taken.
        run = std::min(run, kProgressStride - i % kProgressStride);
        for (const LOGDATA* const end = r + run; r < end; ++r, ++i) {
            const int64_t t = clock.Seconds(*r);
            const int16_t uv = AcurrentUv(*r, o.extended);
            const PhaseKind kind = kindOf(uv);
            if (i == 0) {
                current = {kind, 0, 0, t, t, 0, 0};
            } else {
                const int64_t dt = t - previousS;
                const bool gap = IsGapStep(dt, gapLimit);
                if (!gap) { // the step from record i - 1 counts with its current, in its phase
                    // previousUv is 64-bit, so the magnitude of -32768 fits.
                    current.absChargeUvS += (previousUv < 0 ? -previousUv : previousUv) * dt;
                    current.integratedS += dt;
                }
                if (gap || kind != current.kind) {
                    phases.push_back(current);
                    if (gap) {
                        // The gap phase spans the two records on either side of the step and
                        // carries no charge. The new phase then starts at record i.
                        phases.push_back({PhaseKind::Gap, i - 1, i, previousS, t, 0, 0});
                    }
                    current = {kind, i, i, t, t, 0, 0};
                }
            }
            current.last = i;
            current.endS = t;
            previousS = t;
            previousUv = uv;
        }
    }
    // The last open phase is never closed inside the loop.
    phases.push_back(current);
    return phases;
}
