/*
 * Compares runs by their discharge figures: each run's figures minus the first run's, a table of
 * texts with one row per run, and that table as padded plain text or tab-separated text; the
 * figures and their differences also go out as JSON objects. MakeComparisonTable calls
 * DifferenceToFirst for each row after the first, and the text forms only read a table already
 * made. A missing figure becomes an empty cell in the table and a null in JSON.
 */
#include "overlay/RunComparison.h"

#include "analysis/RecordTime.h"
#include "common/TextFormat.h"

#include <QJsonValue>

#include <algorithm>

namespace {

// Empty when either side is missing, so a difference never treats an absent figure as zero.
std::optional<double> Minus(const std::optional<double>& a, const std::optional<double>& b) {
    return a && b ? std::optional<double>(*a - *b) : std::nullopt;
}

// A missing value prints as an empty cell, not as 0.
QString Number(const std::optional<double>& v, const char* format) {
    return v ? QFormat(format, *v) : QString();
}

QJsonValue Json(const std::optional<double>& v) {
    return v ? QJsonValue(*v) : QJsonValue();
}

} // namespace

// The charge difference always exists; the percentage only when the first run delivered a positive
// charge, e.g. 1900 against 2000 mAh gives -100 mAh and -5 %.
FigureDifferences DifferenceToFirst(const DischargeFigures& run, const DischargeFigures& first) {
    FigureDifferences d;
    d.chargeMah = run.chargeMah - first.chargeMah;
    if (first.chargeMah > 0) {
        d.chargePercent = 100 * *d.chargeMah / first.chargeMah;
    }
    d.maxAbsError = Minus(run.maxAbsError, first.maxAbsError);
    d.rmsError = Minus(run.rmsError, first.rmsError);
    d.emptyEarlyMin = Minus(run.emptyEarlyMin, first.emptyEarlyMin);
    return d;
}

ComparisonTable MakeComparisonTable(const std::vector<ComparedRun>& runs) {
    ComparisonTable t;
    t.header = QStringList{QStringLiteral("Run"),
                           QStringLiteral("Start"),
                           QStringLiteral("Q [mAh]"),
                           QStringLiteral("ΔQ [mAh]"),
                           QStringLiteral("ΔQ [%]"),
                           QStringLiteral("Max |error| [points]"),
                           QStringLiteral("Δ max |error|"),
                           QStringLiteral("RMS error [points]"),
                           QStringLiteral("Δ RMS error"),
                           QStringLiteral("Empty early [min]"),
                           QStringLiteral("Δ empty early"),
                           QStringLiteral("Note")};
    // The first row is the reference only when it has figures; without them no row gets
    // differences, though later rows still show their own figures.
    const std::optional<DischargeFigures> first = runs.empty() ? std::nullopt : runs.front().figures;
    for (size_t i = 0; i < runs.size(); ++i) {
        const ComparedRun& run = runs[i];
        QStringList row{run.name};
        // A run without figures gets empty cells up to the Note column and its reason there, so
        // every row has as many cells as the header.
        if (!run.figures) {
            while (row.size() < t.header.size() - 1) {
                row << QString();
            }
            row << (run.reason.isEmpty() ? QStringLiteral("no complete discharge") : run.reason);
            t.rows.push_back(row);
            continue;
        }
        const DischargeFigures& f = *run.figures;
        std::optional<FigureDifferences> d;
        // The first row gets no differences; its Note marks it as the row the others are compared
        // with.
        if (i > 0 && first) {
            d = DifferenceToFirst(f, *first);
        }
        row << LogTimeText(f.startS) << QFormat("%.1f", f.chargeMah)
            << Number(d ? d->chargeMah : std::nullopt, "%+.1f") << Number(d ? d->chargePercent : std::nullopt, "%+.1f")
            << Number(f.maxAbsError, "%.2f") << Number(d ? d->maxAbsError : std::nullopt, "%+.2f")
            << Number(f.rmsError, "%.2f") << Number(d ? d->rmsError : std::nullopt, "%+.2f")
            << Number(f.emptyEarlyMin, "%.1f") << Number(d ? d->emptyEarlyMin : std::nullopt, "%+.1f")
            << (i == 0 ? QStringLiteral("compared with") : QString());
        t.rows.push_back(row);
    }
    return t;
}

QString ComparisonText(const ComparisonTable& table) {
    // Each column's width is that of its widest cell, header included, measured before any line is
    // written.
    std::vector<qsizetype> width(static_cast<size_t>(table.header.size()), 0);
    auto measure = [&width](const QStringList& row) {
        for (qsizetype c = 0; c < row.size(); ++c) {
            width[static_cast<size_t>(c)] = std::max(width[static_cast<size_t>(c)], row[c].size());
        }
    };
    measure(table.header);
    for (const QStringList& row : table.rows) {
        measure(row);
    }
    QString out;
    auto line = [&out, &width](const QStringList& row) {
        QString text;
        for (qsizetype c = 0; c < row.size(); ++c) {
            // Names and notes read from the left, figures line up on the right.
            const bool left = c == 0 || c == row.size() - 1;
            const QString cell = left ? row[c].leftJustified(width[static_cast<size_t>(c)])
                                      : row[c].rightJustified(width[static_cast<size_t>(c)]);
            // Two spaces separate columns; the first cell gets none before it.
            text += (c == 0 ? QString() : QStringLiteral("  ")) + cell;
        }
        // Trimming drops the padding of the left-justified Note column, so no line ends in spaces.
        out += text.trimmed() + QLatin1Char('\n');
    };
    line(table.header);
    for (const QStringList& row : table.rows) {
        line(row);
    }
    return out;
}

QString ComparisonTabText(const ComparisonTable& table) {
    // No padding or quoting: each cell's text goes between tabs exactly as it is.
    QString out = table.header.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const QStringList& row : table.rows) {
        out += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return out;
}

// Start and end go out as log-time text, the charge always as a number, and the optional figures
// as null when missing.
QJsonObject DischargeFiguresJson(const DischargeFigures& f) {
    QJsonObject j;
    j[QStringLiteral("start")] = LogTimeText(f.startS);
    j[QStringLiteral("end")] = LogTimeText(f.endS);
    j[QStringLiteral("charge_mAh")] = f.chargeMah;
    j[QStringLiteral("max_abs_error")] = Json(f.maxAbsError);
    j[QStringLiteral("rms_error")] = Json(f.rmsError);
    j[QStringLiteral("empty_early_min")] = Json(f.emptyEarlyMin);
    return j;
}

// Every member is optional here, so any of them can be null, the charge difference included.
QJsonObject FigureDifferencesJson(const FigureDifferences& d) {
    QJsonObject j;
    j[QStringLiteral("charge_mAh")] = Json(d.chargeMah);
    j[QStringLiteral("charge_percent")] = Json(d.chargePercent);
    j[QStringLiteral("max_abs_error")] = Json(d.maxAbsError);
    j[QStringLiteral("rms_error")] = Json(d.rmsError);
    j[QStringLiteral("empty_early_min")] = Json(d.emptyEarlyMin);
    return j;
}
