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

// Inline fast paths for the plain texts the tool writes itself: "[-]digits" (up to 9 digits),
// "[-]digits.digits" (up to 15 digits) and "0x" with 1 to 8 hexadecimal digits. Any other text goes to
// the exact conversions above, so the result is always theirs; only the cost differs.

inline bool PlainDigits(const char* p, const char* end, uint64_t& value) {
    if (p == end) {
        return false;
    }
    uint64_t v = 0;
    for (; p < end; ++p) {
        const unsigned d = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
        if (d > 9) {
            return false;
        }
        v = v * 10 + d;
    }
    value = v;
    return true;
}

inline int32_t StrToLong32Fast(std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    uint64_t v = 0;
    if (end - p <= 9 && PlainDigits(p, end, v)) {
        return negative ? -static_cast<int32_t>(v) : static_cast<int32_t>(v);
    }
    return StrToLong32(text);
}

inline uint32_t StrToULong32Fast(std::string_view text) {
    uint64_t v = 0;
    if (text.size() <= 9 && PlainDigits(text.data(), text.data() + text.size(), v)) {
        return static_cast<uint32_t>(v);
    }
    return StrToULong32(text);
}

inline uint32_t StrToULong32HexFast(std::string_view text) {
    if (text.size() >= 3 && text.size() <= 10 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        uint32_t v = 0;
        size_t i = 2;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            unsigned d;
            if (c >= '0' && c <= '9') {
                d = static_cast<unsigned>(c - '0');
            } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
                d = static_cast<unsigned>((c | 0x20) - 'a' + 10);
            } else {
                break;
            }
            v = v << 4 | d;
        }
        if (i == text.size()) {
            return v;
        }
    }
    return StrToULong32Hex(text);
}

inline double StrToDoubleFast(std::string_view text) {
    // The same arithmetic as the exact conversion's own fast path: with at most 15 significant digits
    // and an exact power of ten, one division rounds correctly.
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = text.data();
    const char* end = p + text.size();
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    const char* dot = p;
    while (dot < end && *dot != '.') {
        ++dot;
    }
    uint64_t whole = 0;
    uint64_t fraction = 0;
    const auto intDigits = dot - p;
    const auto fracDigits = dot < end ? end - dot - 1 : 0;
    if (intDigits >= 1 && intDigits + fracDigits <= 15 && PlainDigits(p, dot, whole) &&
        (dot == end || PlainDigits(dot + 1, end, fraction))) {
        double v = static_cast<double>(whole * static_cast<uint64_t>(kPow10[fracDigits]) + fraction);
        if (fracDigits > 0) {
            v /= kPow10[fracDigits];
        }
        return negative ? -v : v;
    }
    return StrToDouble(text);
}

// True for the characters isspace() accepts in the C locale.
constexpr bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text with C white space removed at both ends.
std::string_view TrimCSpace(std::string_view text);
