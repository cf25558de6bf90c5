/*
 * Measures how far the gauge's RSOC and ITE stray from a reference state of charge counted from
 * the current, for each discharge that starts from full. AnalyseAccuracy tallies Standby records
 * and current and fixes the period and rest threshold. FindRuns then splits the log into phases,
 * joins discharge phases separated by short rests, and keeps the stretches that start from full.
 * CRunAnalyser::Analyse cuts each stretch at the terminate voltage, integrates its charge and, for
 * a complete run, computes errors, jumps and where RSOC read 0. Without a given rest threshold,
 * the search runs twice.
 */
#include "analysis/Accuracy.h"

#include "analysis/AnalysisSetting.h"
#include "analysis/Current.h"
#include "analysis/RangeStats.h"
#include "analysis/RecordTime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Marks values that do not exist, such as a Standby record's RSOC, so isnan checks can skip them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The raw ITE is in tenths of a percent; FillCurves divides it by 10.
double IteOf(const LOGDATA& r, bool extended) {
    return extended ? static_cast<double>(r.Item[kItemIte]) : static_cast<double>(r.Ite);
}

// Discharge phases joined by rests of at most kMaxRestInRunS: phases first..last of the list.
struct Stretch {
    // Indices into the phase list, not records. Both name Discharge phases, and they are equal
    // when no short rest joins a later discharge.
    size_t firstPhase = 0;
    size_t lastPhase = 0;
};

// Each Discharge takes in the Rest+Discharge pairs that follow it while the rest lasts at most
// kMaxRestInRunS, measured from its start to the next discharge's start. With D, then R at 1000 s,
// then D at 1200 s, the rest is 200 s and joins them; a 400 s rest ends the stretch. A rest before
// a charge also ends it.
std::vector<Stretch> DischargeStretches(const std::vector<LogPhase>& phases) {
    std::vector<Stretch> stretches;
    for (size_t j = 0; j < phases.size(); ++j) {
        if (phases[j].kind != PhaseKind::Discharge) {
            continue;
        }
        size_t k = j;
        while (k + 2 < phases.size() && phases[k + 1].kind == PhaseKind::Rest &&
               phases[k + 2].kind == PhaseKind::Discharge &&
               phases[k + 2].startS - phases[k + 1].startS <= kMaxRestInRunS) {
            k += 2;
        }
        stretches.push_back({j, k});
        // Skips the joined phases so none of them starts a stretch of its own.
        j = k;
    }
    return stretches;
}

// Full at the start of a discharge: right after a charge or after a rest that follows one, or RSOC
// at least kFullRsoc in its first record.
bool StartsFromFull(const CLogRecordsSnapshot& records, const std::vector<LogPhase>& phases, size_t j) {
    // A charge just before, or one rest after a charge, counts as full whatever RSOC says. Only
    // otherwise is RSOC read, and a Standby record never counts.
    if (j >= 1 && phases[j - 1].kind == PhaseKind::Charge) {
        return true;
    }
    if (j >= 2 && phases[j - 1].kind == PhaseKind::Rest && phases[j - 2].kind == PhaseKind::Charge) {
        return true;
    }
    const LOGDATA& r = records[phases[j].first];
    return !IsStandby(r) && r.Rsoc >= kFullRsoc;
}

QString MvText(int32_t mv) {
    return QStringLiteral("%1 mV").arg(mv);
}

class CRunAnalyser {
public:
    // m_restUv is the threshold as a sense voltage, in the unit AcurrentUv returns: 10 mA across
    // 10 mΩ is 100 µV. The records and options are held by reference and must outlive the
    // analyser.
    CRunAnalyser(const CLogRecordsSnapshot& records, const AccuracyOptions& o, double restThresholdMa)
        : m_records(records), m_o(o), m_restUv(restThresholdMa * o.senseResistorMohm) {}

    // The run of a stretch of records first..last that started from full.
    AccuracyRun Analyse(size_t first, size_t stretchLast) const {
        AccuracyRun run;
        run.first = first;
        run.last = stretchLast;
        // The run ends at the first record at or below terminateMv. When no record gets there, it
        // keeps the whole stretch and stays incomplete.
        for (size_t k = first; k <= stretchLast; ++k) {
            if (m_records[k].Volt <= m_o.terminateMv) {
                run.last = k;
                run.complete = true;
                break;
            }
        }
        const LOGDATA& start = m_records[run.first];
        run.startRsoc = IsStandby(start) ? 0 : static_cast<uint16_t>(std::min<uint32_t>(start.Rsoc, 65535));
        run.endMv = m_records[run.last].Volt;
        FillCurves(run);
        if (!run.complete) {
            run.reason = QStringLiteral("did not reach %1 (it ends at %2)")
                             .arg(MvText(m_o.terminateMv), MvText(run.endMv));
            return run;
        }
        if (run.last == run.first) {
            run.reason = QStringLiteral("reached %1 at its first record").arg(MvText(m_o.terminateMv));
            return run;
        }
        // !(x > 0) also refuses a NaN charge. ComputeErrors divides by this value.
        if (!(run.chargeMah > 0)) {
            run.reason =
                QStringLiteral("delivered no charge before reaching %1").arg(MvText(m_o.terminateMv));
            return run;
        }
        run.analysed = true;
        ComputeErrors(run);
        // Searches up to the end of the stretch, past run.last, so RSOC reading 0 after the
        // terminate voltage is found too.
        FindEmpty(run, stretchLast);
        return run;
    }

private:
    // Both currents must be discharges of at least the threshold and differ by at most
    // kSteadyLoadShare of the larger. For example, -1000 and -950 µV differ by 50 ≤ 100 and count
    // as steady.
    bool IsSteadyDischarge(int16_t a, int16_t b) const {
        const double da = a, db = b;
        if (!IsDischarge(da, m_o.dischargeNegative) || !IsDischarge(db, m_o.dischargeNegative) ||
            std::abs(da) < m_restUv || std::abs(db) < m_restUv) {
            return false;
        }
        return std::abs(da - db) <= kSteadyLoadShare * std::max(std::abs(da), std::abs(db));
    }

    // Time, passed charge, RSOC and ITE of every record; Q, the mean current.
    void FillCurves(AccuracyRun& run) const {
        // m_currentUv is scratch space rewritten for each run and read by ComputeErrors.
        const size_t n = run.last - run.first + 1;
        AccuracyCurves& c = run.curves;
        c.timeS.resize(n);
        c.passedMah.resize(n);
        c.rsoc.resize(n);
        c.ite.resize(n);
        m_currentUv.resize(n);
        CRecordClock clock;
        // |Acurrent| x time, exact in 64 bits; divided by the sense resistor for each record's value.
        int64_t absUvS = 0;
        int64_t previousS = 0;
        int64_t previousUv = 0;
        bool iteInRange = true, iteNonZero = false;
        // µV·s over mΩ gives mA·s, and that over 3600 gives mAh: 36000 µV·s at 10 mΩ is 3600 mA·s,
        // or 1 mAh.
        const double toMah = 1.0 / m_o.senseResistorMohm / 3600.0;
        for (size_t i = 0; i < n; ++i) {
            const LOGDATA& r = m_records[run.first + i];
            const int64_t t = clock.Seconds(r);
            // Left rectangles: each interval uses the previous record's current, so record 0 has
            // passed 0 and the last record's current is never counted.
            if (i > 0) {
                absUvS += std::abs(previousUv) * (t - previousS);
            }
            c.timeS[i] = t;
            c.passedMah[i] = static_cast<double>(absUvS) * toMah;
            if (IsStandby(r)) {
                ++run.standbyRecords;
                c.rsoc[i] = kNaN;
            } else {
                c.rsoc[i] = r.Rsoc;
            }
            const double ite = IteOf(r, m_o.extended);
            // ITE is kept only when every record lies in 0..1000 and at least one is not 0.
            // Otherwise the whole curve becomes NaN below.
            iteInRange = iteInRange && ite >= 0 && ite <= 1000;
            iteNonZero = iteNonZero || ite != 0;
            c.ite[i] = ite / 10.0;
            previousS = t;
            previousUv = AcurrentUv(r, m_o.extended);
            m_currentUv[i] = static_cast<int16_t>(previousUv);
        }
        run.startS = c.timeS.front();
        run.endS = c.timeS.back();
        run.chargeMah = c.passedMah.back();
        run.hasIte = iteInRange && iteNonZero;
        if (!run.hasIte) {
            std::fill(c.ite.begin(), c.ite.end(), kNaN);
        }
        const int64_t integratedS = run.endS - run.startS; // no gap lies inside a run
        if (integratedS > 0) {
            // mAh·3600/s gives mA: 2000 mAh over 7200 s is 1000 mA. A run of zero duration leaves
            // it unset.
            run.meanCurrentMa = run.chargeMah * 3600.0 / static_cast<double>(integratedS);
        }
    }

    // The reference falls from 100 to exactly 0, because the last passed charge is q itself. With
    // q = 2000 and 500 mAh passed, the reference is 75, so an RSOC of 78 is an error of +3 points.
    void ComputeErrors(AccuracyRun& run) const {
        AccuracyCurves& c = run.curves;
        const size_t n = c.timeS.size();
        c.referenceSoc.resize(n);
        c.rsocError.resize(n);
        c.iteError.resize(n);
        const double q = run.chargeMah;
        double sumSq = 0, iteSumSq = 0;
        size_t count = 0;
        for (size_t i = 0; i < n; ++i) {
            const double ref = 100.0 * (1.0 - c.passedMah[i] / q);
            c.referenceSoc[i] = ref;
            c.rsocError[i] = c.rsoc[i] - ref; // NaN stays NaN
            c.iteError[i] = c.ite[i] - ref;
            if (!std::isnan(c.rsocError[i])) {
                Peak(run.maxError, c.rsocError[i], run.first + i, c.timeS[i], ref);
                sumSq += c.rsocError[i] * c.rsocError[i];
                ++count;
            }
            if (run.hasIte) {
                Peak(run.iteMaxError, c.iteError[i], run.first + i, c.timeS[i], ref);
                iteSumSq += c.iteError[i] * c.iteError[i];
            }
        }
        // The RSOC RMS averages over non-Standby records only. The ITE RMS averages over all n,
        // since hasIte makes every ITE finite.
        if (count > 0) {
            run.rmsError = std::sqrt(sumSq / static_cast<double>(count));
        }
        if (run.hasIte) {
            run.iteRmsError = std::sqrt(iteSumSq / static_cast<double>(n));
        }
        // For each level, finds the first record with a reference at or below it; one always
        // exists because the last reference is 0. RSOC error is read there, or at the next
        // non-Standby record.
        for (size_t a = 0; a < kErrorAtSoc.size(); ++a) {
            ErrorAtSoc& at = run.errorAt[a];
            at.soc = kErrorAtSoc[a];
            size_t i = 0;
            while (i < n && !(c.referenceSoc[i] <= at.soc)) {
                ++i;
            }
            if (i < n && run.hasIte) {
                at.iteError = c.iteError[i];
            }
            while (i < n && std::isnan(c.rsocError[i])) {
                ++i;
            }
            if (i < n) {
                at.rsocError = c.rsocError[i];
            }
        }
        // Counts error steps above kJumpPoints between neighbouring non-Standby records under a
        // steady load, leaving out steps at a change of load. Errors of 2.0 then 3.5 step by 1.5
        // and count. Only kMaxListedJumps are listed, but jumpCount counts all of them.
        for (size_t i = 1; i < n; ++i) {
            if (std::isnan(c.rsocError[i]) || std::isnan(c.rsocError[i - 1]) ||
                !IsSteadyDischarge(m_currentUv[i - 1], m_currentUv[i])) {
                continue;
            }
            const double step = c.rsocError[i] - c.rsocError[i - 1];
            if (std::abs(step) > kJumpPoints) {
                if (run.jumps.size() < kMaxListedJumps) {
                    run.jumps.push_back(
                        {run.first + i, c.timeS[i], c.rsoc[i - 1], c.rsoc[i], step, c.referenceSoc[i]});
                }
                ++run.jumpCount;
            }
        }
    }

    static void Peak(std::optional<ErrorPeak>& peak, double error, size_t record, int64_t t, double ref) {
        if (!peak || std::abs(error) > std::abs(peak->error)) {
            peak = ErrorPeak{error, record, t, ref};
        }
    }

    // Where RSOC first read 0: inside the run (early), or later in the same discharge (late).
    void FindEmpty(AccuracyRun& run, size_t stretchLast) const {
        // emptyEarlyMin is the run's end minus that time, in minutes. RSOC at 0 at 09:52 with the
        // run ending at 10:00 gives 8; a 0 reading after the end gives a negative value.
        for (size_t k = run.first; k <= stretchLast; ++k) {
            const LOGDATA& r = m_records[k];
            if (!IsStandby(r) && r.Rsoc == 0) {
                run.rsocEmptyRecord = k;
                run.rsocEmptyTimeS = RecordTimeS(r);
                run.emptyEarlyMin = static_cast<double>(run.endS - *run.rsocEmptyTimeS) / 60.0;
                return;
            }
        }
    }

    const CLogRecordsSnapshot& m_records;
    const AccuracyOptions& m_o;
    double m_restUv;
    mutable std::vector<int16_t> m_currentUv; // of the run being analysed
};

struct RunSearch {
    std::vector<LogPhase> phases;
    std::vector<AccuracyRun> runs;
    size_t notFromFull = 0;
    bool cancelled = false;
};

RunSearch FindRuns(const CLogRecordsSnapshot& records, const AccuracyOptions& o, double periodS, double thresholdMa,
                   const WorkProgress& progress, double from, double to) {
    RunSearch s;
    const PhaseOptions po{o.extended, o.senseResistorMohm, o.dischargeNegative, periodS, thresholdMa};
    const double split = from + (to - from) * 0.7;
    s.phases = SplitPhases(records, po, progress, from, split, &s.cancelled);
    if (s.cancelled) {
        return s;
    }
    const CRunAnalyser analyser(records, o, thresholdMa);
    const std::vector<Stretch> stretches = DischargeStretches(s.phases);
    for (size_t i = 0; i < stretches.size(); ++i) {
        if (progress && !progress(split + (to - split) * static_cast<double>(i) /
                                              static_cast<double>(stretches.size()))) {
            s.cancelled = true;
            return s;
        }
        const Stretch& st = stretches[i];
        if (!StartsFromFull(records, s.phases, st.firstPhase)) {
            ++s.notFromFull;
            continue;
        }
        s.runs.push_back(analyser.Analyse(s.phases[st.firstPhase].first, s.phases[st.lastPhase].last));
    }
    return s;
}

} // namespace

AccuracyOptions AccuracyOptionsFrom(const CAnalysisSetting& setting, bool extended) {
    AccuracyOptions o;
    o.extended = extended;
    o.senseResistorMohm = setting.SenseResistor;
    o.dischargeNegative = setting.DischargeNegative != 0;
    o.terminateMv = setting.TerminateVoltage;
    return o;
}

size_t AccuracyReport::AnalysedRuns() const {
    return static_cast<size_t>(
        std::count_if(runs.begin(), runs.end(), [](const AccuracyRun& r) { return r.analysed; }));
}

size_t AccuracyReport::DischargePhases() const {
    return static_cast<size_t>(std::count_if(
        phases.begin(), phases.end(), [](const LogPhase& p) { return p.kind == PhaseKind::Discharge; }));
}

AccuracyReport AnalyseAccuracy(const CLogRecordsSnapshot& records, const AccuracyOptions& o,
                               const WorkProgress& progress) {
    AccuracyReport rep;
    rep.records = records.size();
    rep.currentValid = IsValidSenseResistor(o.senseResistorMohm);
    if (!rep.currentValid || records.empty()) {
        return rep;
    }
    for (size_t i = 0; i < records.size();) {
        size_t run = 0;
        // Run yields `run` contiguous records from i; the inner loop advances i itself.
        const LOGDATA* r = records.Run(i, &run);
        for (const LOGDATA* const end = r + run; r < end; ++r, ++i) {
            rep.standbyRecords += IsStandby(*r) ? 1 : 0;
            rep.anyCurrent = rep.anyCurrent || AcurrentUv(*r, o.extended) != 0;
        }
    }
    rep.periodS =
        o.periodS && *o.periodS > 0 ? *o.periodS : EstimatePeriodS(records, WholeLog(records.size()));
    rep.restThresholdMa = o.restThresholdMa ? *o.restThresholdMa : kUnknownRestThresholdMa;

    const bool findThreshold = !o.restThresholdMa;
    RunSearch s =
        FindRuns(records, o, rep.periodS, rep.restThresholdMa, progress, 0, findThreshold ? 0.5 : 1);
    auto capacity = [](const RunSearch& search) {
        std::optional<double> q;
        for (const AccuracyRun& r : search.runs) {
            if (r.analysed && (!q || r.chargeMah > *q)) {
                q = r.chargeMah;
            }
        }
        return q;
    };
    rep.capacityMah = capacity(s);
    if (!s.cancelled && findThreshold && rep.capacityMah) {
        // Rests told apart at C/50 of the capacity found; a run's own charge hardly changes with it. A
        // discharge slower than that (a low-rate capacity test) must stay a discharge: the threshold
        // is kept below half the mean current of every run found.
        double threshold = *rep.capacityMah / kRestThresholdHours;
        // For example, 3000 mAh gives 60 mA, and a run with a mean of 80 mA lowers that to 40 mA.
        for (const AccuracyRun& r : s.runs) {
            if (r.analysed && r.meanCurrentMa) {
                threshold = std::min(threshold, *r.meanCurrentMa / 2);
            }
        }
        // The second pass's phases and runs always replace the first's, but its capacity replaces
        // the first only if it analysed a run.
        if (threshold != rep.restThresholdMa) {
            rep.restThresholdMa = threshold;
            s = FindRuns(records, o, rep.periodS, threshold, progress, 0.5, 1);
            if (const auto q = capacity(s)) {
                rep.capacityMah = q;
            }
        }
    }
    if (s.cancelled) {
        AccuracyReport cancelled;
        cancelled.records = rep.records;
        cancelled.currentValid = true;
        cancelled.cancelled = true;
        return cancelled;
    }
    rep.phases = std::move(s.phases);
    rep.runs = std::move(s.runs);
    rep.dischargesNotFromFull = s.notFromFull;
    rep.gapCount = static_cast<size_t>(std::count_if(
        rep.phases.begin(), rep.phases.end(), [](const LogPhase& p) { return p.kind == PhaseKind::Gap; }));
    return rep;
}

// Checks causes from the most basic outward and names the first one that stopped every run. The
// last check gives the reason of the first run that was complete but not analysed.
QString NoAnalysedRunText(const AccuracyReport& rep, const AccuracyOptions& o) {
    if (rep.AnalysedRuns() > 0) {
        return {};
    }
    if (rep.cancelled) {
        return QStringLiteral("the analysis was cancelled");
    }
    if (rep.records == 0) {
        return QStringLiteral("the log holds no records");
    }
    if (!rep.currentValid) {
        return InvalidSenseResistorText(o.senseResistorMohm);
    }
    if (rep.records == 1) {
        return QStringLiteral("the log holds a single record; a discharge needs two or more");
    }
    if (!rep.anyCurrent) {
        return QStringLiteral("the log holds no current: Acurrent is 0 in every record");
    }
    if (rep.DischargePhases() == 0) {
        return QStringLiteral("the log holds no discharge of %1 mA or more (only charge and rest)")
            .arg(rep.restThresholdMa, 0, 'g', 6);
    }
    if (rep.runs.empty()) {
        return QStringLiteral("no discharge starts from full (RSOC %1 % or more, or right after a charge)")
            .arg(kFullRsoc, 0, 'g', 6);
    }
    const AccuracyRun& last = rep.runs.back();
    bool anyComplete = false;
    for (const AccuracyRun& r : rep.runs) {
        anyComplete = anyComplete || r.complete;
    }
    if (!anyComplete) {
        return QStringLiteral("no discharge reaches %1; the last one ends at %2")
            .arg(MvText(o.terminateMv), MvText(last.endMv));
    }
    for (const AccuracyRun& r : rep.runs) {
        if (r.complete) {
            return QStringLiteral("the discharge from %1 %2").arg(LogTimeText(r.startS), r.reason);
        }
    }
    return {};
}

bool IsDischargeRecord(const LOGDATA& record, const AccuracyOptions& o) {
    if (!IsValidSenseResistor(o.senseResistorMohm)) {
        return false;
    }
    const double uv = AcurrentUv(record, o.extended);
    // The default rest threshold as a sense voltage: 10 mA across 10 mΩ is 100 µV.
    return IsDischarge(uv, o.dischargeNegative) && std::abs(uv) >= kUnknownRestThresholdMa * o.senseResistorMohm;
}
