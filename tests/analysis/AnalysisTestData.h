#pragma once
// Records for the analysis tests, built from the few figures a test states: the time as seconds after
// 2024/03/05 00:00:00, RSOC, Acurrent (uV) and Volt. Everything else is fixed and zero.

#include "analysis/RecordTime.h"
#include "log/LogRecords.h"

#include <QString>

#include <cstring>
#include <initializer_list>
#include <ostream>

struct TestSample {
    int64_t t;         // seconds after 2024/03/05 00:00:00
    uint32_t rsoc;     // 4294967295: Standby
    int16_t acurrentUv;
    uint16_t voltMv;
    double tempC = 25.0;
};

inline constexpr uint32_t kStandby = 4294967295u;

inline int64_t TestBaseS() {
    return CivilSeconds(2024, 3, 5, 0, 0, 0);
}

inline LOGDATA TestRecord(const TestSample& s, int row) {
    LOGDATA r;
    std::memset(&r, 0, sizeof r);
    const int64_t days = (s.t >= 0 ? s.t : s.t - 86399) / 86400;
    const int64_t inDay = s.t - days * 86400;
    r.ListRow = row;
    r.Year = 2024;
    r.Month = 3;
    r.Day = static_cast<uint16_t>(5 + days);
    r.Hour = static_cast<uint16_t>(inDay / 3600);
    r.Minute = static_cast<uint16_t>(inDay / 60 % 60);
    r.Second = static_cast<uint16_t>(inDay % 60);
    r.Rsoc = s.rsoc;
    r.Temp = s.tempC;
    r.Volt = s.voltMv;
    r.Acurrent = s.acurrentUv;
    r.Item[kItemAcurrent] = static_cast<uint32_t>(static_cast<int32_t>(s.acurrentUv));
    return r;
}

inline CLogRecords TestLog(std::initializer_list<TestSample> samples) {
    CLogRecords log;
    int row = 0;
    for (const TestSample& s : samples) {
        log.push_back(TestRecord(s, row++));
    }
    return log;
}

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
