/*
 * Converts between Windows-1252 bytes and QString. Decoding turns each byte into exactly one
 * QChar: bytes 0x80-0x9F go through kHighRange, and every other byte becomes the code point of the
 * same number. Both encoding functions share EncodeChar, which reverses that mapping and returns
 * -1 for any character with no byte.
 */
#include "common/Cp1252.h"

namespace {

// Unicode code points of the bytes 0x80..0x9F; undefined bytes keep their own number.
constexpr char16_t kHighRange[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Characters below 0x80 and from 0xA0 to 0xFF are their own byte. Any other character is searched
// for in the table, so U+20AC gives 0x80 and U+0081 gives 0x81.
int EncodeChar(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return c;
    }
    // Linear search: the 32 entries are unsorted.
    for (int i = 0; i < 32; ++i) {
        if (kHighRange[i] == c) {
            return 0x80 + i;
        }
    }
    return -1;
}

} // namespace

QString DecodeCp1252(std::string_view bytes) {
    QString out;
    // One QChar per byte, so the string is sized once and filled by index.
    out.resize(static_cast<qsizetype>(bytes.size()));
    QChar* dst = out.data();
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        dst[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHighRange[b - 0x80]) : QChar(static_cast<char16_t>(b));
    }
    return out;
}

bool EncodeCp1252(QStringView text, std::string& out, qsizetype* badIndex) {
    // Reserves one byte per character, the exact size on success.
    out.reserve(out.size() + static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = EncodeChar(text[i].unicode());
        // A character outside the code page, or half of a surrogate pair, gives -1 here.
        if (b < 0) {
            if (badIndex) {
                *badIndex = i;
            }
            return false;
        }
        out.push_back(static_cast<char>(b));
    }
    return true;
}

QChar FirstUnencodableCp1252(QStringView text) {
    for (QChar c : text) {
        if (EncodeChar(c.unicode()) < 0) {
            return c;
        }
    }
    // A null QChar means every character is encodable.
    return QChar();
}
