#pragma once
// How a record's values become texts: the item modes (Dec, Hex16, Temp, Hex32), the cells of a list
// row in both operating modes, and the date and time texts. The list, the log file, the CSV export
// and the log item refresh all format through here.

#include "log/LogData.h"
#include "settings/IniSetting.h"

#include <QString>

#include <array>
#include <cstdint>

struct LogItemText {
    char text[16];
    int length;
    bool consumedNext; // Hex32: item i + 1 went into this text
};

// The text of item i of a record by an item mode (unknown modes as Dec). A Hex32 item takes the next
// item as its upper half; item 28 takes 0.
LogItemText FormatLogItem(const LOGDATA& record, int i, int32_t mode);
QString FormatLogItemQ(const LOGDATA& record, int i, int32_t mode);

// Appends the item text at p and returns the end; 16 characters are always enough.
char* AppendLogItem(char* p, const LOGDATA& record, int i, int32_t mode);

// "%.1f" of a temperature, as printf gives it in the C locale; room: kMaxFixedChars.
char* AppendTenths(char* p, double value);

// Which item cells of an extended-mode list row show a text: a Hex32 item consumes the next item,
// whose cell stays empty, and the scan goes on after it.
std::array<bool, kLogItemCount> ShownItemCells(const std::array<tagLOGITEM, kLogItemCount>& items);

// "%04d/%02d/%02d" and "%02d:%02d:%02d" of the record's date and time; "<date> <time>" for files.
QString RecordDateText(const LOGDATA& record);
QString RecordTimeText(const LOGDATA& record);
char* AppendRecordDateTime(char* p, const LOGDATA& record, char separator);
char* AppendRecordDate(char* p, const LOGDATA& record);
char* AppendRecordTime(char* p, const LOGDATA& record);

// List columns.
inline constexpr int kNormalColumnCount = 12;   // Date .. MinDcurrent[uV], Message
inline constexpr int kExtendedColumnCount = 35; // Date .. Volt[mV], 29 items, Message
inline constexpr int kFirstItemColumn = 5;
inline int MessageColumn(bool extended) { return extended ? 34 : 11; }
inline constexpr const char* kDashes = "-----";

struct RowFormat {
    bool extended = false;
    const std::array<tagLOGITEM, kLogItemCount>* items = nullptr; // the settings' item table
    std::array<bool, kLogItemCount> shown{};                      // ShownItemCells(*items), extended mode
};

// The text of one cell of a record's row. `dashes`: the row was added while a QX81C was detected,
// so the Temp2 cell (normal mode) or item 4's cell (extended mode) reads "-----".
QString RecordCellText(const LOGDATA& record, int column, const RowFormat& format, bool dashes);
