#pragma once
// The values the commands take from the command line, checked strictly: a script that passes a typo
// gets a usage error instead of a silently different number.

#include "common/StrictNumbers.h" // ParseHexValue, ParseDecimal

#include <QString>

#include <cstdint>
#include <optional>

// A duration: a positive decimal number of seconds, or one followed by s, m, h or d; at most 366 days.
std::optional<uint64_t> ParseDurationSeconds(const QString& text);

// "I2C" gives 0 and "SOLO" gives 1, in any letter case.
std::optional<uint16_t> ParseCommType(const QString& text);
