#include "log/LogFileParser.h"

#include "log/LogFileWriter.h"
#include "log/LogItemFormat.h"
#include "tests/log/LogTestData.h"
#include "tests/support/SameRecord.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(LogFileParser, ParseLogValue) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"0x1a2b", 6699},
        {"0X1A2B", 6699},
        {"  0x1a2b\t", 6699},
        {"0xffffffff", -1},
        {"0x123456789", -1},
        {"0x", 0},
        {"25.3", 2985},
        {"-10.1", 2631},
        {"-273.2", 0},
        {"0.0", 2732},
        {"-3276.8", -30036},
        {"3276.7", 35499 - 65536},
        {"1e9.", 0},
        {"-1e30.", 0},
        {"nan.", 0}, // out of range: 0 in 16 bits
        {"-5", -5},
        {" 42 ", 42},
        {"+7", 7},
        {"", 0},
        {"abc", 0},
        {"12abc", 12},
        {"99999999999", 2147483647},
        {"1e3", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseLogValue(c.text), c.value) << c.text;
    }
}

TEST(LogFileParser, EveryItemModeTextReadsBack) {
    // Each 16-bit word written by Dec, Hex16 or Temp reads back as the same word; Hex32 gives its item
    // the whole pair.
    LOGDATA r{};
    for (uint32_t word = 0; word <= 0xFFFF; ++word) {
        r.Item[4] = word;
        for (int32_t mode : {kModeHex16, kModeTemp}) {
            const LogItemText t = FormatLogItem(r, 4, mode);
            const int32_t back = ParseLogValue(std::string_view(t.text, static_cast<size_t>(t.length)));
            ASSERT_EQ(static_cast<uint32_t>(back) & 0xFFFF, word) << t.text;
        }
        r.Item[4] = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(word)));
        const LogItemText dec = FormatLogItem(r, 4, kModeDec);
        ASSERT_EQ(
            static_cast<uint32_t>(ParseLogValue(std::string_view(dec.text, static_cast<size_t>(dec.length)))),
            r.Item[4]);
    }
    r.Item[4] = 0x1234;
    r.Item[5] = 0xABCD;
    const LogItemText hex32 = FormatLogItem(r, 4, kModeHex32);
    EXPECT_EQ(static_cast<uint32_t>(ParseLogValue(hex32.text)), 0xABCD1234u);
}

TEST(LogFileParser, ClassifyLines) {
    const struct {
        const char* line;
        LogLineKind kind;
    } cases[] = {
        {"", LogLineKind::Empty},
        {"<<Extended Mode LogData>>", LogLineKind::Marker},
        {"<<DebugMode LogData>>", LogLineKind::Marker},
        {"<x> Extended Mode LogData", LogLineKind::Marker},
        {"<<extended mode logdata>>", LogLineKind::Header}, // the marker is case-sensitive
        {"Extended Mode LogData", LogLineKind::Other},      // and must follow "<"
        {"<<Information>> Detect IC : QX81A", LogLineKind::Header},
        {"<<Title>> Date/Time,RSOC[%]", LogLineKind::Header},
        {"2021/03/04 05:06:07,85", LogLineKind::Data},
        {"0", LogLineKind::Data},
        {"#2021/03/04", LogLineKind::Other},
        {"Date,Time", LogLineKind::Other},
        {"-5,1,2", LogLineKind::Other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifyLogLine(c.line), c.kind) << c.line;
    }
}

// Fields 4..32 of an extended-mode line holding item k as 1000 + k, with the mirrored positions set.
std::string ExtendedLine() {
    std::string line = "2021/03/04 05:06:07,Standby,25.3,3912";
    for (int k = 0; k < 29; ++k) {
        std::string field = std::to_string(1000 + k);
        if (k == kItemTemp2) {
            field = "25.1"; // Temp mode text
        } else if (k == kItemAcurrent) {
            field = "-120";
        } else if (k == kItemMinDcurrent) {
            field = "0xfff1"; // Hex16 text of -15
        } else if (k == 9) {
            field = "0x00abcdef"; // Hex32 text: the whole value goes to item 9
        }
        line += "," + field;
    }
    return line;
}

TEST(LogFileParser, DataLinesAcrossModes) {
    const std::string normalLine = "2021/03/04 05:06:07,85,25.3,3912,853,25.1,-120,3915,3909,-15";
    const LOGDATA example = ExampleRecord();

    // Normal file, normal program: the figures, no items.
    LOGDATA r{};
    ParseLogDataLine(normalLine, false, false, r);
    EXPECT_EQ(r.Year, 2021);
    EXPECT_EQ(r.Month, 3);
    EXPECT_EQ(r.Day, 4);
    EXPECT_EQ(r.Hour, 5);
    EXPECT_EQ(r.Minute, 6);
    EXPECT_EQ(r.Second, 7);
    EXPECT_EQ(r.Rsoc, 85u);
    EXPECT_EQ(r.Temp, 25.3);
    EXPECT_EQ(r.Volt, 3912);
    EXPECT_EQ(r.Ite, 853);
    EXPECT_EQ(r.Temp2, 25.1);
    EXPECT_EQ(r.Acurrent, -120);
    EXPECT_EQ(r.MaxCellVolt, 3915);
    EXPECT_EQ(r.MinCellVolt, 3909);
    EXPECT_EQ(r.MinDcurrent, -15);
    for (uint32_t item : r.Item) {
        EXPECT_EQ(item, 0u);
    }

    // Normal file, extended program: the six mirrored items as well, Temp2 back into 0.1 K.
    LOGDATA e{};
    ParseLogDataLine(normalLine, false, true, e);
    for (int k = 0; k < 29; ++k) {
        const bool mirrored = k == kItemIte || k == kItemTemp2 || k == kItemAcurrent ||
                              k == kItemMaxCellVolt || k == kItemMinCellVolt || k == kItemMinDcurrent;
        EXPECT_EQ(e.Item[k], mirrored ? example.Item[k] : 0u) << k;
    }
    EXPECT_EQ(e.Temp2, 25.1);

    // Extended file, normal program: the figures from item fields 0, 4, 17, 20, 21, 22 and no items.
    const std::string ext = ExtendedLine();
    LOGDATA n{};
    ParseLogDataLine(ext, true, false, n);
    EXPECT_EQ(n.Rsoc, 4294967295u);
    EXPECT_EQ(n.Ite, 1000);
    EXPECT_EQ(n.Temp2, 25.1);
    EXPECT_EQ(n.Acurrent, -120);
    EXPECT_EQ(n.MaxCellVolt, 1020);
    EXPECT_EQ(n.MinCellVolt, 1021);
    EXPECT_EQ(n.MinDcurrent, -15);
    for (uint32_t item : n.Item) {
        EXPECT_EQ(item, 0u);
    }

    // Extended file, extended program: every item by its field.
    LOGDATA x{};
    ParseLogDataLine(ext, true, true, x);
    for (int k = 0; k < 29; ++k) {
        uint32_t expected = static_cast<uint32_t>(1000 + k);
        if (k == kItemTemp2) {
            expected = 2983;
        } else if (k == kItemAcurrent) {
            expected = static_cast<uint32_t>(-120);
        } else if (k == kItemMinDcurrent) {
            expected = 0xFFF1; // hexadecimal texts are not sign-extended
        } else if (k == 9) {
            expected = 0x00ABCDEF;
        }
        EXPECT_EQ(x.Item[k], expected) << k;
    }
    EXPECT_EQ(x.Ite, n.Ite);
    EXPECT_EQ(x.MinDcurrent, -15);
}

TEST(LogFileParser, MalformedMissingAndSurplusFields) {
    struct Case {
        const char* line;
        bool extendedFile;
        uint16_t year, month, day, hour, minute, second;
        uint32_t rsoc;
        double temp;
        uint16_t volt;
        int32_t ite;
        int32_t minCellVolt;
        uint32_t item0; // the program runs in extended mode: ITE fills item 0 too
    };
    const Case cases[] = {
        // Runs of separators count as one: the empty fields vanish and the rest move up.
        {"2021/03/04 05:06:07,,85,,,25.3,3912,7", false, 2021, 3, 4, 5, 6, 7, 85, 25.3, 3912, 7, 0, 7},
        // A short date field: the missing positions are 0.
        {"2021/03", false, 2021, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        // Positions, not separators: day from " 5", hour from "6:".
        {"2021/3/4 5:6:7,1", false, 2021, 3, 5, 6, 0, 0, 1, 0, 0, 0, 0, 0},
        // Numbers are read as far as they go; no digits give 0; Volt keeps the low 16 bits.
        {"2021/03/04 05:06:07,12%,x,70000,3.9", false, 2021, 3, 4, 5, 6, 7, 12, 0, 4464, 3, 0, 3},
        {"2021/03/04 05:06:07, sTaNdBy ,-0.5,1", false, 2021, 3, 4, 5, 6, 7, 4294967295u, -0.5, 1, 0, 0, 0},
        {"2021/03/04 05:06:07,4294967295,1,2", false, 2021, 3, 4, 5, 6, 7, 4294967295u, 1, 2, 0, 0, 0},
        {"2021/03/04 05:06:07,-1,1,2", false, 2021, 3, 4, 5, 6, 7, 4294967295u, 1, 2, 0, 0, 0},
        // Fields past the tenth of a normal-mode line are ignored.
        {"1,2,3,4,5,6,7,8,9,10,11,12,13", false, 1, 0, 0, 0, 0, 0, 2, 3, 4, 5, 9, 5},
    };
    for (const Case& c : cases) {
        LOGDATA r{};
        ParseLogDataLine(c.line, c.extendedFile, true, r);
        EXPECT_EQ(r.Year, c.year) << c.line;
        EXPECT_EQ(r.Month, c.month) << c.line;
        EXPECT_EQ(r.Day, c.day) << c.line;
        EXPECT_EQ(r.Hour, c.hour) << c.line;
        EXPECT_EQ(r.Minute, c.minute) << c.line;
        EXPECT_EQ(r.Second, c.second) << c.line;
        EXPECT_EQ(r.Rsoc, c.rsoc) << c.line;
        EXPECT_EQ(r.Temp, c.temp) << c.line;
        EXPECT_EQ(r.Volt, c.volt) << c.line;
        EXPECT_EQ(r.Ite, c.ite) << c.line;
        EXPECT_EQ(r.MinCellVolt, c.minCellVolt) << c.line;
        EXPECT_EQ(r.Item[0], c.item0) << c.line;
    }

    // An extended-mode line with more than 33 fields: the surplus is ignored, item 28 is field 32.
    std::string longLine = "2021/03/04 05:06:07,1,2,3";
    for (int k = 0; k < 40; ++k) {
        longLine += "," + std::to_string(k);
    }
    LOGDATA r{};
    ParseLogDataLine(longLine, true, true, r);
    EXPECT_EQ(r.Item[28], 28u);

    // A short extended-mode line leaves the missing items 0.
    LOGDATA s{};
    ParseLogDataLine("2021/03/04 05:06:07,1,2,3,0x10,5", true, true, s);
    EXPECT_EQ(s.Item[0], 16u);
    EXPECT_EQ(s.Item[1], 5u);
    EXPECT_EQ(s.Item[2], 0u);
    EXPECT_EQ(s.Temp2, 0.0); // item 4 missing: the zero-filled value stays
}

TEST(LogFileParser, QuickPassReadsAsTheRules) {
    // Lines as the writer makes them (which take the quick pass), and the same lines with one
    // character changed, dropped or doubled (most of which leave it), read both ways in every mode.
    std::mt19937 rng(99);
    CIniSetting settings;
    settings.LogItem[3].ItemMode = kModeHex32;
    settings.LogItem[6].ItemMode = kModeTemp;
    const std::string edits = "0123456789,.-xX fA/:";
    size_t compared = 0;
    for (bool extended : {false, true}) {
        const LogFileHeader h = MakeLogFileHeader(settings, extended, QString(), QString());
        for (int i = 0; i < 2000; ++i) {
            LOGDATA w = RandomRecord(rng);
            if (i % 7 == 0) {
                w.Temp = -0.0;
                w.Rsoc = 4294967295u;
            }
            char buf[kMaxLogLineBytes];
            std::string line(buf, AppendLogDataLine(buf, w, h));
            line.resize(line.size() - 2); // CR LF
            if (i % 2 == 1) {
                const size_t at = std::uniform_int_distribution<size_t>(0, line.size() - 1)(rng);
                switch (i % 3) {
                case 0:
                    line[at] = edits[std::uniform_int_distribution<size_t>(0, edits.size() - 1)(rng)];
                    break;
                case 1:
                    line.erase(at, 1);
                    break;
                default:
                    line.insert(at, 1, line[at]);
                    break;
                }
            }
            for (int mode = 0; mode < 4; ++mode) {
                LOGDATA quick{};
                LOGDATA rules{};
                ParseLogDataLine(line, mode & 1, mode & 2, quick);
                ParseLogDataLineByRules(line, mode & 1, mode & 2, rules);
                ASSERT_TRUE(SameRecord(quick, rules)) << line << " mode " << mode;
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 16000u);
}

TEST(LogFileParser, RandomAndTruncatedLinesDoNotCrash) {
    // Random bytes, and valid lines cut at every length, in both file modes and both program modes.
    std::mt19937 rng(12345);
    const std::string alphabet = "0123456789,.-+xXabcdefSTANDBYstandby \t\r/:<>eE\x80\xff";
    std::string valid = "2021/03/04 05:06:07,Standby,25.3,3912";
    for (int k = 0; k < 29; ++k) {
        valid += k % 3 == 0 ? ",0x0abc" : k % 3 == 1 ? ",-27.5" : ",-32768";
    }
    valid += ",1,2,3,4";
    size_t lines = 0;
    for (size_t cut = 0; cut <= valid.size(); ++cut, ++lines) {
        for (int mode = 0; mode < 4; ++mode) {
            LOGDATA r{};
            ParseLogDataLine(std::string_view(valid).substr(0, cut), mode & 1, mode & 2, r);
        }
    }
    std::string line;
    for (int i = 0; i < 5000; ++i, ++lines) {
        line.clear();
        const int length = std::uniform_int_distribution<int>(0, 400)(rng);
        const bool anyByte = i % 4 == 0;
        for (int c = 0; c < length; ++c) {
            line.push_back(
                anyByte ? static_cast<char>(rng())
                        : alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)]);
        }
        const std::string_view trimmed = line; // the parser must cope with untrimmed text too
        (void)ClassifyLogLine(trimmed);
        LOGDATA r{};
        ParseLogDataLine(trimmed, i & 1, i & 2, r);
        (void)ParseLogValue(trimmed);
    }
    EXPECT_GT(lines, 5000u);
}

} // namespace
