/*
 * Parses a duration with an optional unit letter, and a communication type name, into numbers; any
 * text that does not fit gives nothing.
 */
#include "cli/CliValues.h"

std::optional<uint64_t> ParseDurationSeconds(const QString& text) {
    constexpr uint64_t kMaxSeconds = 366ull * 24 * 3600;
    if (text.isEmpty()) {
        return std::nullopt;
    }
    uint64_t unit = 1;
    QString number = text;
    switch (text.back().toLatin1()) {
    case 's':
        unit = 1;
        break;
    case 'm':
        unit = 60;
        break;
    case 'h':
        unit = 3600;
        break;
    case 'd':
        unit = 24 * 3600;
        break;
    // With no unit letter an 's' is appended, so the chop below strips it again: "90" and "90s"
    // both give 90 and "5m" gives 300, while "367d" gives 31,708,800, which is over the limit of
    // 31,622,400 and is refused. The product is taken in 64 bits, so no count that fits in 32 bits
    // can overflow it.
    default:
        number = text + QLatin1Char('s');
        break;
    }
    number.chop(1);
    const std::optional<uint32_t> n = ParseDecimal(number, 1, UINT32_MAX);
    if (!n || *n * unit > kMaxSeconds) {
        return std::nullopt;
    }
    return *n * unit;
}

std::optional<uint16_t> ParseCommType(const QString& text) {
    if (text.compare(QLatin1String("I2C"), Qt::CaseInsensitive) == 0) {
        return 0;
    }
    if (text.compare(QLatin1String("SOLO"), Qt::CaseInsensitive) == 0) {
        return 1;
    }
    return std::nullopt;
}
