#pragma once
// Whether two records hold the same values in every field, doubles compared by their bits (so -0.0 and
// 0.0 differ). Header-only, so that the fuzz targets use it as well as the tests.

#include "log/LogData.h"

#include <cstdint>
#include <cstring>

inline bool SameRecord(const LOGDATA& a, const LOGDATA& b) {
    auto bits = [](double d) {
        uint64_t u;
        std::memcpy(&u, &d, sizeof u);
        return u;
    };
    return a.ListRow == b.ListRow && a.Year == b.Year && a.Month == b.Month && a.Day == b.Day &&
           a.Hour == b.Hour && a.Minute == b.Minute && a.Second == b.Second && a.Rsoc == b.Rsoc &&
           bits(a.Temp) == bits(b.Temp) && a.Volt == b.Volt && a.Ite == b.Ite &&
           bits(a.Temp2) == bits(b.Temp2) && a.Acurrent == b.Acurrent && a.MaxCellVolt == b.MaxCellVolt &&
           a.MinCellVolt == b.MinCellVolt && a.MinDcurrent == b.MinDcurrent &&
           std::memcmp(a.Item, b.Item, sizeof a.Item) == 0;
}
