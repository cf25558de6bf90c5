#pragma once
// Number conversions with the rules of a C runtime whose `long` is 32 bits.
//
// Files and edit fields of the tool are read "by the C library's rules": leading white space, an
// optional sign, digits up to the first character that does not fit, no digits giving 0. Linux has a
// 64-bit `long`, so strtol/strtoul would give other answers for long inputs; these helpers keep the
// 32-bit results. The "lower 16 bits" and "cut to the field's width" rules are explicit casts done by
// the callers after these conversions.

#include <cstdint>
#include <string_view>

// Decimal, signed 32-bit. Overflow saturates to INT32_MAX / INT32_MIN.
int32_t StrToLong32(std::string_view text);

// Decimal, unsigned 32-bit, as strtoul with base 10: a leading '-' negates the result modulo 2^32,
// overflow gives 0xFFFFFFFF. Reads back every "%u" text of a 32-bit value.
uint32_t StrToULong32(std::string_view text);

// Hexadecimal, unsigned 32-bit. An optional 0x/0X prefix is skipped; a leading '-' negates the
// result modulo 2^32 (as strtoul does); overflow gives 0xFFFFFFFF.
uint32_t StrToULong32Hex(std::string_view text);

// Decimal fraction, as strtod in the C locale (whatever the process locale says).
double StrToDouble(std::string_view text);

// Same as above, but also tells how many characters were consumed (0 when nothing converted).
int32_t StrToLong32(std::string_view text, size_t* consumed);
double StrToDouble(std::string_view text, size_t* consumed);

// True for the characters isspace() accepts in the C locale.
constexpr bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text with C white space removed at both ends.
std::string_view TrimCSpace(std::string_view text);
