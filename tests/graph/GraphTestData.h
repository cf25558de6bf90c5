#pragma once
// Small, deterministic log records for the graph tests: record i is one second after record i - 1,
// its ListRow is i, and its figures follow simple slopes that a reader can check by eye.

#include "log/LogData.h"
#include "log/LogRecords.h"
#include "settings/IniSetting.h"

#include <cstring>

inline LOGDATA GraphTestRecord(int i) {
    LOGDATA r;
    std::memset(&r, 0, sizeof r);
    r.ListRow = i;
    r.Year = 2024;
    r.Month = 3;
    r.Day = 5;
    r.Hour = static_cast<uint16_t>(7 + i / 3600);
    r.Minute = static_cast<uint16_t>(i / 60 % 60);
    r.Second = static_cast<uint16_t>(i % 60);
    r.Rsoc = static_cast<uint32_t>(100 - i % 101);
    r.Temp = 20.0 + (i % 40) * 0.5;
    r.Volt = static_cast<uint16_t>(4200 - i % 1200);
    r.Ite = 1000 - i % 1001;
    r.Temp2 = 25.0;
    r.Acurrent = static_cast<int16_t>(-100 - i);
    r.MaxCellVolt = 4100;
    r.MinCellVolt = 3900;
    r.MinDcurrent = -50;
    for (int k = 0; k < kLogItemCount; ++k) {
        r.Item[k] = static_cast<uint32_t>(k * 100 + i);
    }
    r.Item[4] = static_cast<uint32_t>(2932 + i % 100); // AmbientTemp, 0.1 K: 20.0 to 29.9 degrees C
    return r;
}

inline void FillGraphTestLog(CLogRecords& log, int n) {
    for (int i = 0; i < n; ++i) {
        log.push_back(GraphTestRecord(static_cast<int>(log.size())));
    }
}
