#pragma once
// The statistics of a range as people and programs read them: summary lines and a table of texts
// (the window's statistics dialog and `voltaris-cli stats` show the same), the plain text of both,
// and the JSON object of `voltaris-cli stats --json`.

#include "analysis/RangeStats.h"

#include <QJsonObject>
#include <QString>

#include <vector>

class CGraphInfo;

struct StatsSummaryLine {
    QString label; // "From", "To", "Duration", "Records", "Gaps", "Passed charge", ...
    QString text;
    bool operator==(const StatsSummaryLine&) const = default;
};

// One quantity with its figures as texts; a quantity without values has empty texts.
struct StatsTableRow {
    QString name; // "RSOC", "Temp", "Volt", "Current", or a graph item's name
    QString unit;
    QString first, last, diff, min, max, mean;
    bool operator==(const StatsTableRow&) const = default;
};

// Column titles of the table: "Quantity", "Unit", "First (A)", "Last (B)", "Difference", "Minimum",
// "Maximum", "Mean".
const std::vector<QString>& StatsTableColumns();

std::vector<StatsSummaryLine> StatsSummary(const RangeStats& stats, const StatsOptions& options);

// RSOC, Temp, Volt, Current (when the sense resistor is usable), then one row per curve item of the
// options that is not RSOC, Temp or Volt again, named and formatted as the graph shows that item
// (`info` gives the extended-mode names and item modes; without it the curves are left out).
std::vector<StatsTableRow> StatsTable(const RangeStats& stats, const StatsOptions& options, const CGraphInfo* info);

// Lines of "label: text" with the texts aligned, each ending in "\n".
QString SummaryLinesText(const std::vector<StatsSummaryLine>& lines);

// The summary lines, a blank line and the table with aligned columns, each line ending in "\n".
QString StatsText(const RangeStats& stats, const StatsOptions& options, const CGraphInfo* info);

// The JSON object: records, standby_records, first_time, last_time, duration_s, period_s, gaps,
// gap_s, gap_list, integrated_s, sense_resistor_mOhm, discharge_negative, charge_mAh, discharged_mAh,
// charged_mAh, mean_current_mA, energy_mWh, and rsoc, temp, volt, current_mA as objects of count,
// first, last, min, max, mean. A figure that does not exist (an empty range, no time integrated, an
// unusable sense resistor) is null.
QJsonObject StatsJson(const RangeStats& stats, const StatsOptions& options);
