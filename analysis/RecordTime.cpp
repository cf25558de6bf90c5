/*
 * Converts between record dates and times and a running count of seconds, and formats stamps and
 * durations as text. DaysFromCivil and CivilFromDays are inverse day-number conversions that
 * CivilFromSeconds, IsRealDateTime and ParseLogTimeS build on. IsRealDateTime checks a date by
 * converting it to days and back, so a parsed stamp is accepted only if the round trip returns it
 * unchanged.
 */
#include "analysis/RecordTime.h"

#include "common/TextFormat.h"

#include <QRegularExpression>

int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    // Counted in eras of 400 years from a year that starts in March, so the leap day is the last day
    // of its year.
    year -= month <= 2 ? 1 : 0;
    // Floor division for negative years, so every era starts on a multiple of 400 years. Example
    // 1970/01/01: year becomes 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4 *
    // 146097 + 135080 - 719468 = 0.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

CivilDate CivilFromDays(int64_t days) {
    days += 719468;
    // The same floor for days before the first era; 146097 is the number of days in 400 Gregorian
    // years.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

namespace {

int64_t FloorDiv(int64_t a, int64_t b) {
    // Rounds toward minus infinity where C++ division truncates toward zero: FloorDiv(-1, 86400)
    // is -1, not 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

CivilDateTime CivilFromSeconds(int64_t seconds) {
    // With floor division, inDay is always in 0..86399, so -1 s becomes 1969/12/31 23:59:59 and
    // not a negative time of day.
    const int64_t days = FloorDiv(seconds, 86400);
    const int64_t inDay = seconds - days * 86400;
    return {CivilFromDays(days), inDay / 3600, inDay / 60 % 60, inDay % 60};
}

bool IsRealDateTime(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second) {
    if (month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59) {
        return false;
    }
    // The day number wraps an impossible day into the next month (2024/02/30 lands on 2024/03/01),
    // so the converted date no longer matches and the check fails.
    const CivilDate back = CivilFromDays(DaysFromCivil(year, month, day));
    return back.year == year && back.month == month && back.day == day;
}

std::optional<int64_t> ParseLogTimeS(QStringView text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*([0-9]{4})/([0-9]{1,2})/([0-9]{1,2})\s+([0-9]{1,2}):([0-9]{1,2}):([0-9]{1,2})\s*$)"));
    const QRegularExpressionMatch m = pattern.match(text.toString());
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    int64_t f[6];
    for (int i = 0; i < 6; ++i) {
        // The pattern allows at most four digits per field, so toLongLong cannot overflow and
        // every capture is a number.
        f[i] = m.capturedView(i + 1).toLongLong();
    }
    if (!IsRealDateTime(f[0], f[1], f[2], f[3], f[4], f[5])) {
        return std::nullopt;
    }
    return CivilSeconds(f[0], f[1], f[2], f[3], f[4], f[5]);
}

QString LogTimeText(int64_t seconds) {
    const CivilDateTime c = CivilFromSeconds(seconds);
    return QFormat("%04lld/%02lld/%02lld %02lld:%02lld:%02lld", static_cast<long long>(c.date.year),
                   static_cast<long long>(c.date.month), static_cast<long long>(c.date.day),
                   static_cast<long long>(c.hour), static_cast<long long>(c.minute),
                   static_cast<long long>(c.second));
}

QString DurationText(int64_t seconds) {
    const char* sign = seconds < 0 ? "-" : "";
    // The magnitude as unsigned, so the most negative value has one too.
    const uint64_t s = seconds < 0 ? uint64_t{0} - static_cast<uint64_t>(seconds) : static_cast<uint64_t>(seconds);
    // Hours are taken modulo 24 because whole days are shown separately: 100000 s gives 1 day, 3
    // h, 46 min, 40 s.
    const auto h = static_cast<unsigned long long>(s / 3600 % 24);
    const auto m = static_cast<unsigned long long>(s / 60 % 60);
    const auto sec = static_cast<unsigned long long>(s % 60);
    const auto days = static_cast<unsigned long long>(s / 86400);
    if (days == 0) {
        return QFormat("%s%llu:%02llu:%02llu", sign, h, m, sec);
    }
    return QFormat("%s%llu d %llu:%02llu:%02llu", sign, days, h, m, sec);
}
