/*
 * Applies --graph1/--graph2 and --range1/--range2 to a CGraphInfo: FindItem turns a name into an
 * item index of the mode, and RangeValue turns a range bound into the item's own units.
 * ApplyPlotItems handles every item option before any range option, so a range is checked and
 * stored for the item just chosen. The first bad option returns its error text, but options
 * handled before it have already changed info.
 */
#include "cli/PlotItems.h"

#include "cli/CliArguments.h"
#include "cli/CliValues.h"
#include "common/TextFormat.h"

#include <optional>

namespace {

// Names are compared without letter case against each item below the mode's none value, and the
// first match wins. "none" is accepted only when allowNone (graph 2). In the extended mode "ItemN"
// with N from 1 to kLogItemCount also works: Item3 gives kExtFirstLogItem + 2; a name the graph
// shows is tried before this form.
std::optional<int> FindItem(const CGraphInfo& info, bool extended, const QString& name, bool allowNone) {
    const int none = extended ? kExtNoneItem : kNormalNoneItem;
    if (name.compare(QStringLiteral("none"), Qt::CaseInsensitive) == 0) {
        return allowNone ? std::optional<int>(none) : std::nullopt;
    }
    for (int item = 0; item < none; ++item) {
        if (name.compare(GraphItemName(info, item, extended), Qt::CaseInsensitive) == 0) {
            return item;
        }
    }
    if (extended && name.startsWith(QStringLiteral("Item"), Qt::CaseInsensitive)) {
        if (const auto n = ParseDecimal(name.mid(4), 1, kLogItemCount)) {
            return kExtFirstLogItem + static_cast<int>(*n) - 1;
        }
    }
    return std::nullopt;
}

// A range value in the units of the graph setting dialog of the mode, turned into the item's own.
std::optional<double> RangeValue(const CGraphInfo& info, bool extended, int item, const QString& text) {
    // A 0x value is taken as a raw value up to 0xFFFFFFFF and is never converted, even for a
    // temperature item.
    if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        const auto v = ParseHexValue(text, 0xFFFFFFFFu);
        return v ? std::optional<double>(*v) : std::nullopt;
    }
    const auto v = ParseDecimalText(text);
    if (!v) {
        return std::nullopt;
    }
    const bool tempItem = extended && item >= kExtFirstLogItem && item < kExtNoneItem &&
                          info.LogItemModeOf(item) == kModeTemp;
    // For example 25 degrees C becomes 25 * 10 + 2732 = 2982 tenths of a kelvin; only Temp-mode
    // log items of the extended mode are converted.
    return tempItem ? *v * 10 + 2732 : *v; // degrees C back into 0.1 K
}

} // namespace

QString ApplyPlotItems(const CliArguments& args, bool extended, CGraphInfo& info) {
    // A reference into info, so the assignments below change info itself.
    auto& items = extended ? info.m_nExtItem : info.m_nItem;
    const char* const itemOptions[2] = {"graph1", "graph2"};
    const char* const rangeOptions[2] = {"range1", "range2"};
    for (int g = 0; g < 2; ++g) {
        if (args.Has(itemOptions[g])) {
            const QString name = args.Value(itemOptions[g]);
            const std::optional<int> item = FindItem(info, extended, name, g == 1);
            if (!item) {
                return QStringLiteral("--%1: no graph item \"%2\" in the %3 mode")
                    .arg(QLatin1String(itemOptions[g]), name,
                         extended ? QStringLiteral("extended") : QStringLiteral("normal"));
            }
            items[g] = *item;
        }
    }
    for (int g = 0; g < 2; ++g) {
        if (!args.Has(rangeOptions[g])) {
            continue;
        }
        const QString text = args.Value(rangeOptions[g]);
        const QStringList parts = text.split(QLatin1Char(','));
        // The item is read after the item loop, so --graph2 X --range2 ... sets the range of X;
        // without --graphN the item already selected is used.
        const int item = items[g];
        std::optional<double> lo, hi;
        if (parts.size() == 2) {
            lo = RangeValue(info, extended, item, parts[0].trimmed());
            hi = RangeValue(info, extended, item, parts[1].trimmed());
        }
        // Rejects anything but exactly two comma-separated parts, an unreadable bound, and equal
        // or reversed bounds.
        if (!lo || !hi || !(*hi > *lo)) {
            return QStringLiteral("--%1 must be MIN,MAX with MIN below MAX: %2")
                .arg(QLatin1String(rangeOptions[g]), text);
        }
        (extended ? info.m_extRange[item] : info.m_range[item]) = GraphRange{*lo, *hi};
    }
    return {};
}
