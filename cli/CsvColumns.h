#pragma once
// The columns of a CSV export chosen on the command line: a comma-separated list of
//   - names: Date, Time, RSOC, Temp, Volt, an item's name from the settings, or Item1 to Item29
//     (any letter case; an item name that itself holds a comma must be given by number);
//   - numbers: 1 = Date, 2 = Time, 3 = RSOC, 4 = Temp, 5 = Volt, 6 to 34 = Item1 to Item29;
//   - ranges of numbers such as 6-10;
//   - "all".
// The file always holds the chosen columns in the window's order, whatever order they are named in.

#include "log/CsvExport.h"
#include "settings/IniSetting.h"

#include <QString>

#include <array>
#include <optional>

std::optional<CCsvColumnChecks> ParseCsvColumns(const QString& columnList,
                                                const std::array<tagLOGITEM, kLogItemCount>& items,
                                                QString* error);
