/*
 * Holds the graph's default value ranges for both modes, fills item names and unit labels from the
 * settings' log item table, and answers name, unit and mode lookups. The constructor sets ranges
 * and selections but leaves names and units empty, so SetItemNames has to run before extended-mode
 * names and units mean anything. UnitOf and LogItemModeOf read the log item table through the
 * stored pointer on each call, so a mode changed in the settings shows at once. Normal-mode names
 * and units come from the fixed tables here instead.
 */
#include "graph/GraphInfo.h"

namespace {

// One range per normal item, by item index; the last entry belongs to the none item (9).
constexpr std::array<GraphRange, kNormalItemCount> kDefaultRange = {{
    {0, 100},        // RSOC
    {-20, 70},       // Temp
    {0, 5000},       // Volt
    {0, 1000},       // ITE
    {-20, 70},       // Temp2
    {-32768, 32767}, // Acurrent
    {2500, 5000},    // MaxCellVolt
    {2500, 5000},    // MinCellVolt
    {-32768, 32767}, // MinDcurrent
    {0, 100},        // none
}};

// One range per extended item, by item index: entries 0 to 2 equal the normal RSOC, Temp and Volt
// ranges, 3 to 31 follow the log items, and the last belongs to the none item (32).
constexpr std::array<GraphRange, kExtItemCount> kDefaultExtRange = {{
    {0, 100},     {-20, 70},       {0, 5000},       {0, 1000},       {0, 65535},   {0, 65535},
    {0, 1000},    {2532, 3432},    {-32768, 32767}, {-32768, 32767}, {2500, 5000}, {0, 1},
    {0, 65535},   {0, 65535},      {0, 65535},      {0, 65535},      {0, 65535},   {0, 65535},
    {0, 65535},   {10, 100},       {-32768, 32767}, {0, 65535},      {0, 65535},   {2500, 5000},
    {2500, 5000}, {-32768, 32767}, {0, 1000},       {0, 1000},       {0, 1000},    {0, 1000},
    {0, 1000},    {0, 1000},       {0, 0},
}};

// Units of the first nine entries of m_strUnit, as the normal-mode items show them.
const char* const kUnitTexts[] = {"％", "℃", "mV", "(x10)％", "℃", "uV", "mV", "mV", "uV"};
// Nine names for normal items 0 to 8; callers keep item 9 and anything outside out, as
// NormalItemName does.
const char* const kNormalNames[] = {"RSOC",     "Temp",        "Volt",        "ITE",        "Temp2",
                                    "Acurrent", "MaxCellVolt", "MinCellVolt", "MinDcurrent"};

} // namespace

// Graph 1 starts on item 0 and graph 2 on item 1 in both modes.
CGraphInfo::CGraphInfo()
    : m_nItem{0, 1}, m_range(kDefaultRange), m_nExtItem{0, 1}, m_extRange(kDefaultExtRange) {}

void CGraphInfo::SetItemNames(const CIniSetting& settings) {
    m_pLogItems = &settings.LogItem;
    m_strName[0] = QStringLiteral("RSOC");
    m_strName[1] = QStringLiteral("Temp");
    m_strName[2] = QStringLiteral("Volt");
    // Names are copied, so a name changed in the settings shows only when this runs again.
    for (int k = 0; k < kLogItemCount; ++k) {
        m_strName[kExtFirstLogItem + k] = settings.LogItem[k].ItemName;
    }
    for (int i = 0; i < kExtNoneItem; ++i) {
        // Entries 0 to 8 take the normal unit texts and 9 to 31 stay empty; UnitOf reads only
        // entries 0 to 2.
        m_strUnit[i] = i < 9 ? QString::fromUtf8(kUnitTexts[i]) : QString();
    }
}

bool CGraphInfo::SetRange(int index, double min, double max) {
    // The negated comparison also rejects a NaN bound; SetRange(2, 5000, 5000) returns false and
    // keeps the old range.
    if (index < 0 || index >= kNormalItemCount || !(max > min)) {
        return false;
    }
    m_range[index] = {min, max};
    return true;
}

int32_t CGraphInfo::LogItemModeOf(int item) const {
    if (m_pLogItems == nullptr || item < kExtFirstLogItem || item >= kExtNoneItem) {
        return kModeDec;
    }
    // Item 3 reads log item 0, item 31 log item 28.
    return (*m_pLogItems)[item - kExtFirstLogItem].ItemMode;
}

QString CGraphInfo::UnitOf(int item) const {
    if (item >= 0 && item < kExtFirstLogItem) {
        return m_strUnit[item];
    }
    if (item >= kExtFirstLogItem && item < kExtNoneItem) {
        // Log items take their label from the item's mode; any other mode, and item 32 or an index
        // outside 0 to 31, falls through to "(Dec)".
        switch (LogItemModeOf(item)) {
        case kModeTemp:
            return QStringLiteral("℃");
        case kModeHex16:
            return QStringLiteral("(Hex)");
        default:
            break;
        }
    }
    return QStringLiteral("(Dec)");
}

void CGraphInfo::Assign(const CGraphInfo& other) {
    m_nItem = other.m_nItem;
    m_range = other.m_range;
    m_nExtItem = other.m_nExtItem;
    for (int i = 0; i < kExtItemCount; ++i) {
        m_strName[i] = other.m_strName[i];
        m_extRange[i] = other.m_extRange[i];
        m_strUnit[i] = other.m_strUnit[i];
    }
    // The pointer is copied, so both objects read the same settings table.
    m_pLogItems = other.m_pLogItems;
}

QString NormalItemName(int item) {
    return item >= 0 && item < kNormalNoneItem ? QString::fromUtf8(kNormalNames[item]) : QString();
}

QString NormalItemUnit(int item) {
    return item >= 0 && item < kNormalNoneItem ? QString::fromUtf8(kUnitTexts[item]) : QString();
}

QString GraphItemName(const CGraphInfo& info, int item, bool extended) {
    if (!extended) {
        return NormalItemName(item);
    }
    return item >= 0 && item < kExtItemCount ? info.m_strName[item] : QString();
}

QString GraphItemUnit(const CGraphInfo& info, int item, bool extended) {
    return extended ? info.UnitOf(item) : NormalItemUnit(item);
}

