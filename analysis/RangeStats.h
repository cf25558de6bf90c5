#pragma once
// Statistics of a stretch of the log: its times and length, the number of records, the first, last,
// lowest, highest and mean value of RSOC, Temp, Volt, the current and any graph item, and what the
// current did over it: passed charge, mean current and energy. One pass over the records; the cost
// depends on the length of the stretch only.
//
// Formulas (docs/ANALYSIS.md): with t the time stamps in seconds, I = Acurrent / sense resistor and
// V = Volt, each step from record i to i + 1 counts with the values of record i (left rectangle):
//     charge [mAh] = sum I_i * (t_i+1 - t_i) / 3600
//     energy [mWh] = sum V_i * I_i * (t_i+1 - t_i) / 3600000
//     mean current [mA] = sum I_i * (t_i+1 - t_i) / sum (t_i+1 - t_i)
// A step longer than three periods, or going back in time, is a gap: it is counted and listed, and
// not integrated over. The period is the most frequent step between time stamps unless given.

#include "analysis/AnalysisSetting.h"
#include "log/LogRecords.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// From the first record stamped at or after `fromS` to the last one stamped at or before `toS`; a
// missing bound is the start or the end of the log. Empty (count 0) when no record lies between.
RecordRange RangeByTime(const CLogRecords& records, std::optional<int64_t> fromS, std::optional<int64_t> toS);

// First, last, lowest, highest and mean (over the records, not weighted by time) of the values taken.
struct SeriesStats {
    int64_t count = 0; // values taken; the other figures mean something only when count > 0
    double first = 0;
    double last = 0;
    double min = 0;
    double max = 0;
    double mean = 0;
    double Diff() const { return last - first; }
    bool operator==(const SeriesStats&) const = default;
};

// Collects a series of values: whole numbers (int64_t) exactly, whatever the length of the log, or
// fractions (double).
template <typename T>
class CSeriesAccumulator {
public:
    void Add(T v) {
        if (m_count == 0) {
            m_first = m_min = m_max = v;
        }
        m_last = v;
        m_min = v < m_min ? v : m_min;
        m_max = v > m_max ? v : m_max;
        m_sum += v;
        ++m_count;
    }
    // The figures divided by `unit` (a positive number, so lowest and highest stay what they are).
    SeriesStats Result(double unit = 1.0) const {
        SeriesStats s;
        s.count = m_count;
        if (m_count > 0) {
            s.first = static_cast<double>(m_first) / unit;
            s.last = static_cast<double>(m_last) / unit;
            s.min = static_cast<double>(m_min) / unit;
            s.max = static_cast<double>(m_max) / unit;
            s.mean = static_cast<double>(m_sum) / static_cast<double>(m_count) / unit;
        }
        return s;
    }

private:
    int64_t m_count = 0;
    T m_first{}, m_last{}, m_min{}, m_max{}, m_sum{};
};

// A step between neighbouring records that is not integrated over.
struct TimeGap {
    size_t after = 0; // index of the record before the gap
    int64_t fromS = 0;
    int64_t toS = 0;
    int64_t LengthS() const { return toS - fromS; } // negative for a clock set back
    bool operator==(const TimeGap&) const = default;
};

struct StatsOptions {
    bool extended = false;           // the current from log item 18 instead of the normal-mode field
    double senseResistorMohm = 10.0; // a value IsValidSenseResistor refuses leaves the current figures out
    bool dischargeNegative = true;
    std::optional<double> periodS;   // the measurement period; none: the most frequent step
    std::vector<int> curveItems;     // graph items (of the mode above) with figures of their own
};

inline constexpr size_t kMaxListedGaps = 100;

struct RangeStats {
    RecordRange range;           // the range the figures are of (limited to the log)
    int64_t records = 0;
    int64_t standbyRecords = 0;  // RSOC "Standby": counted here, left out of the RSOC figures
    int64_t firstTimeS = 0;      // stamps of the first and the last record (when records > 0)
    int64_t lastTimeS = 0;
    int64_t durationS = 0;       // lastTimeS - firstTimeS, gaps included
    double periodS = 0;          // the period the gap rule used; 0 with fewer than two stamps apart
    int64_t gapCount = 0;
    int64_t gapS = 0;            // length of the forward gaps together
    std::vector<TimeGap> gaps;   // the first kMaxListedGaps of them
    int64_t integratedS = 0;     // time integrated over

    bool currentValid = false;   // the sense resistor was usable; otherwise the figures below are 0
    double chargeMah = 0;        // signed as the figure: negative is discharge when DischargeNegative
    double dischargedMah = 0;    // the discharge steps alone, as a positive amount
    double chargedMah = 0;       // the charge steps alone, as a positive amount
    std::optional<double> meanCurrentMa; // none when no time was integrated over
    double energyMwh = 0;

    SeriesStats rsoc;            // Standby left out
    SeriesStats temp;            // degrees C
    SeriesStats volt;            // mV
    SeriesStats currentMa;       // per record, when currentValid
    std::vector<SeriesStats> curves; // one per StatsOptions::curveItems (RSOC's Standby left out)
};

// The options of the settings: the sense resistor and the discharge sign, the mode's current figure.
StatsOptions StatsOptionsFrom(const CAnalysisSetting& setting, bool extended);

// The most frequent positive step between the time stamps of neighbouring records of the range,
// from at most kPeriodSamples steps spread evenly over it (ties: the shorter step); 0 without any.
inline constexpr size_t kPeriodSamples = 8192;
double EstimatePeriodS(const CLogRecords& records, RecordRange range);
double EstimatePeriodS(const CLogRecordsSnapshot& records, RecordRange range);

// The statistics of `range` (limited to the records there are).
RangeStats ComputeRangeStats(const CLogRecords& records, RecordRange range, const StatsOptions& options);

// A record whose RSOC is "Standby" (stored as 4294967295).
inline bool IsStandby(const LOGDATA& r) {
    return r.Rsoc == 0xFFFFFFFFu;
}
