/*
 * Turns the RangeStats of a range into readable output: summary lines with a label and a text, a
 * table with one row per quantity, a plain-text report combining both, and a JSON object.
 * StatsText calls StatsSummary and StatsTable and lines up their columns. Every function only
 * reads the RangeStats and StatsOptions it is given. For an empty range the output is reduced to
 * the record count, and when the sense resistor is invalid the current figures are left out.
 */
#include "analysis/StatsReport.h"

#include "analysis/AnalysisSetting.h"
#include "analysis/RecordTime.h"
#include "common/TextFormat.h"
#include "graph/GraphInfo.h"

#include <QJsonArray>

#include <algorithm>

namespace {

const QString kDegreesC = QStringLiteral("\u00B0C");

QString Fixed(double value, int decimals) {
    return QFormat("%.*f", decimals, value);
}

// The texts of a series whose values are shown with `decimals` places (the mean with at least two).
StatsTableRow SeriesRow(const QString& name, const QString& unit, const SeriesStats& s, int decimals) {
    // An empty series (count 0) keeps its six value cells as empty strings, so the table shows
    // blanks rather than zeros.
    StatsTableRow row{name, unit, {}, {}, {}, {}, {}, {}};
    if (s.count > 0) {
        row.first = Fixed(s.first, decimals);
        row.last = Fixed(s.last, decimals);
        row.diff = Fixed(s.Diff(), decimals);
        row.min = Fixed(s.min, decimals);
        row.max = Fixed(s.max, decimals);
        // The mean gets one more decimal than the other values, and at least two: 0 decimals gives
        // 2, 1 gives 2, 2 gives 3.
        row.mean = Fixed(s.mean, std::max(decimals + 1, 2));
    }
    return row;
}

// A graph item's row: extended log items by their mode (Temp from 0.1 K to degrees C, Hex16 values
// in hexadecimal), the normal items with the decimals of their readouts.
StatsTableRow CurveRow(const CGraphInfo& info, int item, bool extended, const SeriesStats& s) {
    const QString name = GraphItemName(info, item, extended);
    const QString unit = GraphItemUnit(info, item, extended);
    const bool logItem = extended && item >= kExtFirstLogItem && item < kExtNoneItem;
    if (logItem && info.LogItemModeOf(item) == kModeTemp) {
        // Raw values count in 0.1 K from the freezing point: a raw 2982 becomes (2982 - 2732) / 10
        // = 25.0 degrees C.
        auto toC = [](double raw) { return (raw - 2732) / 10; };
        SeriesStats c = s;
        c.first = toC(s.first);
        c.last = toC(s.last);
        c.min = toC(s.min);
        c.max = toC(s.max);
        c.mean = toC(s.mean);
        return SeriesRow(name, unit, c, 1);
    }
    // Only the Temp item of the current mode gets one decimal; every other graph item is shown as
    // whole numbers.
    StatsTableRow row = SeriesRow(name, unit, s, item == (extended ? kExtItemTemp : kNormalItemTemp) ? 1 : 0);
    if (logItem && info.LogItemModeOf(item) == kModeHex16 && s.count > 0) {
        // Only first, last, min and max are written in hex; difference and mean stay decimal. The
        // value is truncated to int64_t and masked to its low 16 bits, so -1 is shown as 0xFFFF.
        auto hex = [](double v) { return QFormat("0x%04X", static_cast<unsigned>(static_cast<int64_t>(v)) & 0xFFFFu); };
        row.first = hex(s.first);
        row.last = hex(s.last);
        row.min = hex(s.min);
        row.max = hex(s.max);
    }
    return row;
}

QString MahText(double mah) {
    return Fixed(mah, 2) + QStringLiteral(" mAh");
}

QJsonValue Number(double v) {
    return QJsonValue(v);
}

QJsonValue SeriesJson(const SeriesStats& s) {
    QJsonObject o;
    o[QStringLiteral("count")] = static_cast<qint64>(s.count);
    const bool any = s.count > 0;
    o[QStringLiteral("first")] = any ? Number(s.first) : QJsonValue();
    o[QStringLiteral("last")] = any ? Number(s.last) : QJsonValue();
    o[QStringLiteral("min")] = any ? Number(s.min) : QJsonValue();
    o[QStringLiteral("max")] = any ? Number(s.max) : QJsonValue();
    o[QStringLiteral("mean")] = any ? Number(s.mean) : QJsonValue();
    return o;
}

} // namespace

const std::vector<QString>& StatsTableColumns() {
    static const std::vector<QString> columns = {
        QStringLiteral("Quantity"), QStringLiteral("Unit"),    QStringLiteral("First (A)"), QStringLiteral("Last (B)"),
        QStringLiteral("Difference"), QStringLiteral("Minimum"), QStringLiteral("Maximum"), QStringLiteral("Mean"),
    };
    return columns;
}

std::vector<StatsSummaryLine> StatsSummary(const RangeStats& s, const StatsOptions& o) {
    std::vector<StatsSummaryLine> lines;
    auto add = [&lines](const char* label, const QString& text) {
        lines.push_back({QString::fromUtf8(label), text});
    };
    // With no records there are no times or values to show, so the summary is this single line.
    if (s.records == 0) {
        add("Records", QStringLiteral("0 (no records in the range)"));
        return lines;
    }
    // Record numbers are shown 1-based, as range.first + 1 and Last() + 1.
    add("From", QStringLiteral("%1 (record %2)").arg(LogTimeText(s.firstTimeS)).arg(s.range.first + 1));
    add("To", QStringLiteral("%1 (record %2)").arg(LogTimeText(s.lastTimeS)).arg(s.range.Last() + 1));
    add("Duration", DurationText(s.durationS));
    add("Records", s.standbyRecords > 0
                       ? QStringLiteral("%1 (%2 Standby, left out of RSOC)").arg(s.records).arg(s.standbyRecords)
                       : QString::number(s.records));
    add("Period", s.periodS > 0 ? QFormat("%g s", s.periodS) : QStringLiteral("-"));
    if (s.gapCount == 0) {
        add("Gaps", QStringLiteral("none"));
    } else {
        // front() is used whenever gapCount is above zero, since ComputeRangeStats lists every gap
        // up to kMaxListedGaps. The second arg() call takes three values at once and fills %2, %3
        // and %4 in one pass, so a '%' inside those texts is never substituted again.
        const TimeGap& g = s.gaps.front();
        add("Gaps", QStringLiteral("%1, %2 not integrated (the first after %3, %4)")
                        .arg(s.gapCount)
                        .arg(DurationText(s.gapS), LogTimeText(g.fromS), DurationText(g.LengthS())));
    }
    // Without a usable sense resistor, the explanation of why replaces every current figure and
    // ends the summary.
    if (!s.currentValid) {
        add("Current", InvalidSenseResistorText(o.senseResistorMohm));
        return lines;
    }
    add("Passed charge", QStringLiteral("%1 (discharged %2, charged %3)")
                             .arg(MahText(s.chargeMah), MahText(s.dischargedMah), MahText(s.chargedMah)));
    add("Mean current", s.meanCurrentMa ? Fixed(*s.meanCurrentMa, 2) + QStringLiteral(" mA") : QStringLiteral("-"));
    add("Energy", Fixed(s.energyMwh, 2) + QStringLiteral(" mWh"));
    add("Sense resistor", QStringLiteral("%1 m\u03A9, discharge is %2")
                              .arg(SenseResistorText(o.senseResistorMohm),
                                   o.dischargeNegative ? QStringLiteral("negative") : QStringLiteral("positive")));
    return lines;
}

std::vector<StatsTableRow> StatsTable(const RangeStats& s, const StatsOptions& o, const CGraphInfo* info) {
    std::vector<StatsTableRow> rows = {
        SeriesRow(QStringLiteral("RSOC"), QStringLiteral("%"), s.rsoc, 0),
        SeriesRow(QStringLiteral("Temp"), kDegreesC, s.temp, 1),
        SeriesRow(QStringLiteral("Volt"), QStringLiteral("mV"), s.volt, 0),
    };
    if (s.currentValid) {
        rows.push_back(SeriesRow(QStringLiteral("Current"), QStringLiteral("mA"), s.currentMa, 2));
    }
    if (info) {
        for (size_t c = 0; c < o.curveItems.size() && c < s.curves.size(); ++c) {
            const int item = o.curveItems[c];
            // Items 0 to 2 are RSOC, Temp and Volt in both modes: already in the table.
            if (item > 2 && !IsNoneItem(item, o.extended)) {
                rows.push_back(CurveRow(*info, item, o.extended, s.curves[c]));
            }
        }
    }
    return rows;
}

QString SummaryLinesText(const std::vector<StatsSummaryLine>& lines) {
    QString text;
    qsizetype labelWidth = 0;
    for (const StatsSummaryLine& l : lines) {
        // The width includes one character for the colon; padding to labelWidth + 1 leaves at
        // least one space after the longest label. With labels "From" and "Duration", "From:" is
        // padded to 10 characters.
        labelWidth = std::max(labelWidth, l.label.size() + 1);
    }
    for (const StatsSummaryLine& l : lines) {
        text += (l.label + QLatin1Char(':')).leftJustified(labelWidth + 1) + l.text + QLatin1Char('\n');
    }
    return text;
}

QString StatsText(const RangeStats& s, const StatsOptions& o, const CGraphInfo* info) {
    QString text = SummaryLinesText(StatsSummary(s, o));
    if (s.records == 0) {
        return text;
    }
    std::vector<std::vector<QString>> cells = {StatsTableColumns()};
    for (const StatsTableRow& r : StatsTable(s, o, info)) {
        cells.push_back({r.name, r.unit, r.first, r.last, r.diff, r.min, r.max, r.mean});
    }
    // Each column is as wide as its widest cell, header included, so names and numbers line up.
    std::vector<qsizetype> widths(cells.front().size(), 0);
    for (const auto& row : cells) {
        for (size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    text += QLatin1Char('\n');
    for (const auto& row : cells) {
        QString line;
        for (size_t c = 0; c < row.size(); ++c) {
            // Names left-aligned, numbers right-aligned.
            line += c < 2 ? row[c].leftJustified(widths[c]) : row[c].rightJustified(widths[c]);
            line += c + 1 < row.size() ? QStringLiteral("  ") : QString();
        }
        // Blank cells that are right-aligned, as in an empty series, would otherwise leave
        // trailing spaces.
        while (line.endsWith(QLatin1Char(' '))) {
            line.chop(1);
        }
        text += line + QLatin1Char('\n');
    }
    return text;
}

QJsonObject StatsJson(const RangeStats& s, const StatsOptions& o) {
    const bool any = s.records > 0;
    QJsonObject j;
    j[QStringLiteral("records")] = static_cast<qint64>(s.records);
    j[QStringLiteral("standby_records")] = static_cast<qint64>(s.standbyRecords);
    // Values that do not exist are written as JSON null rather than 0: record numbers and times
    // when the range is empty, and the period when it is 0.
    j[QStringLiteral("first_record")] = any ? QJsonValue(static_cast<qint64>(s.range.first + 1)) : QJsonValue();
    j[QStringLiteral("last_record")] = any ? QJsonValue(static_cast<qint64>(s.range.Last() + 1)) : QJsonValue();
    j[QStringLiteral("first_time")] = any ? QJsonValue(LogTimeText(s.firstTimeS)) : QJsonValue();
    j[QStringLiteral("last_time")] = any ? QJsonValue(LogTimeText(s.lastTimeS)) : QJsonValue();
    j[QStringLiteral("duration_s")] = any ? QJsonValue(static_cast<qint64>(s.durationS)) : QJsonValue();
    j[QStringLiteral("period_s")] = s.periodS > 0 ? Number(s.periodS) : QJsonValue();
    // gaps counts every gap, while gap_list holds only the gaps RangeStats listed, at most
    // kMaxListedGaps.
    j[QStringLiteral("gaps")] = static_cast<qint64>(s.gapCount);
    j[QStringLiteral("gap_s")] = static_cast<qint64>(s.gapS);
    QJsonArray gaps;
    for (const TimeGap& g : s.gaps) {
        QJsonObject gap;
        gap[QStringLiteral("after_record")] = static_cast<qint64>(g.after + 1);
        gap[QStringLiteral("from")] = LogTimeText(g.fromS);
        gap[QStringLiteral("to")] = LogTimeText(g.toS);
        gap[QStringLiteral("length_s")] = static_cast<qint64>(g.LengthS());
        gaps.append(gap);
    }
    j[QStringLiteral("gap_list")] = gaps;
    j[QStringLiteral("integrated_s")] = static_cast<qint64>(s.integratedS);
    j[QStringLiteral("sense_resistor_mOhm")] = Number(o.senseResistorMohm);
    j[QStringLiteral("discharge_negative")] = o.dischargeNegative;
    // Current figures become null either when the sense resistor is unusable or when there are no
    // records, even though RangeStats leaves them at 0.
    const bool current = s.currentValid && any;
    j[QStringLiteral("charge_mAh")] = current ? Number(s.chargeMah) : QJsonValue();
    j[QStringLiteral("discharged_mAh")] = current ? Number(s.dischargedMah) : QJsonValue();
    j[QStringLiteral("charged_mAh")] = current ? Number(s.chargedMah) : QJsonValue();
    j[QStringLiteral("mean_current_mA")] =
        current && s.meanCurrentMa ? Number(*s.meanCurrentMa) : QJsonValue();
    j[QStringLiteral("energy_mWh")] = current ? Number(s.energyMwh) : QJsonValue();
    j[QStringLiteral("rsoc")] = SeriesJson(s.rsoc);
    j[QStringLiteral("temp")] = SeriesJson(s.temp);
    j[QStringLiteral("volt")] = SeriesJson(s.volt);
    j[QStringLiteral("current_mA")] = current ? SeriesJson(s.currentMa) : QJsonValue();
    return j;
}
