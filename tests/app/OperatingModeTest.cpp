/*
 * Checks how the operating mode is chosen from the command tail and the keys held at start, the
 * status pane text for each mode, and how launch arguments are split into options and a tail. Each
 * expectation is driven by a table of cases or by a fixed argument list.
 */
#include "app/OperatingMode.h"

#include <gtest/gtest.h>

namespace {

// The tail must equal the word exactly, in any letter case. The demo words win over the keys, and
// Escape's extended mode is then dropped too. A `-Extended` tail with Shift + Ctrl adds up to demo
// 2 and extended.
TEST(OperatingMode, TailAndKeysChooseTheMode) {
    const struct {
        const char* tail;
        KeysAtStart keys;
        int demo;
        bool extended;
    } cases[] = {
        {"", {}, 0, false},
        {"-Extended", {}, 0, true},
        {"-EXTENDED", {}, 0, true},
        {"-extended", {}, 0, true},
        {"-Extended x", {}, 0, false},   // anything besides the word matches nothing
        {"-Extended ", {}, 0, false},
        {"-demo1", {}, 1, false},
        {"-DEMO2", {}, 2, false},
        {"-demo2", {true, true, false}, 2, false}, // the demo words ignore the keys
        {"-demo1", {true, false, true}, 1, false},
        {"", {true, false, false}, 1, false},      // Shift alone
        {"", {true, true, false}, 2, false},       // Shift + Ctrl
        {"", {true, true, true}, 2, false},
        {"", {true, false, true}, 0, true},        // Shift + Escape
        {"-Extended", {true, false, false}, 1, true},
        {"-Extended", {true, true, false}, 2, true},
        {"", {false, true, true}, 0, false},       // without Shift the other keys do nothing
        {"unknown", {}, 0, false},
    };
    for (const auto& c : cases) {
        const OperatingMode mode = ChooseOperatingMode(QString::fromLatin1(c.tail), c.keys);
        // The loop has no trace, so each failure message names its case.
        EXPECT_EQ(mode.demoMode, c.demo) << c.tail << " shift=" << c.keys.shift << " ctrl=" << c.keys.ctrl;
        EXPECT_EQ(mode.extended, c.extended) << c.tail << " shift=" << c.keys.shift;
    }
}

TEST(OperatingMode, StatusPaneTexts) {
    // A demo number shows only its demo text, even when extended is also set.
    EXPECT_EQ(ModeStatusText({0, false}), QString());
    EXPECT_EQ(ModeStatusText({0, true}), QStringLiteral(" [Extended Mode]"));
    EXPECT_EQ(ModeStatusText({1, true}), QStringLiteral(" [Demo Mode1]"));
    EXPECT_EQ(ModeStatusText({2, false}), QStringLiteral(" [Demo Mode2]"));
}

TEST(OperatingMode, LaunchArguments) {
    // A bare `--simulate` still sets a model, and the rest of the arguments become the tail,
    // joined with spaces.
    LaunchOptions o = ParseLaunchArguments({QStringLiteral("--simulate"), QStringLiteral("-Extended")});
    ASSERT_TRUE(o.simulateModel.has_value());
    EXPECT_EQ(*o.simulateModel, 0x0151);
    EXPECT_EQ(o.tail, QStringLiteral("-Extended"));

    o = ParseLaunchArguments({QStringLiteral("--simulate=qx81c")});
    EXPECT_EQ(*o.simulateModel, 0x0178);
    EXPECT_EQ(o.tail, QString());

    o = ParseLaunchArguments({QStringLiteral("-demo2"), QStringLiteral("--simulate")});
    EXPECT_FALSE(o.simulateModel.has_value()) << "only as the first argument";
    EXPECT_EQ(o.tail, QStringLiteral("-demo2 --simulate"));

    // An unknown model name leaves an error text.
    o = ParseLaunchArguments({QStringLiteral("--simulate=QX99")});
    EXPECT_FALSE(o.error.isEmpty());

    EXPECT_TRUE(ParseLaunchArguments({QStringLiteral("--help")}).help);
    EXPECT_TRUE(ParseLaunchArguments({QStringLiteral("--version")}).version);
    // Like `--simulate`, `--help` counts only as the first argument.
    EXPECT_FALSE(ParseLaunchArguments({QStringLiteral("-Extended"), QStringLiteral("--help")}).help);
}

} // namespace
