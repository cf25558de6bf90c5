// The gauge accuracy report over any log file: loaded as "Load LogFile" loads it, then analysed with
// usual and unusual settings (a tiny, an unusable and a negative sense resistor, either discharge
// sign, a terminate voltage from the input). Whatever the file holds, the report keeps its own rules:
// phases cover the records in order, runs lie inside the log, only a complete run with charge is
// analysed, its reference falls from 100 to 0, and the texts and JSON are made.

#include "analysis/Accuracy.h"
#include "analysis/AccuracyReportText.h"
#include "fuzz/FuzzSupport.h"
#include "log/LogFileLoader.h"

#include <cmath>

namespace {

void CheckReport(const AccuracyReport& r, const CLogRecords& records, const AccuracyOptions& o) {
    FUZZ_CHECK(r.records == records.size());
    size_t next = 0; // the first record the next phase must start with
    for (const LogPhase& p : r.phases) {
        if (p.kind == PhaseKind::Gap) {
            FUZZ_CHECK(p.first + 1 == p.last && p.last == next);
            continue;
        }
        FUZZ_CHECK(p.first == next && p.first <= p.last && p.last < records.size());
        FUZZ_CHECK(p.absChargeUvS >= 0 && p.integratedS >= 0);
        next = p.last + 1;
    }
    FUZZ_CHECK(!r.currentValid || r.cancelled || next == records.size());
    for (const AccuracyRun& run : r.runs) {
        FUZZ_CHECK(run.first <= run.last && run.last < records.size());
        FUZZ_CHECK(!run.analysed || (run.complete && run.chargeMah > 0 && run.last > run.first));
        FUZZ_CHECK(run.analysed || !run.reason.isEmpty());
        const size_t n = run.last - run.first + 1;
        FUZZ_CHECK(run.curves.timeS.size() == n && run.curves.passedMah.size() == n);
        FUZZ_CHECK(std::isfinite(run.chargeMah) && run.chargeMah >= 0);
        if (!run.analysed) {
            FUZZ_CHECK(run.curves.referenceSoc.empty() && !run.maxError);
            continue;
        }
        const std::vector<double>& ref = run.curves.referenceSoc;
        FUZZ_CHECK(ref.size() == n && ref.front() == 100 && std::abs(ref.back()) < 1e-9);
        for (size_t i = 1; i < n; ++i) {
            FUZZ_CHECK(ref[i] <= ref[i - 1] && ref[i] >= -1e-9);
        }
        if (run.maxError) {
            FUZZ_CHECK(std::isfinite(run.maxError->error) && run.maxError->record >= run.first &&
                       run.maxError->record <= run.last);
        }
        FUZZ_CHECK(!run.rmsError || (std::isfinite(*run.rmsError) && *run.rmsError >= 0));
        FUZZ_CHECK(run.jumps.size() <= run.jumpCount && run.jumps.size() <= kMaxListedJumps);
    }
    FUZZ_CHECK(r.AnalysedRuns() > 0 || !NoAnalysedRunText(r, o).isEmpty());
    FUZZ_CHECK(!AccuracyText(r, o).isEmpty());
    FUZZ_CHECK(AccuracyJson(r, o).contains(QStringLiteral("runs")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzz::WriteScratch("log.txt", data, size);
    // The terminate voltage from the last two bytes: any value, usual or not.
    const int32_t terminateMv = size >= 2 ? (data[size - 2] | data[size - 1] << 8) : 3000;
    for (const bool extended : {false, true}) {
        CLogRecords records;
        CLogFileLoader loader;
        FUZZ_CHECK(loader.Open(path).ok);
        FUZZ_CHECK(!loader.Load(records, 0, extended).readError);
        const struct {
            double senseResistorMohm;
            bool dischargeNegative;
            int32_t terminateMv;
        } settings[] = {{10, true, 3000}, {0.001, false, terminateMv}, {0, true, 3000}, {-5, true, 3000}};
        for (const auto& s : settings) {
            AccuracyOptions o;
            o.extended = extended;
            o.senseResistorMohm = s.senseResistorMohm;
            o.dischargeNegative = s.dischargeNegative;
            o.terminateMv = s.terminateMv;
            CheckReport(AnalyseAccuracy(records, o), records, o);
        }
    }
    return 0;
}
