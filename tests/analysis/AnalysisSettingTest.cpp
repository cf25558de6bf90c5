/*
 * Checks the analysis section of the settings file. Loading a file without the section gives the
 * defaults. Saving appends the section after every byte already in the file, whether the tool's
 * own settings wrote it or it was hand-written. A value that does not parse reads as 0 and the
 * resistor check refuses it.
 */
#include "analysis/AnalysisSetting.h"

#include "settings/IniSetting.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

namespace {

TEST(AnalysisSetting, DefaultsWithoutTheSection) {
    CTestDir dir;
    CAnalysisSetting s;
    // These are set to non-default values first, so the equality below proves that Load overwrites
    // them rather than keeping what was there.
    s.SenseResistor = 3;
    s.DischargeNegative = 0;
    s.Load(dir.File(QStringLiteral("missing.ini")));
    EXPECT_EQ(s, CAnalysisSetting());
    EXPECT_EQ(s.SenseResistor, 10.0);
    EXPECT_EQ(s.DischargeNegative, 1);
    EXPECT_EQ(s.TerminateVoltage, 3000);
}

TEST(AnalysisSetting, SavingAddsItsOwnSectionAndLeavesEveryOtherByteAlone) {
    CTestDir dir;
    const QString path = dir.File(QStringLiteral("Voltaris.ini"));
    CIniSetting tool;
    tool.ReceiveInterval = 7;
    ASSERT_TRUE(tool.Save(path));
    // A hand-edited line and a comment the tool does not know.
    WriteFile(path, ReadFile(path) + "; kept\r\n[Mine]\r\nKey = value \r\n");
    const QByteArray before = ReadFile(path);

    CAnalysisSetting s;
    s.SenseResistor = 2.5;
    s.DischargeNegative = 0;
    s.TerminateVoltage = 2800;
    ASSERT_TRUE(s.Save(path));
    const QByteArray after = ReadFile(path);
    // The prefix check shows that the hand-written comment and the [Mine] line, with its trailing
    // space, stay untouched; only new bytes are appended.
    ASSERT_TRUE(after.startsWith(before));
    EXPECT_EQ(after.mid(before.size()),
              QByteArray("[Analysis]\r\nSenseResistor=2.5\r\nDischargeNegative=0\r\nTerminateVoltage=2800\r\n"));

    CAnalysisSetting back;
    back.Load(path);
    EXPECT_EQ(back, s);
    CIniSetting toolBack;
    toolBack.Load(path);
    EXPECT_EQ(toolBack.ReceiveInterval, 7);

    // Saving the tool's settings again keeps the section.
    ASSERT_TRUE(tool.Save(path));
    // Resetting to the defaults first means a match can only come from this Load.
    back = {};
    back.Load(path);
    EXPECT_EQ(back, s);
}

TEST(AnalysisSetting, SenseResistorTextAndValidity) {
    // The text has no trailing zeros and no exponent, so 1e6 prints as 1000000 and 0.005 stays as
    // a decimal.
    const std::pair<double, const char*> texts[] = {{10, "10"}, {2.5, "2.5"}, {0.1, "0.1"}, {1e6, "1000000"},
                                                    {0.005, "0.005"}, {-1, "-1"}};
    for (const auto& [value, text] : texts) {
        EXPECT_EQ(SenseResistorText(value), QString::fromLatin1(text));
    }
    EXPECT_TRUE(IsValidSenseResistor(0.001));
    EXPECT_TRUE(IsValidSenseResistor(1e6));
    // The valid range is above 0 and up to 1e6 inclusive, so 1e6 + 1 fails; NaN and infinity fail
    // as well.
    for (const double bad : {0.0, -1.0, 1e6 + 1, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(IsValidSenseResistor(bad)) << bad;
    }

    // A damaged value reads as 0 and is then refused with a reason that names it.
    CTestDir dir;
    const QString path = dir.File(QStringLiteral("Voltaris.ini"));
    // The section and key names are lower case with spaces around '='. The key is still read,
    // since "ten" gives 0 rather than the default 10. DischargeNegative is absent, so it keeps its
    // default of 1.
    WriteFile(path, "[analysis]\r\nsenseresistor = ten\r\n");
    CAnalysisSetting s;
    s.Load(path);
    EXPECT_EQ(s.SenseResistor, 0.0);
    EXPECT_EQ(s.DischargeNegative, 1);
    EXPECT_EQ(InvalidSenseResistorText(s.SenseResistor),
              QStringLiteral("The sense resistor must be above 0 m\u03A9 and at most 1000000 m\u03A9 (it is 0)."));
}

} // namespace
