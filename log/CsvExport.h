#pragma once
// The CSV export of the log: the ticked ones of 34 columns (date, time, RSOC, Temp, Volt and the 29
// items), a header line and one line per record, Windows-1252 with CR LF.

#include "log/LogFileResult.h"
#include "log/LogRecords.h"
#include "settings/IniSetting.h"

#include <QString>

#include <array>
#include <cstdint>

inline constexpr int kCsvColumnCount = 34;
inline constexpr int kCsvCheckCount = 35; // the columns and "All"
inline constexpr int kCsvAllCheck = 34;

// The 35 check states of the export dialog (index 34 is "All", not a column), with the rules of its
// check boxes. The window keeps one across openings; the dialog works on a copy and hands it back on
// "Save ...".
class CCsvColumnChecks {
public:
    CCsvColumnChecks() { m_states.fill(1); } // everything ticked

    bool IsTicked(int index) const { return index >= 0 && index < kCsvCheckCount && m_states[index] != 0; }
    void SetTicked(int index, bool ticked);

    // A click on column box j inverts it; unticking a column also unticks "All". Ticking every column
    // by hand does not tick "All".
    void ClickColumn(int column);
    // A click on "All": all 35 become unticked if "All" was ticked, otherwise all 35 become ticked.
    void ClickAll();
    // False when nothing at all is ticked: the export is refused.
    bool AnyTicked() const;

    const std::array<int32_t, kCsvCheckCount>& States() const { return m_states; }

private:
    std::array<int32_t, kCsvCheckCount> m_states{};
};

// Header text of column j: "Date", "Time", "RSOC", "Temp", "Volt", then the item names.
QString CsvColumnHeader(int column, const std::array<tagLOGITEM, kLogItemCount>& items);

// A field as a spreadsheet reads it back: a text with ",", a quote or a line break is put in quotes,
// its quotes doubled; any other text stays as it is.
QString CsvQuote(const QString& field);

// Writes the file through a temporary file renamed over `path` only when all was written. Item
// fields are written by their own modes (a Hex32 field holds the pair; the partner keeps its own).
LogFileResult SaveCsvFile(const QString& path, const CLogRecords& records,
                          const std::array<tagLOGITEM, kLogItemCount>& items, const CCsvColumnChecks& checks);
// The same file with the records of `range` only (cut to the log).
LogFileResult SaveCsvFile(const QString& path, const CLogRecords& records,
                          const std::array<tagLOGITEM, kLogItemCount>& items, const CCsvColumnChecks& checks,
                          RecordRange range);
