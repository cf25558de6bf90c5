#include "common/CrtConvert.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>

namespace {

size_t SkipSpace(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) {
        ++i;
    }
    return i;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

locale_t CLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Powers of ten that a double holds exactly.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

} // namespace

std::string_view TrimCSpace(std::string_view text) {
    size_t b = 0;
    size_t e = text.size();
    while (b < e && IsCSpace(text[b])) {
        ++b;
    }
    while (e > b && IsCSpace(text[e - 1])) {
        --e;
    }
    return text.substr(b, e - b);
}

int32_t StrToLong32(std::string_view text, size_t* consumed) {
    size_t i = SkipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const size_t firstDigit = i;
    // Accumulate the magnitude; anything beyond 2^31 saturates.
    constexpr uint64_t kLimit = uint64_t{1} << 31;
    uint64_t magnitude = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (magnitude <= kLimit) {
            magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
        }
        ++i;
    }
    if (i == firstDigit) {
        if (consumed) {
            *consumed = 0;
        }
        return 0;
    }
    if (consumed) {
        *consumed = i;
    }
    if (negative) {
        return magnitude >= kLimit ? std::numeric_limits<int32_t>::min() : -static_cast<int32_t>(magnitude);
    }
    return magnitude >= kLimit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(magnitude);
}

int32_t StrToLong32(std::string_view text) {
    return StrToLong32(text, nullptr);
}

namespace {

// strtoul for an unsigned long of 32 bits in base 10 or 16: blanks, a sign (a minus negates modulo
// 2^32), in base 16 "0x" before a hexadecimal digit, then digits; a value past 32 bits saturates.
uint32_t StrToULong32Base(std::string_view text, unsigned base) {
    size_t i = SkipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // "0x" counts as a prefix only when a hexadecimal digit follows; otherwise the "0" is the number.
    if (base == 16 && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        HexDigit(text[i + 2]) >= 0) {
        i += 2;
    }
    uint64_t value = 0;
    bool overflow = false;
    while (i < text.size()) {
        const int d = HexDigit(text[i]);
        if (d < 0 || static_cast<unsigned>(d) >= base) {
            break;
        }
        if (!overflow) {
            value = value * base + static_cast<uint64_t>(d);
            overflow = value > 0xFFFFFFFFu;
        }
        ++i;
    }
    if (overflow) {
        return 0xFFFFFFFFu;
    }
    const auto v = static_cast<uint32_t>(value);
    return negative ? static_cast<uint32_t>(0u - v) : v;
}

} // namespace

uint32_t StrToULong32(std::string_view text) {
    return StrToULong32Base(text, 10);
}

uint32_t StrToULong32Hex(std::string_view text) {
    return StrToULong32Base(text, 16);
}

double StrToDouble(std::string_view text, size_t* consumed) {
    // Fast path for the plain "[-]digits[.digits]" texts the tool writes itself: with at most 15
    // significant digits and an exact power of ten, one division rounds correctly, exactly as strtod.
    size_t i = SkipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint64_t mantissa = 0;
    int digits = 0;
    int fractionDigits = 0;
    const size_t intStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        mantissa = mantissa * 10 + static_cast<uint64_t>(text[i] - '0');
        ++digits;
        ++i;
    }
    bool sawDigits = i > intStart;
    if (i < text.size() && text[i] == '.') {
        ++i;
        const size_t fracStart = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            mantissa = mantissa * 10 + static_cast<uint64_t>(text[i] - '0');
            ++digits;
            ++fractionDigits;
            ++i;
        }
        sawDigits = sawDigits || i > fracStart;
    }
    const bool plainEnd =
        i >= text.size() || !(text[i] == 'e' || text[i] == 'E' || text[i] == 'x' || text[i] == 'X' ||
                              text[i] == 'n' || text[i] == 'N' || text[i] == 'i' || text[i] == 'I');
    if (sawDigits && plainEnd && digits <= 15) {
        if (consumed) {
            *consumed = i;
        }
        double v = static_cast<double>(mantissa);
        if (fractionDigits > 0) {
            v /= kExactPow10[fractionDigits];
        }
        return negative ? -v : v;
    }

    // Everything else (exponents, long mantissas, inf/nan, hexadecimal floats) goes to strtod in the
    // C locale, on a terminated copy.
    std::string copy(text);
    char* end = nullptr;
    const double v = strtod_l(copy.c_str(), &end, CLocale());
    if (consumed) {
        *consumed = static_cast<size_t>(end - copy.c_str());
    }
    return v;
}

double StrToDouble(std::string_view text) {
    return StrToDouble(text, nullptr);
}
