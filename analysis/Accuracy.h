#pragma once
// How right the gauge's state of charge was: the log's discharge runs from full down to the terminate
// voltage, the charge each delivered, a reference state of charge from it, and the gauge's error
// against that reference, record by record and summed up per run.
//
// For a run of records s..e with time stamps t and currents I (analysis/Current.h):
//     dQ_s = 0,  dQ_k = sum_{i=s..k-1} |I_i| (t_i+1 - t_i) / 3600     [mAh, left rectangles]
//     Q = dQ_e                                                          [the run's capacity]
//     reference_k = 100 (1 - dQ_k / Q)                                  [%]
//     error_k = RSOC_k - reference_k, and ITE_k / 10 - reference_k      [percentage points]
// A run that never reached the terminate voltage is reported as incomplete: its charge and times,
// but no reference and no errors. Definitions and rules: docs/ANALYSIS.md.

#include "analysis/LogPhases.h"
#include "log/LogRecords.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class CAnalysisSetting;

struct AccuracyOptions {
    bool extended = false;         // the current from log item 18, ITE from log item 1
    double senseResistorMohm = 10; // a value IsValidSenseResistor refuses gives no analysis
    bool dischargeNegative = true;
    int32_t terminateMv = 3000;    // a run ends at the first record at or below it
    std::optional<double> periodS; // none: the most frequent step between time stamps
    // none: C/50 of the capacity found (at most half the mean current of any run found), else
    // kUnknownRestThresholdMa
    std::optional<double> restThresholdMa;
};

// The options of the settings for a log of the given mode.
AccuracyOptions AccuracyOptionsFrom(const CAnalysisSetting& setting, bool extended);

inline constexpr double kUnknownRestThresholdMa = 10;
inline constexpr double kRestThresholdHours = 50; // C/50: the capacity in mAh over 50 h, in mA
inline constexpr int64_t kMaxRestInRunS = 300;    // a rest this long or shorter does not end a run
inline constexpr double kFullRsoc = 95;
inline constexpr double kJumpPoints = 1;         // an error step larger than this is a jump
inline constexpr double kSteadyLoadShare = 0.10; // neighbours whose currents differ by at most this
inline constexpr std::array<double, 4> kErrorAtSoc = {50, 20, 10, 5};
inline constexpr size_t kMaxListedJumps = 100;

// One record of a run each; the values of a Standby record's RSOC and errors, and of ITE when the run
// has none, are NaN.
struct AccuracyCurves {
    std::vector<int64_t> timeS;
    std::vector<double> passedMah;
    std::vector<double> rsoc;
    std::vector<double> ite;          // percent (ITE / 10)
    std::vector<double> referenceSoc; // only for an analysed run
    std::vector<double> rsocError;    // only for an analysed run
    std::vector<double> iteError;     // only for an analysed run
};

struct RsocJump {
    size_t record = 0; // the record after the step
    int64_t timeS = 0;
    double from = 0; // RSOC before and after
    double to = 0;
    double errorStep = 0;    // how far the error moved in the step
    double referenceSoc = 0; // reference at the record after the step
};

// The error where the reference first reached `soc` or went below it.
struct ErrorAtSoc {
    double soc = 0;
    std::optional<double> rsocError;
    std::optional<double> iteError;
};

// Largest |error| of a curve and where it was.
struct ErrorPeak {
    double error = 0; // signed
    size_t record = 0;
    int64_t timeS = 0;
    double referenceSoc = 0;
};

struct AccuracyRun {
    size_t first = 0; // its records first..last
    size_t last = 0;
    int64_t startS = 0;
    int64_t endS = 0;
    bool complete = false; // reached the terminate voltage
    bool analysed = false; // complete, with charge delivered: the figures below exist
    QString reason;        // why it was not analysed
    uint16_t startRsoc = 0;
    uint16_t endMv = 0; // voltage of its last record
    size_t standbyRecords = 0;
    double chargeMah = 0;                // Q: what it delivered from its start to its last record
    std::optional<double> meanCurrentMa; // discharge current, positive; none without time integrated
    bool hasIte = false;                 // every ITE of the run in 0..1000 and not all 0

    std::optional<ErrorPeak> maxError; // by |error|; none when every RSOC was Standby
    std::optional<double> rmsError;
    std::optional<ErrorPeak> iteMaxError;
    std::optional<double> iteRmsError;
    std::array<ErrorAtSoc, kErrorAtSoc.size()> errorAt{};
    // Minutes RSOC first read 0 before the terminate voltage was reached (negative: after it, later in
    // the same discharge); none when it never read 0 in the discharge.
    std::optional<double> emptyEarlyMin;
    std::optional<size_t> rsocEmptyRecord;
    std::optional<int64_t> rsocEmptyTimeS;
    size_t jumpCount = 0;
    std::vector<RsocJump> jumps; // the first kMaxListedJumps

    AccuracyCurves curves;

    int64_t DurationS() const { return endS - startS; }
};

struct AccuracyReport {
    size_t records = 0;
    bool currentValid = false; // the sense resistor was usable; nothing else is computed without it
    bool cancelled = false;
    double periodS = 0;
    double restThresholdMa = 0;
    std::optional<double> capacityMah; // Q of the largest analysed run, where the threshold came from
    size_t standbyRecords = 0;
    size_t gapCount = 0;
    bool anyCurrent = false;          // some record's Acurrent is not 0
    size_t dischargesNotFromFull = 0; // discharges that are no run: they did not start from full
    std::vector<LogPhase> phases;
    std::vector<AccuracyRun> runs;

    size_t AnalysedRuns() const;
    size_t DischargePhases() const;
};

// The whole analysis of the log. `progress` (optional) is called now and then from the calling thread
// with the share done; returning false cancels it (the report then says cancelled and holds nothing).
// A snapshot can be analysed on a thread of its own while the window goes on with the log.
AccuracyReport AnalyseAccuracy(const CLogRecordsSnapshot& records, const AccuracyOptions& options,
                               const WorkProgress& progress = {});
inline AccuracyReport AnalyseAccuracy(const CLogRecords& records, const AccuracyOptions& options,
                                      const WorkProgress& progress = {}) {
    return AnalyseAccuracy(records.Snapshot(), options, progress);
}

// Why a report holds no analysed run, for a message ("no discharge reaches 3000 mV; the last one ends
// at 3412 mV"); empty when it holds one.
QString NoAnalysedRunText(const AccuracyReport& report, const AccuracyOptions& options);

// True for a record whose current is a discharge of at least the rest threshold for an unknown
// capacity: what makes the window offer the report.
bool IsDischargeRecord(const LOGDATA& record, const AccuracyOptions& options);
