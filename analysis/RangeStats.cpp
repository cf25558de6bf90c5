#include "analysis/RangeStats.h"

#include "analysis/AnalysisSetting.h"
#include "analysis/Current.h"
#include "analysis/RecordTime.h"
#include "graph/GraphInfo.h"

#include <algorithm>
#include <cmath>

namespace {

// Graph items 0, 1 and 2 are RSOC, Temp and Volt in both modes: their figures are those of the
// quantities themselves.
constexpr int kRsocItem = 0;
constexpr int kTempItem = 1;
constexpr int kVoltItem = 2;

// The array and a snapshot of it both give records by index.
template <class Records>
double PeriodOf(const Records& records, RecordRange range) {
    range = LimitedRange(range, records.size());
    if (range.count < 2) {
        return 0;
    }
    const size_t steps = range.count - 1;
    const size_t samples = std::min(steps, kPeriodSamples);
    std::vector<int64_t> dt;
    dt.reserve(samples);
    for (size_t k = 0; k < samples; ++k) {
        // Evenly spread over the range: step j goes from record first + j to first + j + 1.
        const size_t j = samples == steps ? k : static_cast<size_t>(static_cast<double>(k) * steps / samples);
        const int64_t d = RecordTimeS(records[range.first + j + 1]) - RecordTimeS(records[range.first + j]);
        if (d > 0) {
            dt.push_back(d);
        }
    }
    if (dt.empty()) {
        return 0;
    }
    std::sort(dt.begin(), dt.end());
    int64_t best = dt[0];
    size_t bestRun = 0;
    for (size_t i = 0; i < dt.size();) {
        size_t j = i;
        while (j < dt.size() && dt[j] == dt[i]) {
            ++j;
        }
        if (j - i > bestRun) { // strictly more: a tie keeps the shorter step, met first
            bestRun = j - i;
            best = dt[i];
        }
        i = j;
    }
    return static_cast<double>(best);
}

} // namespace

StatsOptions StatsOptionsFrom(const CAnalysisSetting& setting, bool extended) {
    StatsOptions o;
    o.extended = extended;
    o.senseResistorMohm = setting.SenseResistor;
    o.dischargeNegative = setting.DischargeNegative != 0;
    return o;
}

RecordRange RangeByTime(const CLogRecords& records, std::optional<int64_t> fromS, std::optional<int64_t> toS) {
    const size_t n = records.size();
    size_t first = 0;
    if (fromS) {
        while (first < n && RecordTimeS(records[first]) < *fromS) {
            ++first;
        }
    }
    size_t end = n;
    if (toS) {
        while (end > first && RecordTimeS(records[end - 1]) > *toS) {
            --end;
        }
    }
    return {first, end > first ? end - first : 0};
}

double EstimatePeriodS(const CLogRecords& records, RecordRange range) {
    return PeriodOf(records, range);
}

double EstimatePeriodS(const CLogRecordsSnapshot& records, RecordRange range) {
    return PeriodOf(records, range);
}

RangeStats ComputeRangeStats(const CLogRecords& records, RecordRange range, const StatsOptions& o) {
    RangeStats s;
    s.range = LimitedRange(range, records.size());
    s.records = static_cast<int64_t>(s.range.count);
    s.curves.resize(o.curveItems.size());
    s.currentValid = IsValidSenseResistor(o.senseResistorMohm);
    if (s.range.Empty()) {
        return s;
    }
    s.periodS = o.periodS && *o.periodS > 0 ? *o.periodS : EstimatePeriodS(records, s.range);
    // A step is a gap when longer than three periods; whole seconds compare with the floor of that.
    const auto gapLimitS = static_cast<uint64_t>(std::floor(3 * s.periodS));

    // The current is integrated as the figure itself (uV * s, exact in 64 bits) and divided by the
    // sense resistor once at the end.
    CSeriesAccumulator<int64_t> rsoc, volt, current;
    CSeriesAccumulator<double> temp;
    std::vector<size_t> computedCurves; // curve items that are not RSOC, Temp or Volt
    std::vector<CSeriesAccumulator<double>> curves(o.curveItems.size());
    for (size_t c = 0; c < o.curveItems.size(); ++c) {
        if (o.curveItems[c] != kRsocItem && o.curveItems[c] != kTempItem && o.curveItems[c] != kVoltItem) {
            computedCurves.push_back(c);
        }
    }
    int64_t chargeUvS = 0;
    int64_t dischargedUvS = 0; // as a positive amount
    int64_t chargedUvS = 0;
    double energyMvUvS = 0;
    CRecordClock clock;
    int64_t previousS = clock.Seconds(records[s.range.first]);
    s.firstTimeS = previousS;
    int64_t previousUv = 0;
    int64_t previousMv = 0;
    bool first = true;

    for (size_t i = s.range.first; i < s.range.End();) {
        size_t run = 0;
        const LOGDATA* r = records.Run(i, &run);
        run = std::min(run, s.range.End() - i);
        for (const LOGDATA* const end = r + run; r < end; ++r, ++i) {
            const int64_t t = clock.Seconds(*r);
            const int64_t uv = AcurrentUv(*r, o.extended);
            const int64_t dt = t - previousS;
            if (first) {
                first = false;
            } else if (static_cast<uint64_t>(dt) > gapLimitS) { // also a step back in time
                if (s.gaps.size() < kMaxListedGaps) {
                    s.gaps.push_back({i - 1, previousS, t});
                }
                ++s.gapCount;
                s.gapS += dt > 0 ? dt : 0;
            } else {
                const int64_t q = previousUv * dt;
                chargeUvS += q;
                energyMvUvS += static_cast<double>(previousMv) * static_cast<double>(q);
                // Both amounts positive; a step at 0 uV adds nothing to either.
                (IsDischarge(static_cast<double>(previousUv), o.dischargeNegative) ? dischargedUvS : chargedUvS) +=
                    q < 0 ? -q : q;
                s.integratedS += dt;
            }
            previousS = t;
            previousUv = uv;
            previousMv = r->Volt;

            if (IsStandby(*r)) {
                ++s.standbyRecords;
            } else {
                rsoc.Add(r->Rsoc);
            }
            temp.Add(r->Temp);
            volt.Add(r->Volt);
            current.Add(uv);
            for (const size_t c : computedCurves) {
                curves[c].Add(GraphValue(*r, o.curveItems[c], o.extended));
            }
        }
    }
    s.lastTimeS = previousS;
    s.durationS = s.lastTimeS - s.firstTimeS;

    s.rsoc = rsoc.Result();
    s.temp = temp.Result();
    s.volt = volt.Result();
    for (size_t c = 0; c < curves.size(); ++c) {
        switch (o.curveItems[c]) {
        case kRsocItem:
            s.curves[c] = s.rsoc;
            break;
        case kTempItem:
            s.curves[c] = s.temp;
            break;
        case kVoltItem:
            s.curves[c] = s.volt;
            break;
        default:
            s.curves[c] = curves[c].Result();
        }
    }
    if (s.currentValid) {
        const double r = o.senseResistorMohm;
        s.currentMa = current.Result(r);
        s.chargeMah = static_cast<double>(chargeUvS) / r / 3600;
        s.dischargedMah = static_cast<double>(dischargedUvS) / r / 3600;
        s.chargedMah = static_cast<double>(chargedUvS) / r / 3600;
        s.energyMwh = energyMvUvS / r / 3.6e6;
        if (s.integratedS > 0) {
            s.meanCurrentMa = static_cast<double>(chargeUvS) / r / static_cast<double>(s.integratedS);
        }
    }
    return s;
}
