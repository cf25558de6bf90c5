#pragma once
// Runs compared by the figures of their first complete discharge, as the accuracy report gives them:
// the charge delivered (Q), the largest and the RMS error of RSOC against the reference, and how many
// minutes before the terminate voltage RSOC read 0; each with its difference to the first run (the
// log the others are compared with). The window's comparison table and `voltaris-cli accuracy
// --compare` show the same.

#include "overlay/RunAnalysis.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct ComparedRun {
    QString name;
    std::optional<DischargeFigures> figures;
    QString reason; // why there are none
};

// The figures of a run minus those of the first; a figure either of them lacks has no difference.
struct FigureDifferences {
    std::optional<double> chargeMah;
    std::optional<double> chargePercent; // of the first run's charge
    std::optional<double> maxAbsError;
    std::optional<double> rmsError;
    std::optional<double> emptyEarlyMin;
};
FigureDifferences DifferenceToFirst(const DischargeFigures& run, const DischargeFigures& first);

// The table: a header and a row of texts per run ("" where a figure does not exist, the reason in
// the last column of a run without figures).
struct ComparisonTable {
    QStringList header;
    std::vector<QStringList> rows;
};
ComparisonTable MakeComparisonTable(const std::vector<ComparedRun>& runs);

// The table as plain text, columns padded to their widest cell, each line ending in "\n".
QString ComparisonText(const ComparisonTable& table);
// The table as tab-separated lines, for pasting into a spreadsheet.
QString ComparisonTabText(const ComparisonTable& table);

// {"start", "end", "charge_mAh", "max_abs_error", "rms_error", "empty_early_min"}, null for a missing
// figure.
QJsonObject DischargeFiguresJson(const DischargeFigures& figures);
// {"charge_mAh", "charge_percent", "max_abs_error", "rms_error", "empty_early_min"}.
QJsonObject FigureDifferencesJson(const FigureDifferences& difference);
