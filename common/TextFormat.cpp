/*
 * Formats numbers with "." whatever the user's locale: the printf wrappers run vsnprintf with the
 * thread switched to a cached C locale, and the appenders write digits straight into a caller's
 * buffer.
 */
#include "common/TextFormat.h"

#include "common/CrtConvert.h"

#include <QRegularExpression>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <locale.h>

namespace {

locale_t CLocale() {
    // Created on first use and kept for the process; every call shares it.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Switches this thread to the C locale for the lifetime of the object.
class CLocaleScope {
public:
    // uselocale affects only the calling thread, so other threads keep their own locale meanwhile.
    CLocaleScope() : m_previous(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(m_previous); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_previous;
};

std::string VFormat(const char* format, va_list args) {
    CLocaleScope scope;
    char small[256];
    va_list copy;
    // The first vsnprintf consumes a copy, leaving args usable for the second pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) {
        return {};
    }
    // n excludes the terminator: a 300-character result gives n=300, so it is formatted again into
    // 301 bytes and trimmed back to 300.
    if (static_cast<size_t>(n) < sizeof small) {
        return std::string(small, static_cast<size_t>(n));
    }
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

} // namespace

std::string CFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = VFormat(format, args);
    va_end(args);
    return out;
}

QString QFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = VFormat(format, args);
    va_end(args);
    return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
}

char* AppendU32(char* p, uint32_t value) { return std::to_chars(p, p + 16, value).ptr; }

char* AppendI32(char* p, int32_t value) { return std::to_chars(p, p + 16, value).ptr; }

char* AppendFixed(char* p, double value, int precision) {
    // std::to_chars with a precision formats exactly as printf("%.*f") does in the C locale.
    return std::to_chars(p, p + kMaxFixedChars, value, std::chars_format::fixed, precision).ptr;
}

char* AppendHex(char* p, uint32_t value, int width, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // Eight nibbles cover any 32-bit value; digits come out lowest first, and zero still yields
    // one "0".
    char tmp[8];
    int n = 0;
    do {
        tmp[n++] = digits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    for (int i = n; i < width; ++i) {
        *p++ = '0';
    }
    while (n > 0) {
        *p++ = tmp[--n];
    }
    return p;
}

char* AppendZeroPadded(char* p, uint32_t value, int width) {
    char tmp[12];
    char* end = std::to_chars(tmp, tmp + sizeof tmp, value).ptr;
    // 42 with width 5 gives three zeros, then 42; widths at or below the digit count add nothing.
    for (auto len = static_cast<int>(end - tmp); len < width; ++len) {
        *p++ = '0';
    }
    for (char* q = tmp; q < end; ++q) {
        *p++ = *q;
    }
    return p;
}

std::optional<double> ParseDecimalText(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*[-+]?([0-9]+(\.[0-9]*)?|\.[0-9]+)\s*$)"));
    // Exponents, separators and over-long text fail here, before StrToDouble sees the trimmed
    // text.
    if (text.size() > 64 || !pattern.match(text).hasMatch()) {
        return std::nullopt;
    }
    return StrToDouble(text.trimmed().toStdString());
}
