/*
 * Converts between LOGDATA records and the packed rows of the numpy arrays, in both directions.
 * CRowClock turns a record's date fields into datetime64 seconds and caches the validity check of
 * the last date seen, so consecutive records of one day are checked once. SetRecordTime does the
 * reverse. Normal rows carry only the figures, so RowToRecord derives the items from them, while
 * extended rows copy their items whole.
 */
#include "python/bindings/RecordRows.h"

#include "log/LogFileParser.h"

#include <cstring>

int64_t CRowClock::Time(const LOGDATA& r) {
    // Year, month and day are packed into one key: the year from bit 32, the month from bit 16 and
    // the day from bit 0. Each part is 16 bits wide, so the top 16 bits stay zero, the initial
    // all-ones m_date never matches, and the first record is always checked.
    const uint64_t date = uint64_t{r.Year} << 32 | uint64_t{r.Month} << 16 | r.Day;
    if (date != m_date) {
        m_date = date;
        m_bRealDate = IsRealDateTime(r.Year, r.Month, r.Day, 0, 0, 0);
    }
    // The date check is cached, but the time fields are checked on every record; an hour of 24
    // gives kNotATime, not the next day.
    if (!m_bRealDate || r.Hour > 23 || r.Minute > 59 || r.Second > 59) {
        return kNotATime;
    }
    return m_clock.Seconds(r);
}

bool SetRecordTime(int64_t time, LOGDATA& r) {
    if (time == kNotATime) {
        r.Year = r.Month = r.Day = r.Hour = r.Minute = r.Second = 0;
        return true;
    }
    // Outside about +-25 million years the day arithmetic would overflow; such years are refused anyway.
    constexpr int64_t kLimitS = int64_t{1} << 49;
    if (time < -kLimitS || time > kLimitS) {
        return false;
    }
    const CivilDateTime c = CivilFromSeconds(time);
    // Only four-digit years fit the record; a time far enough before 1970 gives a negative year
    // and is refused.
    if (c.date.year < 0 || c.date.year > 9999) {
        return false;
    }
    r.Year = static_cast<uint16_t>(c.date.year);
    r.Month = static_cast<uint16_t>(c.date.month);
    r.Day = static_cast<uint16_t>(c.date.day);
    r.Hour = static_cast<uint16_t>(c.hour);
    r.Minute = static_cast<uint16_t>(c.minute);
    r.Second = static_cast<uint16_t>(c.second);
    return true;
}

void RecordToRow(const LOGDATA& r, NormalRow& row, CRowClock& clock) {
    row.time = clock.Time(r);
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

void RecordToRow(const LOGDATA& r, ExtendedRow& row, CRowClock& clock) {
    RecordToRow(r, row.figures, clock);
    // The item array is copied byte for byte, all kLogItemCount uint32 values.
    std::memcpy(row.items, r.Item, sizeof row.items);
}

namespace {

bool FiguresToRecord(const NormalRow& row, LOGDATA& r) {
    // A refused time returns before any field is written, so the figures are not set either.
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
    // The items are derived from the figures just set, so this call must follow FiguresToRecord.
    MirrorFiguresToItems(r);
    return true;
}

bool RowToRecord(const ExtendedRow& row, LOGDATA& r) {
    if (!FiguresToRecord(row.figures, r)) {
        return false;
    }
    // The row's items are taken as they stand, not derived from its figures, so the two may
    // disagree.
    std::memcpy(r.Item, row.items, sizeof r.Item);
    return true;
}
