#pragma once
// One sample of the log. Records are filled by their maker (measurement, demo source, loader) and
// handed to the log, which keeps them in arrival order until the log is cleared.

#include <cstdint>

struct tagLOGDATA {
    int32_t ListRow;  // the list row that shows this record (row count just before it was added)
    uint16_t Year;    // local date and time of the sample
    uint16_t Month;
    uint16_t Day;
    uint16_t Hour;
    uint16_t Minute;
    uint16_t Second;
    uint32_t Rsoc;    // percent; a loaded "Standby" is 4294967295
    double Temp;      // cell temperature, degrees C
    uint16_t Volt;    // mV
    int32_t Ite;      // tenths of a percent
    double Temp2;     // second temperature, degrees C
    int16_t Acurrent;
    int32_t MaxCellVolt;
    int32_t MinCellVolt;
    int16_t MinDcurrent;
    uint32_t Item[29]; // raw log items; Item[k] is item k + 1 of dialogs, settings and CSV
};
using LOGDATA = tagLOGDATA;

// The item positions that mirror the normal-mode figures in records made from measurement blocks and
// by the loader.
inline constexpr int kItemIte = 0;
inline constexpr int kItemTemp2 = 4;
inline constexpr int kItemAcurrent = 17;
inline constexpr int kItemMaxCellVolt = 20;
inline constexpr int kItemMinCellVolt = 21;
inline constexpr int kItemMinDcurrent = 22;
