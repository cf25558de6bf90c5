/*
 * Turns a decoded measurement block into a time-stamped LOGDATA record, moves a local time by
 * whole seconds on the calendar, and picks the battery picture and panel texts. Both time
 * functions return a LocalDateTime whose valid flag StampRecord checks before copying the fields.
 */
#include "measure/MeasurementRecord.h"

#include "common/TextFormat.h"
#include "link/Protocol.h"

#include <QDate>

#include <cstring>
#include <ctime>

LocalDateTime CurrentLocalTime() {
    LocalDateTime t;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // If either call fails, valid stays false, and StampRecord writes the unknown-time pattern.
    if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &tm)) {
        return t;
    }
    t.valid = true;
    t.year = static_cast<uint16_t>(tm.tm_year + 1900);
    t.month = static_cast<uint16_t>(tm.tm_mon + 1);
    t.day = static_cast<uint16_t>(tm.tm_mday);
    t.hour = static_cast<uint16_t>(tm.tm_hour);
    t.minute = static_cast<uint16_t>(tm.tm_min);
    t.second = static_cast<uint16_t>(tm.tm_sec);
    return t;
}

LocalDateTime LocalDateTimeAfter(const LocalDateTime& start, int64_t seconds) {
    // Seconds into the start day plus the shift; this may be negative or more than a day.
    const int64_t ofDay = int64_t{start.hour} * 3600 + start.minute * 60 + start.second + seconds;
    // Floor division: ofDay = -1 gives days = -1 and rest 86399, i.e. 23:59:59 the day before;
    // 90000 gives day +1 and rest 3600, i.e. 01:00:00.
    const int64_t days = ofDay >= 0 ? ofDay / 86400 : -((-ofDay + 86399) / 86400);
    const int64_t rest = ofDay - days * 86400;
    const QDate date = QDate(start.year, start.month, start.day).addDays(days);
    LocalDateTime t;
    // An invalid start date yields an invalid QDate, so the result is invalid too, as is any year
    // outside 1..9999.
    t.valid = date.isValid() && date.year() >= 1 && date.year() <= 9999;
    if (t.valid) {
        t.year = static_cast<uint16_t>(date.year());
        t.month = static_cast<uint16_t>(date.month());
        t.day = static_cast<uint16_t>(date.day());
        t.hour = static_cast<uint16_t>(rest / 3600);
        t.minute = static_cast<uint16_t>(rest / 60 % 60);
        t.second = static_cast<uint16_t>(rest % 60);
    }
    return t;
}

void StampRecord(LOGDATA& r, const LocalDateTime& when) {
    if (when.valid) {
        r.Year = when.year;
        r.Month = when.month;
        r.Day = when.day;
        r.Hour = when.hour;
        r.Minute = when.minute;
        r.Second = when.second;
    } else {
        r.Year = r.Month = r.Day = 0;
        r.Hour = r.Minute = r.Second = 0xFFFF;
    }
}

LOGDATA MakeMeasurementRecord(const uint8_t* payload, int32_t listRow, const LocalDateTime& when) {
    LOGDATA r;
    std::memset(&r, 0, sizeof r);
    const MeasurementBlock m = DecodeMeasurementBlock(payload);
    r.ListRow = listRow;
    StampRecord(r, when);
    r.Rsoc = m.Rsoc;
    r.Temp = m.Temp;
    r.Volt = m.Volt;
    r.Ite = m.Ite;
    r.Temp2 = m.Temp2;
    r.Acurrent = m.Acurrent;
    r.MaxCellVolt = m.MaxCellVolt;
    r.MinCellVolt = m.MinCellVolt;
    r.MinDcurrent = m.MinDcurrent;
    // All 29 items are copied from the block.
    for (int k = 0; k < 29; ++k) {
        r.Item[k] = m.Item[k];
    }
    return r;
}

int BatteryBitmapFor(uint8_t rsoc) {
    // The picture numbers do not follow the fill order: 133 is the 71-80 picture.
    if (rsoc <= 4)
        return 134;
    if (rsoc <= 10)
        return 135;
    if (rsoc <= 20)
        return 136;
    if (rsoc <= 30)
        return 137;
    if (rsoc <= 40)
        return 138;
    if (rsoc <= 50)
        return 139;
    if (rsoc <= 60)
        return 140;
    if (rsoc <= 70)
        return 141;
    if (rsoc <= 80)
        return 133;
    if (rsoc <= 90)
        return 142;
    if (rsoc <= 100)
        return 143;
    return kBatteryNoSample;
}

PanelTexts MakePanelTexts(uint32_t rsoc, double temp, double temp2, bool isQX81C) {
    PanelTexts t;
    t.rsoc = QFormat("%u", rsoc);
    t.cellTemp = QFormat("%0.1f", temp);
    // For a QX81C, temp2 is never shown.
    t.ambientTemp = isQX81C ? QStringLiteral("-----") : QFormat("%0.1f", temp2);
    return t;
}
