#pragma once
// A measurement block becomes one log record, stamped with the local time at which the window
// processed it.

#include "log/LogData.h"

#include <QString>

#include <cstdint>

struct LocalDateTime {
    bool valid = false;
    uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

LocalDateTime CurrentLocalTime();

// The local time `seconds` after `start` on the calendar, as a clock that is never changed would
// show it (no daylight-saving steps); `start` must be valid. For runs made in simulated time.
LocalDateTime LocalDateTimeAfter(const LocalDateTime& start, int64_t seconds);

// Puts the date and time into a record; an unknown local time gives 0/0/0 and hour, minute and second
// of -1 (0xFFFF).
void StampRecord(LOGDATA& record, const LocalDateTime& when);

// A zero-filled record with ListRow, the time stamp and every field the block carries.
LOGDATA MakeMeasurementRecord(const uint8_t* payload /* P0..P63 */, int32_t listRow,
                              const LocalDateTime& when);

// The battery picture (bitmap resource number 133-144) for an RSOC value taken as 8 bits.
int BatteryBitmapFor(uint8_t rsoc);
inline constexpr int kBatteryNoSample = 144; // grey empty battery, also shown before the first sample

// Texts of the "Current value" panel: RSOC "%u", temperatures "%0.1f", "-----" for the ambient
// temperature of a QX81C.
struct PanelTexts {
    QString rsoc;
    QString cellTemp;
    QString ambientTemp;
};
PanelTexts MakePanelTexts(uint32_t rsoc, double temp, double temp2, bool isQX81C);
