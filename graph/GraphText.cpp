/*
 * Formats the graph's texts: a scale label from a value and an item, the middle label from a
 * range, and the cursor readouts of one record. In extended mode, log items take their format from
 * their log mode through CGraphInfo::LogItemModeOf. Every other item uses one decimal for the
 * temperature item and none for the rest.
 */
#include "graph/GraphText.h"

#include "common/TextFormat.h"
#include "graph/GraphNumeric.h"

#include <cmath>

namespace {

// Log items are the extended items from kExtFirstLogItem up to, but not including, the None item;
// in normal mode no item is a log item.
bool IsLogItem(int item, bool extended) {
    return extended && item >= kExtFirstLogItem && item < kExtNoneItem;
}

// The temperature item has a different index in each mode, so the mode picks the constant it is
// compared with.
bool IsTempItem(int item, bool extended) {
    return item == (extended ? kExtItemTemp : kNormalItemTemp);
}

} // namespace

QString FormatAxisValue(const CGraphInfo& info, double value, int item, bool extended) {
    if (IsLogItem(item, extended)) {
        switch (info.LogItemModeOf(item)) {
        case kModeTemp: {
            // The value is truncated to whole tenths before the offset is taken away, then kept as
            // signed 16 bits; e.g. 2982.7 truncates to 2982, minus 2732 is 250, shown as "25.0".
            const auto t = static_cast<int16_t>(TruncToInt32(value) - 2732);
            return QFormat("%.1f", t / 10.0);
        }
        case kModeDec:
            return QFormat("%.0f", value);
        default:
            return QFormat("0x%04X", static_cast<unsigned>(TruncToInt32(value)));
        }
    }
    return QFormat(IsTempItem(item, extended) ? "%.1f" : "%.0f", value);
}

double MiddleAxisValue(const GraphRange& range) {
    // Example: range 0..100 gives 50.1, which rounds to 50; range -1..0 gives -0.4, which roundf
    // makes -0, hence the check in MiddleAxisText.
    const double middle = (range.dMax - range.dMin) * 0.5 + range.dMin + 0.1;
    return std::roundf(static_cast<float>(middle));
}

QString MiddleAxisText(const CGraphInfo& info, const GraphRange& range, int item, bool extended) {
    QString text = FormatAxisValue(info, MiddleAxisValue(range), item, extended);
    if (text == QStringLiteral("-0")) {
        text = QStringLiteral("0");
    }
    return text;
}

QString CursorDateTimeText(const LOGDATA* record) {
    if (record == nullptr) {
        return QStringLiteral(" ");
    }
    const LOGDATA& r = *record;
    return QFormat("%4d/%02d/%02d %02d:%02d:%02d", r.Year, r.Month, r.Day, r.Hour, r.Minute, r.Second);
}

QString CursorValueText(const CGraphInfo& info, const LOGDATA& record, int item, bool extended) {
    const QByteArray name = GraphItemName(info, item, extended).toUtf8();
    const double v = GraphValue(record, item, extended);
    if (v == NO_VALUE) {
        return QFormat("%s\nStandby", name.constData());
    }
    const QByteArray unit = GraphItemUnit(info, item, extended).toUtf8();
    if (IsLogItem(item, extended)) {
        switch (info.LogItemModeOf(item)) {
        case kModeHex16:
            return QFormat("%s\n0x%04X %s", name.constData(),
                           static_cast<unsigned>(TruncToInt32(v)) & 0xFFFFu, unit.constData());
        case kModeTemp:
            // Unlike the axis label, the value is not truncated here: 2982.7 gives 250.7 / 10,
            // shown as "25.1".
            return QFormat("%s\n%.1f %s", name.constData(), (v - 2732) / 10, unit.constData());
        default:
            return QFormat("%s\n%.0f %s", name.constData(), v, unit.constData());
        }
    }
    return QFormat(IsTempItem(item, extended) ? "%s\n%.1f %s" : "%s\n%.0f %s", name.constData(), v,
                   unit.constData());
}
