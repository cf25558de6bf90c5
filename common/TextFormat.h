#pragma once
// Number and text formatting that never depends on the user's locale: "." is always the decimal
// separator, as in every file and on every screen of the tool.
//
// CFormat/QFormat take the printf formats the tool's texts are defined with ("%.1f", "%u",
// "0x%04x", "%04X%04X", ...) and format them in the C locale for this call only. The Append*
// functions are the allocation-free versions for hot loops (log files of a million lines).

#include <QString>

#include <charconv>
#include <optional>
#include <cstdint>
#include <string>

std::string CFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// As CFormat; the format and every %s argument are UTF-8, the result a QString.
QString QFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Fast appenders. Each writes at `p` and returns the position after the text; the caller provides
// room: 16 characters for the integer forms, kMaxFixedChars for AppendFixed (a double as large as
// 1e308 printed with "%.1f" has over 300 digits).
inline constexpr int kMaxFixedChars = 400;
char* AppendU32(char* p, uint32_t value);                 // "%u"
char* AppendI32(char* p, int32_t value);                  // "%d"
char* AppendFixed(char* p, double value, int precision);  // "%.<precision>f"
char* AppendHex(char* p, uint32_t value, int width, bool upper); // "%0<width>x" / "%0<width>X"
char* AppendZeroPadded(char* p, uint32_t value, int width); // "%0<width>u"

inline void AppendFixed(std::string& out, double value, int precision) {
    char buf[kMaxFixedChars];
    out.append(buf, AppendFixed(buf, value, precision));
}

// A decimal number as people type it into a field or onto a command line: an optional sign, digits
// with an optional "." and fraction ("-20", "2.5", ".5"), blanks around it allowed; no exponent, no
// thousands separator, nothing else. "." whatever the locale.
std::optional<double> ParseDecimalText(const QString& text);
