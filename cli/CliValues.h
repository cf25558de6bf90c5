#pragma once
// The values the commands take from the command line, checked strictly: a script that passes a typo
// gets a usage error instead of a silently different number.

#include <QString>

#include <cstdint>
#include <optional>

// Hexadecimal as the window's edits are typed: an optional 0x or 0X, then 1 to 8 hexadecimal digits
// of either case, nothing else; the value at most `max`.
std::optional<uint32_t> ParseHexValue(const QString& text, uint32_t max);

// A whole decimal number in [min, max].
std::optional<uint32_t> ParseDecimal(const QString& text, uint32_t min, uint32_t max);

// A duration: a positive decimal number of seconds, or one followed by s, m, h or d; at most 366 days.
std::optional<uint64_t> ParseDurationSeconds(const QString& text);

// "I2C" gives 0 and "SOLO" gives 1, in any letter case.
std::optional<uint16_t> ParseCommType(const QString& text);
