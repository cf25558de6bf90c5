#pragma once
// Windows-1252, the single-byte code page of the tool's text files (logs, CSV, Demo.txt).
//
// Decoding never fails: the five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// map to the C1 control characters of the same number, so every file round-trips byte for byte.
// Encoding fails on a character the code page cannot hold; nothing is ever silently replaced.

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

QString DecodeCp1252(std::string_view bytes);

// Appends the encoding of `text` to `out`. Returns false at the first character that has no
// Windows-1252 byte; then `out` is left with what was appended before it and *badIndex (if given)
// holds the index of that character in `text`.
bool EncodeCp1252(QStringView text, std::string& out, qsizetype* badIndex = nullptr);

// The first character of `text` that Windows-1252 cannot hold, or a null QChar when there is none.
QChar FirstUnencodableCp1252(QStringView text);

// The line terminator every text file of the tool is written with.
inline constexpr std::string_view kCrLf = "\r\n";

// Splits `data` into lines at LF, dropping a CR right before the LF; a last line without a terminator
// counts. Calls fn(std::string_view line) for each; stops early when fn returns false.
template <typename Fn> void ForEachLine(std::string_view data, Fn&& fn) {
    size_t pos = 0;
    while (pos < data.size()) {
        size_t nl = data.find('\n', pos);
        size_t end = nl == std::string_view::npos ? data.size() : nl;
        size_t lineEnd = (end > pos && data[end - 1] == '\r') ? end - 1 : end;
        if (!fn(data.substr(pos, lineEnd - pos))) {
            return;
        }
        if (nl == std::string_view::npos) {
            return;
        }
        pos = nl + 1;
    }
}
