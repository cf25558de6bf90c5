#pragma once
// Numbers checked strictly, for text that must say exactly one value (command-line values, the files
// the tool writes and reads back): nothing but the digits (and a 0x prefix) may stand in the text.

#include <QString>

#include <cstdint>
#include <optional>

// Hexadecimal as the window's edits are typed: an optional 0x or 0X, then 1 to 8 hexadecimal digits
// of either case, nothing else; the value at most `max`.
std::optional<uint32_t> ParseHexValue(const QString& text, uint32_t max);

// A whole decimal number in [min, max]: 1 to 10 digits, no sign, no blanks.
std::optional<uint32_t> ParseDecimal(const QString& text, uint32_t min, uint32_t max);
