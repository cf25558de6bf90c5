#pragma once
// What the graph can show and what it shows: the selectable items of both operating modes with their
// names, unit labels and value ranges, and the item chosen for graph 1 and graph 2. The main window
// holds one CGraphInfo and draws from it; each graph setting dialog edits a copy that the main window
// takes over with Assign when the user applies it.

#include "log/LogData.h"
#include "settings/IniSetting.h"

#include <QString>

#include <array>
#include <cstdint>

// Value drawn on the lower (dMin) and the upper (dMax) grid line. Valid when dMax > dMin.
struct GraphRange {
    double dMin;
    double dMax;
    bool operator==(const GraphRange&) const = default;
};

// The value of a record that has none (an RSOC of -1, "Standby").
inline constexpr double NO_VALUE = -90000.0;

// Normal mode: items 0 to 8, item 9 shows nothing.
inline constexpr int kNormalItemCount = 10;
inline constexpr int kNormalNoneItem = 9;
// Extended mode: RSOC, Temp, Volt, the 29 log items (3 to 31), item 32 shows nothing.
inline constexpr int kExtItemCount = 33;
inline constexpr int kExtFirstLogItem = 3;
inline constexpr int kExtNoneItem = 32;

inline constexpr int kNormalItemTemp = 1; // the normal items shown with one decimal
inline constexpr int kExtItemTemp = 1;

using LogItemTable = std::array<tagLOGITEM, kLogItemCount>;

class CGraphInfo {
public:
    CGraphInfo(); // the defaults of both modes; names and units empty until SetItemNames
    virtual ~CGraphInfo() = default;
    CGraphInfo(const CGraphInfo&) = default;
    CGraphInfo& operator=(const CGraphInfo&) = default;

    // Takes the settings' log item table (kept by pointer: later mode changes show at once, later
    // name changes only at the next start) and fills the extended names and the units.
    void SetItemNames(const CIniSetting& settings);

    // Stores a normal-mode range when max > min; otherwise keeps the old one and returns false.
    bool SetRange(int index, double min, double max);

    // Unit label of an extended-mode item.
    QString UnitOf(int item) const;

    // Copies selections, ranges, names, units and the log item table from `other`.
    void Assign(const CGraphInfo& other);

    // Mode of log item `item - 3` of an extended-mode item; Dec without a table or for items 0-2, 32.
    int32_t LogItemModeOf(int item) const;

    std::array<QString, kExtItemCount> m_strName;
    std::array<QString, kExtItemCount> m_strUnit;
    std::array<int32_t, 2> m_nItem;
    std::array<GraphRange, kNormalItemCount> m_range;
    std::array<int32_t, 2> m_nExtItem;
    std::array<GraphRange, kExtItemCount> m_extRange;
    const LogItemTable* m_pLogItems = nullptr; // not owned: the settings' table
};

// Fixed name and unit label of a normal-mode item (empty for none and out-of-range items).
QString NormalItemName(int item);
QString NormalItemUnit(int item);

// True for the item that draws nothing (9 in normal mode, 32 in extended mode).
inline bool IsNoneItem(int item, bool extended) {
    return item == (extended ? kExtNoneItem : kNormalNoneItem);
}

// Title of an item: the fixed name in normal mode, m_strName in extended mode.
QString GraphItemName(const CGraphInfo& info, int item, bool extended);
// Unit label beside a scale and in a readout: the fixed unit in normal mode, UnitOf in extended mode.
QString GraphItemUnit(const CGraphInfo& info, int item, bool extended);

// The record's value for an item of the given mode. RSOC yields NO_VALUE when the record's Rsoc, as
// a signed 32-bit number, is -1; the none item (and any unknown item) yields 0. Inline: passes over a
// whole log (statistics, pictures of a million records) call it for every record.
inline double GraphValue(const LOGDATA& record, int item, bool extended) {
    switch (item) {
    case 0:
        return static_cast<int32_t>(record.Rsoc) == -1 ? NO_VALUE : static_cast<double>(record.Rsoc);
    case 1:
        return record.Temp;
    case 2:
        return record.Volt;
    default:
        break;
    }
    if (extended) {
        if (item >= kExtFirstLogItem && item < kExtNoneItem) {
            return static_cast<int32_t>(record.Item[item - kExtFirstLogItem]);
        }
        return 0.0;
    }
    switch (item) {
    case 3:
        return record.Ite;
    case 4:
        return record.Temp2;
    case 5:
        return record.Acurrent;
    case 6:
        return record.MaxCellVolt;
    case 7:
        return record.MinCellVolt;
    case 8:
        return record.MinDcurrent;
    default:
        return 0.0;
    }
}
