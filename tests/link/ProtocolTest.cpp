/*
 * Checks the byte layouts made by the Protocol helpers, then how CCommandSender puts them on a
 * CFakeTransport. The layouts are single-command output reports, the transfer preamble, the split
 * of a command block into three reports, and temperature and measurement decoding. P(r, n) names
 * payload byte n, separate from the report ID byte r[0]. Single commands must be written three
 * times, identical; a block is written once as three different reports; and demo mode writes
 * nothing.
 */
#include "link/Protocol.h"
#include "link/CommandSender.h"
#include "tests/link/FakeTransport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Checks a whole output report: byte 0 (report ID) and every payload byte not listed must be 0.
void ExpectPayload(const HidReport& r, const std::map<size_t, uint8_t>& expected, const char* what) {
    EXPECT_EQ(r[0], 0) << what << ": report ID";
    for (size_t n = 0; n < kPayloadSize; ++n) {
        const auto it = expected.find(n);
        // Any payload byte not listed must be 0, so a stray byte anywhere in the report fails.
        EXPECT_EQ(P(r, n), it == expected.end() ? 0 : it->second) << what << ": P" << n;
    }
}

// Multi-byte values travel low byte first. The interval 300 = 0x012C goes to P17 = 0x2C and P18 =
// 0x01, the frequency 400 = 0x0190 to P19 and P20, and 0xBEEF to P2 = 0xEF and P3 = 0xBE. The last
// flag sets P35 when true and P34 when false.
TEST(Protocol, CommandLayouts) {
    const struct {
        const char* what;
        HidReport report;
        std::map<size_t, uint8_t> payload;
    } cases[] = {
        {"stop", MakeStopCommand(), {{0, 0x00}, {1, 0x5A}}},
        {"start", MakeStartCommand(), {{0, 0x03}, {1, 0x5A}}},
        {"set comm 300 s, 400 kHz, I2C, extended",
         MakeSetCommCommand(300, 400, 0, true),
         {{0, 0x01}, {17, 0x2C}, {18, 0x01}, {19, 0x90}, {20, 0x01}, {35, 1}}},
        {"set comm 1 s, 100 kHz, SOLO, normal",
         MakeSetCommCommand(1, 100, 1, false),
         {{0, 0x01}, {17, 0x01}, {19, 0x64}, {34, 1}}},
        // Only the low byte of the communication type travels.
        {"set comm type 0x0101",
         MakeSetCommCommand(60, 400, 0x0101, false),
         {{0, 0x01}, {17, 60}, {19, 0x90}, {20, 0x01}, {34, 1}}},
        {"read word 0x1B", MakeReadWordCommand(0x1B), {{0, 0x06}, {1, 0x1B}}},
        {"write word 0x36 = 0xBEEF",
         MakeWriteWordCommand(0x36, 0xBEEF),
         {{0, 0x07}, {1, 0x36}, {2, 0xEF}, {3, 0xBE}}},
    };
    for (const auto& c : cases) {
        ExpectPayload(c.report, c.payload, c.what);
    }
}

TEST(Protocol, PreambleAndBlockSplit) {
    const CommandBlock preamble = MakeTransferPreamble();
    EXPECT_EQ(preamble[0], 0x00);
    EXPECT_EQ(preamble[1], 0x07);
    EXPECT_EQ(preamble[2], 0x15);
    for (size_t i = 3; i < kCommandBlockSize; ++i) {
        ASSERT_EQ(preamble[i], 0) << i;
    }

    CommandBlock block{};
    for (size_t i = 0; i < kCommandBlockSize; ++i) {
        // i * 7 + 1 gives each part different contents, so a wrong offset in the split is caught.
        block[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    const auto reports = SplitCommandBlock(block);
    for (size_t part = 0; part < 3; ++part) {
        EXPECT_EQ(reports[part][0], 0) << "report ID of part " << part;
        for (size_t n = 0; n < kPayloadSize; ++n) {
            // Part p carries block bytes p * kPayloadSize onward, each after a report ID of 0.
            ASSERT_EQ(P(reports[part], n), block[part * kPayloadSize + n]) << "part " << part << " P" << n;
        }
    }
    EXPECT_NE(reports[0], reports[1]);
    EXPECT_NE(reports[1], reports[2]);
    EXPECT_NE(reports[0], reports[2]);
}

// The raw word is tenths of a kelvin. (2982 - 2732) / 10 = 25.0. For 0xFFFF, 65535 - 2732 = 62803
// becomes -2733 as a signed 16-bit value, giving -273.3.
TEST(Protocol, TemperatureDecoding) {
    const struct {
        uint16_t raw;
        double celsius;
    } cases[] = {
        {2982, 25.0},
        {2732, 0.0},
        {2731, -0.1},
        {0, -273.2},
        {3532, 80.0},
        // (raw - 2732) is taken as a signed 16-bit result.
        {0xFFFF, -273.3},
        {2732 + 32767, 3276.7},
        {2732 + 32768, -3276.8},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(DecodeTemperature(c.raw), c.celsius) << c.raw;
    }
}

// PutWord stores words low byte first. Item[k] is the word at byte 6 + 2k: p[40] is Item[17] and
// p[62] is Item[28]. Signed fields such as Item6, Item7, Item18 and Item23 are sign-extended into
// Item, while Item8 stays unsigned.
TEST(Protocol, MeasurementBlockDecoding) {
    ReportPayload p{};
    p[0] = ANS_MEASURE;
    p[1] = 87;
    PutWord(&p[2], 0);       // Temp raw 0
    PutWord(&p[4], 3850);    // Volt
    PutWord(&p[6], 0xFFFF);  // ITE / Item1
    PutWord(&p[14], 2982);   // Temp2 / Item5
    PutWord(&p[16], 0x8000); // Item6, signed
    PutWord(&p[18], 0xFFFE); // Item7, signed
    PutWord(&p[20], 0xFFFE); // Item8, unsigned
    PutWord(&p[40], 0xFC18); // Acurrent / Item18 = -1000
    PutWord(&p[46], 4200);   // MaxCellVolt / Item21
    PutWord(&p[48], 4100);   // MinCellVolt / Item22
    PutWord(&p[50], 0xFFF6); // MinDcurrent / Item23 = -10
    PutWord(&p[62], 0xABCD); // Item29

    const MeasurementBlock m = DecodeMeasurementBlock(p.data());
    EXPECT_EQ(m.Rsoc, 87);
    EXPECT_DOUBLE_EQ(m.Temp, -273.2);
    EXPECT_EQ(m.Volt, 3850);
    // The same 0xFFFF word reads as -1 in Ite and as 65535 in Item[0].
    EXPECT_EQ(m.Ite, -1);
    EXPECT_EQ(m.Item[0], 65535u);
    EXPECT_DOUBLE_EQ(m.Temp2, 25.0);
    EXPECT_EQ(m.Item[4], 2982u);
    EXPECT_EQ(static_cast<int32_t>(m.Item[5]), -32768);
    EXPECT_EQ(static_cast<int32_t>(m.Item[6]), -2);
    EXPECT_EQ(m.Item[7], 0xFFFEu);
    EXPECT_EQ(m.Acurrent, -1000);
    EXPECT_EQ(static_cast<int32_t>(m.Item[17]), -1000);
    EXPECT_EQ(m.MaxCellVolt, 4200);
    EXPECT_EQ(m.Item[20], 4200u);
    EXPECT_EQ(m.MinCellVolt, 4100);
    EXPECT_EQ(m.Item[21], 4100u);
    EXPECT_EQ(m.MinDcurrent, -10);
    EXPECT_EQ(static_cast<int32_t>(m.Item[22]), -10);
    EXPECT_EQ(m.Item[28], 0xABCDu);
}

TEST(CommandSender, SingleCommandsGoOutThreeTimesIdentical) {
    CFakeTransport transport;
    CCommandSender sender(transport, false);
    const HidReport commands[] = {MakeStopCommand(), MakeStartCommand(),
                                  MakeSetCommCommand(300, 400, 0, true), MakeReadWordCommand(0x1B),
                                  MakeWriteWordCommand(0x12, 3)};
    sender.SendStop();
    sender.SendStart();
    sender.Send(commands[2]);
    sender.SendReadWord(0x1B);
    sender.SendWriteWord(0x12, 3);

    const auto written = transport.Written();
    // Five commands, each written three times in a row: 15 reports.
    ASSERT_EQ(written.size(), 15u);
    for (size_t c = 0; c < 5; ++c) {
        for (size_t copy = 0; copy < 3; ++copy) {
            EXPECT_EQ(written[c * 3 + copy], commands[c]) << "command " << c << " copy " << copy;
        }
    }
}

TEST(CommandSender, BlockGoesOutAsThreeDifferentReportsOnce) {
    CFakeTransport transport;
    CCommandSender sender(transport, false);
    CommandBlock block{};
    block[0] = XFER_WRITE;
    block[1] = 0x00;
    block[2] = 0x81;
    for (size_t i = 3; i < 131; ++i) {
        block[i] = static_cast<uint8_t>(i);
    }
    sender.SendBlock(block);
    const auto written = transport.Written();
    ASSERT_EQ(written.size(), 3u);
    const auto expected = SplitCommandBlock(block);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(written[i], expected[i]) << i;
    }
    // All three reports differ, so no part was repeated in place of another.
    EXPECT_EQ(std::set<HidReport>(written.begin(), written.end()).size(), 3u);
}

TEST(CommandSender, DemoModeWritesNothing) {
    CFakeTransport transport;
    CCommandSender sender(transport, true);
    sender.SendStop();
    sender.SendStart();
    sender.SendReadWord(0x1B);
    sender.SendWriteWord(0x1B, 1);
    sender.Send(MakeSetCommCommand(1, 100, 0, false));
    sender.SendBlock(MakeTransferPreamble());
    EXPECT_TRUE(sender.IsDemo());
    // Every send path, including blocks and the preamble, leaves the transport untouched.
    EXPECT_TRUE(transport.Written().empty());
}

} // namespace
