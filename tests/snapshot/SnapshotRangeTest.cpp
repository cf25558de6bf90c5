// The register range of a snapshot, from [Snapshot] of the settings file.

#include "settings/IniFile.h"
#include "snapshot/SnapshotRange.h"

#include <gtest/gtest.h>

namespace {

// Section and key names match in any case, and values are hexadecimal with or without 0x. A key
// left out takes its end of 0x00-0xFF. A backwards range, a value past 0xFF, a value that is not
// hexadecimal or an empty value gives the whole range 0x00-0xFF together with a problem message.
TEST(SnapshotRange, TheSectionGivesTheRangeAndAnythingElseTheWholeOneWithAWarning) {
    const struct {
        const char* ini;
        int first;
        int last;
        bool problem;
    } cases[] = {
        {"", 0x00, 0xFF, false},
        {"[Snapshot]\r\nFirstRegister=0x10\r\nLastRegister=0x3F\r\n", 0x10, 0x3F, false},
        {"[snapshot]\r\nfirstregister = 1b\r\nlastregister = 1B\r\n", 0x1B, 0x1B, false},
        {"[Snapshot]\r\nLastRegister=7F\r\n", 0x00, 0x7F, false},
        {"[Snapshot]\r\nFirstRegister=80\r\n", 0x80, 0xFF, false},
        {"[Snapshot]\r\nFirstRegister=0x40\r\nLastRegister=0x3F\r\n", 0x00, 0xFF, true}, // backwards
        {"[Snapshot]\r\nFirstRegister=0x100\r\n", 0x00, 0xFF, true},                      // past 0xFF
        {"[Snapshot]\r\nLastRegister=20h\r\n", 0x00, 0xFF, true},                         // not hexadecimal
        {"[Snapshot]\r\nFirstRegister=\r\n", 0x00, 0xFF, true},                           // empty
    };
    for (const auto& c : cases) {
        CIniFile ini;
        ini.Parse(QByteArray(c.ini));
        const SnapshotRangeSetting s = ReadSnapshotRange(ini);
        EXPECT_EQ(s.range.first, c.first) << c.ini;
        EXPECT_EQ(s.range.last, c.last) << c.ini;
        // Only whether the message is empty is checked, not its wording.
        EXPECT_EQ(!s.problem.isEmpty(), c.problem) << c.ini;
    }
}

} // namespace
