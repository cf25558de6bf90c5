/*
 * Drives SendCommSettings and OnCommunicate through a CDeviceRig and checks the log line, the
 * detection arming and the command bytes written to the fake sub-board. The expected bytes show
 * the layout: the period as a little-endian word at payload bytes 17-18, the I2C clock at 19-20,
 * the type at 34 and the extended flag at 35.
 */
#include "device/CommSettings.h"
#include "tests/device/DeviceRig.h"

#include <gtest/gtest.h>

namespace {

TEST(CommSettings, CommandBytesAndLogLines) {
    struct Case {
        uint16_t period, clock, type;
        bool extended;
        uint8_t p17, p18, p19, p20, p34, p35;
        const char* line;
    } cases[] = {
        {300, 400, 0, false, 0x2C, 0x01, 0x90, 0x01, 0, 0,
         "<Communicate> Period of measure:300s Communication type:I2C I2C clock frequency:400kHz"},
        {300, 400, 0, true, 0x2C, 0x01, 0x90, 0x01, 0, 1,
         "<Communicate> Period of measure:300s Communication type:I2C I2C clock frequency:400kHz"},
        {1, 100, 1, false, 0x01, 0x00, 0x64, 0x00, 1, 0,
         "<Communicate> Period of measure:1s Communication type:SOLO"},
        {60, 400, 1, false, 0x3C, 0x00, 0x90, 0x01, 1, 0,
         "<Communicate> Period of measure:60s Communication type:SOLO"},
    };
    // E.g. period 300 = 0x012C gives 0x2C, 0x01 and clock 400 = 0x0190 gives 0x90, 0x01; the SOLO
    // cases still send the clock.
    for (const Case& c : cases) {
        CDeviceRig rig(false, true, c.extended);
        rig.setting.ReceiveInterval = c.period;
        rig.setting.I2cClock = c.clock;
        rig.setting.CommType = c.type;
        rig.ops.SendCommSettings();
        EXPECT_EQ(rig.view.logLines, QStringList{QString::fromLatin1(c.line)});
        EXPECT_EQ(rig.view.detectionArmed, 1);
        const std::vector<WrittenMessage> sent = rig.board.Messages();
        // One message stands for three identical reports, as Messages groups them.
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_FALSE(sent[0].isBlock);
        HidReport expected{};
        P(expected, 0) = CMD_SET_COMM;
        P(expected, 17) = c.p17;
        P(expected, 18) = c.p18;
        P(expected, 19) = c.p19;
        P(expected, 20) = c.p20;
        P(expected, 34) = c.p34;
        P(expected, 35) = c.p35;
        EXPECT_EQ(sent[0].report, expected) << c.line;
    }
}

// Demo mode still logs and arms detection but writes no report.
TEST(CommSettings, DemoModesLogButSendNothing) {
    CDeviceRig demo(true);
    demo.ops.SendCommSettings();
    EXPECT_EQ(demo.view.logLines.size(), 1);
    EXPECT_EQ(demo.view.detectionArmed, 1);
    EXPECT_EQ(demo.board.ReportCount(), 0u);
}

TEST(CommSettings, ApplyAfterTheDialog) {
    CDeviceRig rig;
    rig.setting.ReceiveInterval = 30;
    // With false nothing is applied: neither the period nor any report.
    rig.ops.OnCommunicate(false);
    EXPECT_EQ(rig.link.m_dwPeriodMs.load(), 0u);
    EXPECT_EQ(rig.board.ReportCount(), 0u);

    rig.ops.OnCommunicate(true);
    // The period is kept in milliseconds, 30 s giving 30000, and the three reports make one
    // command.
    EXPECT_EQ(rig.link.m_dwPeriodMs.load(), 30000u);
    EXPECT_EQ(rig.board.ReportCount(), 3u);
    EXPECT_EQ(rig.view.logLines.size(), 1);

    // With the board closed the period is still applied, but nothing is logged and detection is
    // not armed.
    CDeviceRig closed(false, false);
    closed.setting.ReceiveInterval = 300;
    closed.ops.OnCommunicate(true);
    EXPECT_EQ(closed.link.m_dwPeriodMs.load(), 300000u);
    EXPECT_TRUE(closed.view.logLines.isEmpty());
    EXPECT_EQ(closed.view.detectionArmed, 0);
}

} // namespace
