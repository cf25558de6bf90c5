/*
 * Checks how record times convert. Dates count as days from 1970/01/01 under the Gregorian leap
 * rules. The record clock, fed records one after another, must agree with the direct conversion.
 * The log's "yyyy/mm/dd hh:mm:ss" stamp is parsed strictly and printed back, and durations are
 * written as text.
 */
#include "analysis/RecordTime.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

TEST(RecordTime, DaysFromCivilCountsFromTheEpochAcrossLeapYears) {
    EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(DaysFromCivil(1969, 12, 31), -1);
    // The count 11017 includes the leap day 2000/02/29, which exists because 2000 is divisible by
    // 400.
    EXPECT_EQ(DaysFromCivil(2000, 3, 1), 11017);     // 2000 is a leap year
    EXPECT_EQ(DaysFromCivil(2024, 3, 1) - DaysFromCivil(2024, 2, 28), 2);
    // 2100 is divisible by 100 but not by 400, so February has no 29th and the two dates are one
    // day apart.
    EXPECT_EQ(DaysFromCivil(2100, 3, 1) - DaysFromCivil(2100, 2, 28), 1); // 2100 is not
    // A damaged record (no valid local time: date 0, time 65535) still gives a number.
    EXPECT_NO_FATAL_FAILURE(CivilSeconds(0, 0, 0, 65535, 65535, 65535));
}

TEST(RecordTime, ClockOfRecordsInOrderAgreesWithTheDirectConversion) {
    CRecordClock clock;
    LOGDATA r{};
    // The dates cross a leap day, then go back to 2023, then cross a year boundary, so the clock
    // must also give the right value when a record's date moves backwards.
    for (const auto& [y, mo, d, h] : {std::tuple{2024, 2, 28, 23}, {2024, 2, 29, 0}, {2024, 2, 29, 5},
                                      {2023, 12, 31, 23}, {2024, 1, 1, 0}}) {
        r.Year = static_cast<uint16_t>(y);
        r.Month = static_cast<uint16_t>(mo);
        r.Day = static_cast<uint16_t>(d);
        r.Hour = static_cast<uint16_t>(h);
        r.Minute = 59;
        r.Second = 30;
        EXPECT_EQ(clock.Seconds(r), RecordTimeS(r));
        EXPECT_EQ(LogTimeText(RecordTimeS(r)), QString::asprintf("%04d/%02d/%02d %02d:59:30", y, mo, d, h));
    }
}

TEST(RecordTime, ParsesTheLogFilesStampAndRefusesEverythingElse) {
    const int64_t base = CivilSeconds(2024, 3, 5, 7, 8, 9);
    EXPECT_EQ(ParseLogTimeS(u"2024/03/05 07:08:09"), base);
    // Fields without leading zeros are accepted, and so are surrounding spaces.
    EXPECT_EQ(ParseLogTimeS(u"  2024/3/5 7:8:9 "), base);
    EXPECT_EQ(ParseLogTimeS(u"2024/02/29 00:00:00"), CivilSeconds(2024, 2, 29, 0, 0, 0));
    // Refused here: 2024/02/30 and 2023/02/29, which do not exist; hour 24, minute 60 and second
    // 60; a trailing character; a two-digit year; and '-' as the date separator.
    for (const char16_t* bad : {u"", u"2024/03/05", u"2024-03-05 07:08:09", u"2024/02/30 00:00:00",
                                u"2023/02/29 00:00:00", u"2024/13/01 00:00:00", u"2024/00/10 00:00:00",
                                u"2024/03/05 24:00:00", u"2024/03/05 07:60:00", u"2024/03/05 07:08:60",
                                u"2024/03/05 07:08:09x", u"24/03/05 07:08:09"}) {
        EXPECT_FALSE(ParseLogTimeS(QStringView(bad))) << QString::fromUtf16(bad).toStdString();
    }
    EXPECT_EQ(LogTimeText(base), QStringLiteral("2024/03/05 07:08:09"));
    // Negative seconds count back before the epoch, so -1 is the last second of 1969.
    EXPECT_EQ(LogTimeText(-1), QStringLiteral("1969/12/31 23:59:59"));
}

TEST(RecordTime, DurationsAreHoursMinutesSecondsWithDaysFromOneDayOn) {
    // Days appear only from 86400 s on. For example, 100000 s is 1 d plus 13600 s, which is 3 h 46
    // min 40 s. A negative duration puts its minus sign before the hours.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0:00:00"},      {59, "0:00:59"},          {3600, "1:00:00"},
        {86399, "23:59:59"}, {86400, "1 d 0:00:00"},   {100000, "1 d 3:46:40"},
        {-5, "-0:00:05"},    {10 * 86400 + 61, "10 d 0:01:01"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(DurationText(seconds), QString::fromUtf8(text)) << seconds;
    }
}

} // namespace
