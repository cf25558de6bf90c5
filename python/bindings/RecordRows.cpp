#include "python/bindings/RecordRows.h"

#include "log/LogFileParser.h"

#include <chrono>
#include <cstring>

namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

constexpr int64_t kSecondsPerDay = 86400;

} // namespace

int64_t RecordTime(const LOGDATA& r) {
    if (r.Hour > 23 || r.Minute > 59 || r.Second > 59) {
        return kNotATime;
    }
    // Neighbouring records share their date: the calendar arithmetic runs once per day of the log.
    thread_local uint64_t lastDate = ~uint64_t{0};
    thread_local int64_t lastDays = 0;
    const uint64_t date = uint64_t{r.Year} << 32 | uint64_t{r.Month} << 16 | r.Day;
    if (date != lastDate) {
        const year_month_day ymd{year{r.Year}, month{r.Month}, day{r.Day}};
        if (!ymd.ok()) {
            return kNotATime;
        }
        lastDays = sys_days(ymd).time_since_epoch().count();
        lastDate = date;
    }
    return lastDays * kSecondsPerDay + r.Hour * 3600 + r.Minute * 60 + r.Second;
}

bool SetRecordTime(int64_t time, LOGDATA& r) {
    if (time == kNotATime) {
        r.Year = r.Month = r.Day = r.Hour = r.Minute = r.Second = 0;
        return true;
    }
    // Days and seconds of the day, rounding toward minus infinity (times before 1970 are negative).
    int64_t days = time / kSecondsPerDay;
    int64_t seconds = time % kSecondsPerDay;
    if (seconds < 0) {
        seconds += kSecondsPerDay;
        --days;
    }
    // Outside about +-5.8 million years the day count does not fit the calendar's int.
    if (days < -2'000'000'000 || days > 2'000'000'000) {
        return false;
    }
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    const int y = static_cast<int>(ymd.year());
    if (y < 0 || y > 9999) {
        return false;
    }
    r.Year = static_cast<uint16_t>(y);
    r.Month = static_cast<uint16_t>(static_cast<unsigned>(ymd.month()));
    r.Day = static_cast<uint16_t>(static_cast<unsigned>(ymd.day()));
    r.Hour = static_cast<uint16_t>(seconds / 3600);
    r.Minute = static_cast<uint16_t>(seconds / 60 % 60);
    r.Second = static_cast<uint16_t>(seconds % 60);
    return true;
}

void RecordToRow(const LOGDATA& r, NormalRow& row) {
    row.time = RecordTime(r);
    row.rsoc = r.Rsoc;
    row.temp = r.Temp;
    row.volt = r.Volt;
    row.ite = r.Ite;
    row.temp2 = r.Temp2;
    row.acurrent = r.Acurrent;
    row.maxCellVolt = r.MaxCellVolt;
    row.minCellVolt = r.MinCellVolt;
    row.minDcurrent = r.MinDcurrent;
}

void RecordToRow(const LOGDATA& r, ExtendedRow& row) {
    RecordToRow(r, row.figures);
    std::memcpy(row.items, r.Item, sizeof row.items);
}

namespace {

bool FiguresToRecord(const NormalRow& row, LOGDATA& r) {
    if (!SetRecordTime(row.time, r)) {
        return false;
    }
    r.Rsoc = row.rsoc;
    r.Temp = row.temp;
    r.Volt = row.volt;
    r.Ite = row.ite;
    r.Temp2 = row.temp2;
    r.Acurrent = row.acurrent;
    r.MaxCellVolt = row.maxCellVolt;
    r.MinCellVolt = row.minCellVolt;
    r.MinDcurrent = row.minDcurrent;
    return true;
}

} // namespace

bool RowToRecord(const NormalRow& row, LOGDATA& r) {
    if (!FiguresToRecord(row, r)) {
        return false;
    }
    MirrorFiguresToItems(r);
    return true;
}

bool RowToRecord(const ExtendedRow& row, LOGDATA& r) {
    if (!FiguresToRecord(row.figures, r)) {
        return false;
    }
    std::memcpy(r.Item, row.items, sizeof r.Item);
    return true;
}
