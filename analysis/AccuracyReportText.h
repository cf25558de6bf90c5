#pragma once
// The accuracy report as people and programs read it: the figures of each run as labelled lines (the
// window's dialog, its PDF and `voltaris-cli accuracy` show the same), the whole report as plain
// text, and the JSON object of `voltaris-cli accuracy --json`.

#include "analysis/Accuracy.h"
#include "analysis/StatsReport.h"

#include <QJsonObject>
#include <QString>

#include <vector>

// Labelled lines as the statistics have them: "Start", "Charge delivered", "Max |error| RSOC", ...
using AccuracyLine = StatsSummaryLine;

// "Run 2, 2024/05/06 08:10:00: complete" / "... incomplete (did not reach 3000 mV ...)".
QString AccuracyRunTitle(const AccuracyRun& run, size_t index);

// The figures of one run; an incomplete run has its times, charge and the reason only.
std::vector<AccuracyLine> AccuracyRunLines(const AccuracyRun& run, const AccuracyOptions& options);

// What the analysis worked with: sense resistor, discharge sign, terminate voltage, period, rest
// threshold, records, Standby records, gaps.
std::vector<AccuracyLine> AccuracySettingLines(const AccuracyReport& report, const AccuracyOptions& options);

// The settings, then each run's title and lines; each line ends in "\n".
QString AccuracyText(const AccuracyReport& report, const AccuracyOptions& options);

// {"records", "period_s", "sense_resistor_mOhm", "discharge_negative", "terminate_mV",
//  "rest_threshold_mA", "capacity_mAh", "standby_records", "gaps",
//  "runs": [{"start", "end", "duration_s", "records", "complete", "analysed", "reason", "end_mV",
//            "charge_mAh", "mean_current_mA", "max_abs_error", "max_error", "max_error_time",
//            "max_error_at_soc", "rms_error", "error_at": {"50", "20", "10", "5"}, "ite": {...} | null,
//            "empty_early_min", "jump_count", "jumps": [{"time", "from", "to", "error_step", "soc"}],
//            "standby_records", "first_record", "last_record"}],
//  "phases": [{"kind", "start", "end", "duration_s", "records", "charge_mAh", "mean_current_mA",
//              "first_record", "last_record"}]}
// A figure that does not exist (an incomplete run's errors, no time integrated) is null.
QJsonObject AccuracyJson(const AccuracyReport& report, const AccuracyOptions& options);
