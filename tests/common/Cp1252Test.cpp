/*
 * Checks the Windows-1252 helpers: each of the 256 bytes decodes to one character and encodes back
 * unchanged, a character with no byte is reported by its position rather than replaced, and lines
 * split at both CR LF and LF.
 */
#include "common/Cp1252.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Cp1252, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const QString decoded = DecodeCp1252(all);
    ASSERT_EQ(decoded.size(), 256);
    EXPECT_EQ(decoded[0x80], QChar(0x20AC)); // euro sign
    EXPECT_EQ(decoded[0x9F], QChar(0x0178));
    EXPECT_EQ(decoded[0xE9], QChar(0x00E9));
    std::string back;
    ASSERT_TRUE(EncodeCp1252(decoded, back));
    EXPECT_EQ(back, all);
}

TEST(Cp1252, UnencodableCharacterIsReportedNotReplaced) {
    const QString text = QStringLiteral("Temp\u2103x"); // the degree Celsius sign has no byte
    std::string out = "prefix:";
    // bad receives the index of the first character with no byte, 4, after "Temp". The output
    // keeps its prefix plus the characters encoded before it.
    qsizetype bad = -1;
    EXPECT_FALSE(EncodeCp1252(text, out, &bad));
    EXPECT_EQ(bad, 4);
    EXPECT_EQ(out, "prefix:Temp");
    EXPECT_EQ(FirstUnencodableCp1252(text), QChar(0x2103));
    EXPECT_TRUE(FirstUnencodableCp1252(QStringLiteral("caf\u00e9 \u20ac")).isNull());
}

TEST(Cp1252, LinesSplitAtCrLfAndLf) {
    std::vector<std::string> lines;
    // A final line without a line end is still delivered, and an empty line between two CR LF
    // pairs comes through as an empty string.
    ForEachLine("a\r\nb\nc\r\n\r\nlast", [&](std::string_view l) {
        lines.emplace_back(l);
        return true;
    });
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "", "last"}));

    lines.clear();
    // Returning false from the callback stops the walk after the current line, so "two" is never
    // delivered.
    ForEachLine("one\ntwo\n", [&](std::string_view l) {
        lines.emplace_back(l);
        return l != "one";
    });
    EXPECT_EQ(lines, (std::vector<std::string>{"one"}));
}

} // namespace
