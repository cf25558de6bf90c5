#pragma once
// The rows of a log's numpy array: the record's figures in the layout of the array's structured dtype
// (see RecordDtype), and the conversions between a row and a LOGDATA. Plain C++, no Python.

#include "analysis/RecordTime.h"
#include "log/LogData.h"
#include "settings/IniSetting.h"

#include <cstdint>
#include <limits>

struct NormalRow {
    int64_t time; // datetime64[s]: the local date and time as seconds from 1970-01-01 00:00:00
    uint32_t rsoc; // 4294967295: "Standby"
    double temp;
    uint16_t volt;
    int32_t ite;
    double temp2;
    int16_t acurrent;
    int32_t maxCellVolt;
    int32_t minCellVolt;
    int16_t minDcurrent;
};

struct ExtendedRow {
    NormalRow figures;
    uint32_t items[kLogItemCount];
};

// numpy's NaT: a time stamp that names no date (a damaged line's month 13 or day 0).
inline constexpr int64_t kNotATime = std::numeric_limits<int64_t>::min();

// Records' dates and times as rows' time values, kNotATime where the fields name no real time. For
// records taken in order: a date is checked once per day of the log.
class CRowClock {
public:
    int64_t Time(const LOGDATA& record);

private:
    uint64_t m_date = ~uint64_t{0};
    bool m_bRealDate = false;
    CRecordClock m_clock;
};
// Fills the record's date and time from a row's time value (kNotATime gives all zeros, as a file
// line without a date reads). False when the year is outside 0 to 9999.
bool SetRecordTime(int64_t time, LOGDATA& record);

void RecordToRow(const LOGDATA& record, NormalRow& row, CRowClock& clock);
void RecordToRow(const LOGDATA& record, ExtendedRow& row, CRowClock& clock);
// Back into a zero-filled record. A normal row fills the items that mirror its figures, so an
// extended-mode file written from it holds what the extended-mode program would show for it.
// False as SetRecordTime.
bool RowToRecord(const NormalRow& row, LOGDATA& record);
bool RowToRecord(const ExtendedRow& row, LOGDATA& record);
