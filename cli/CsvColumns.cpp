/*
 * Turns a comma-separated column list into CSV checkboxes: all start unticked, and each part ticks
 * one column, a range or all of them. A part is looked up as a name first (fixed names, then the
 * settings' item names, then ItemN) and only then read as a number or range, so an item named like
 * a number is still found by its name. Repeated or overlapping parts simply tick the same box
 * again.
 */
#include "cli/CsvColumns.h"

#include "cli/CliValues.h"

#include <QStringList>

namespace {

// The fixed columns come before the items, in this order; kFixedCount must match the number of
// these names.
const char* const kFixedColumns[] = {"Date", "Time", "RSOC", "Temp", "Volt"};
constexpr int kFixedCount = 5;

// The column (0-based) a name stands for, or -1.
int ColumnByName(const QString& name, const std::array<tagLOGITEM, kLogItemCount>& items) {
    for (int j = 0; j < kFixedCount; ++j) {
        if (name.compare(QLatin1String(kFixedColumns[j]), Qt::CaseInsensitive) == 0) {
            return j;
        }
    }
    // Item names are tried before the ItemN form, so an item whose name is "Item2" wins over the
    // second item's number name; Item1 is index 5 and Item3 is index 7.
    for (int k = 0; k < kLogItemCount; ++k) {
        if (name.compare(items[k].ItemName.trimmed(), Qt::CaseInsensitive) == 0) {
            return kFixedCount + k;
        }
    }
    for (int k = 0; k < kLogItemCount; ++k) {
        if (name.compare(QStringLiteral("Item%1").arg(k + 1), Qt::CaseInsensitive) == 0) {
            return kFixedCount + k;
        }
    }
    return -1;
}

} // namespace

std::optional<CCsvColumnChecks> ParseCsvColumns(const QString& columnList,
                                                const std::array<tagLOGITEM, kLogItemCount>& items,
                                                QString* error) {
    CCsvColumnChecks checks;
    for (int i = 0; i < kCsvCheckCount; ++i) {
        checks.SetTicked(i, false);
    }
    bool any = false;
    for (const QString& raw : columnList.split(QLatin1Char(','))) {
        const QString part = raw.trimmed();
        // Empty parts, as in "3,,5" or a trailing comma, are skipped.
        if (part.isEmpty()) {
            continue;
        }
        if (part.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
            for (int i = 0; i < kCsvCheckCount; ++i) {
                checks.SetTicked(i, true);
            }
            any = true;
            continue;
        }
        // A name first: item names may look like numbers or ranges.
        if (const int column = ColumnByName(part, items); column >= 0) {
            checks.SetTicked(column, true);
            any = true;
            continue;
        }
        // The dash is searched from the second character, so a leading '-' is not a range
        // separator and the whole part goes to ParseDecimal.
        const qsizetype dash = part.indexOf(QLatin1Char('-'), 1);
        const auto first = ParseDecimal(dash < 0 ? part : part.left(dash), 1, kCsvColumnCount);
        const auto last = dash < 0 ? first : ParseDecimal(part.mid(dash + 1), 1, kCsvColumnCount);
        // A part that is neither a name nor a valid number or range fails the whole list, with the
        // reason written through `error`; a reversed range such as "10-6" fails as well.
        if (!first || !last || *first > *last) {
            *error =
                QStringLiteral("unknown CSV column: %1 (names, numbers 1-34, ranges such as 6-10, or all)")
                    .arg(part);
            return std::nullopt;
        }
        // The numbers are 1-based and the checks 0-based: "6-10" ticks checks 5 to 9.
        for (uint32_t n = *first; n <= *last; ++n) {
            checks.SetTicked(static_cast<int>(n) - 1, true);
        }
        any = true;
    }
    // A list that is empty or holds only commas chooses nothing and is refused.
    if (!any) {
        *error = QStringLiteral("no CSV column chosen");
        return std::nullopt;
    }
    return checks;
}
