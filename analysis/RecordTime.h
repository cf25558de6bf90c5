#pragma once
// Time stamps of log records as numbers. A record carries the local date and time of its sample
// without a time zone, so a stamp is counted in seconds from 1970/01/01 00:00:00 of that same clock:
// differences between stamps are elapsed seconds (a clock change shows as a jump).

#include "log/LogData.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar. Any numbers give a defined
// result (a damaged record's fields too); only real dates give meaningful ones.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day);

// The date of a day number of DaysFromCivil.
struct CivilDate {
    int64_t year, month, day;
};
CivilDate CivilFromDays(int64_t days);

// The date and time of a number of seconds from 1970/01/01 00:00:00 (negative ones before it).
struct CivilDateTime {
    CivilDate date;
    int64_t hour, minute, second;
};
CivilDateTime CivilFromSeconds(int64_t seconds);

// True for a date and time that exist: no month 13, no February 30, no 24:00:00.
bool IsRealDateTime(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second);

// Seconds of a date and time from 1970/01/01 00:00:00.
inline int64_t CivilSeconds(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                            int64_t second) {
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

// The time stamp of a record in seconds.
inline int64_t RecordTimeS(const LOGDATA& r) {
    return CivilSeconds(r.Year, r.Month, r.Day, r.Hour, r.Minute, r.Second);
}

// The same for records taken in order: neighbouring records mostly share their date, so the day
// number is computed again only when the date changes.
class CRecordClock {
public:
    int64_t Seconds(const LOGDATA& r) {
        const uint64_t date = static_cast<uint64_t>(r.Year) << 32 | static_cast<uint64_t>(r.Month) << 16 | r.Day;
        if (date != m_date) {
            m_date = date;
            m_days = DaysFromCivil(r.Year, r.Month, r.Day);
        }
        return m_days * 86400 + int64_t{r.Hour} * 3600 + int64_t{r.Minute} * 60 + int64_t{r.Second};
    }

private:
    uint64_t m_date = ~uint64_t{0};
    int64_t m_days = 0;
};

// "YYYY/MM/DD HH:MM:SS" as the log file writes it (blanks around it allowed; one or two digits for
// month, day, hour, minute and second): the seconds, or nothing for any other text or an impossible
// date such as 2024/02/30.
std::optional<int64_t> ParseLogTimeS(QStringView text);

// The stamp as the log file writes it: "YYYY/MM/DD HH:MM:SS".
QString LogTimeText(int64_t seconds);

// A length of time: "h:mm:ss" ("0:00:05", "27:46:40" is written "1 d 3:46:40" from one day on);
// negative lengths get a leading "-".
QString DurationText(int64_t seconds);
