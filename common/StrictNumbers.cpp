/*
 * Strict parsers that build the value digit by digit and reject any character outside the digit
 * set instead of stopping at it.
 */
#include "common/StrictNumbers.h"

std::optional<uint32_t> ParseHexValue(const QString& text, uint32_t max) {
    QString digits = text;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        digits = digits.mid(2);
    }
    // Eight hex digits fit 32 bits, so the value below cannot overflow; "0x" alone leaves nothing
    // and fails.
    if (digits.isEmpty() || digits.size() > 8) {
        return std::nullopt;
    }
    uint32_t value = 0;
    for (const QChar c : digits) {
        const int d = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        if (d < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<uint32_t>(d);
    }
    if (value > max) {
        return std::nullopt;
    }
    return value;
}

std::optional<uint32_t> ParseDecimal(const QString& text, uint32_t min, uint32_t max) {
    // Ten digits can exceed 32 bits (9999999999), hence the 64-bit accumulator and the range check
    // after the loop.
    if (text.isEmpty() || text.size() > 10) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
        value = value * 10 + static_cast<uint64_t>(c.unicode() - '0');
    }
    if (value < min || value > max) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}
