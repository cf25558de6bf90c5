/*
 * Tests the user ID helpers: the 128-byte transfer block built from an ID, parsing of the ID text,
 * reading the ID as two registers, and writing the block at flash address 0x8180. Closed, silent
 * and demo rigs cover the failures.
 */
#include "device/UserIdAccess.h"
#include "tests/device/DeviceRig.h"

#include <gtest/gtest.h>

namespace {

TEST(UserId, BlockAndText) {
    const TransferBlock block = BuildUserIdBlock(0xABCD1234);
    // Each 16-bit half is stored minus 0x55AA, low half first and low byte first. So 0x1234 -
    // 0x55AA wraps to 0xBC8A, giving 0x8A, 0xBC, and 0xABCD gives 0x5623, that is 0x23, 0x56. The
    // padding pattern 0x55, 0xAA differs from the initial-data block's.
    EXPECT_EQ(block[0], 0x8A);
    EXPECT_EQ(block[1], 0xBC);
    EXPECT_EQ(block[2], 0x23);
    EXPECT_EQ(block[3], 0x56);
    for (size_t i = 4; i < 128; i += 2) {
        EXPECT_EQ(block[i], 0x55);
        EXPECT_EQ(block[i + 1], 0xAA);
    }
    // The text is hex with optional spaces and 0x prefix. Parsing stops at the first non-hex
    // character, so "12g4" gives 0x12, while "-1" or a bare "0x" gives 0.
    const std::pair<const char*, uint32_t> texts[] = {
        {"ABCD1234", 0xABCD1234}, {"0x1234", 0x1234}, {" 0X00ff ", 0xFF}, {"", 0},
        {"12345678", 0x12345678}, {"12g4", 0x12},     {"-1", 0},          {"0x", 0},
    };
    for (const auto& [text, id] : texts) {
        EXPECT_EQ(ParseUserIdText(QString::fromLatin1(text)), id) << text;
    }
}

TEST(UserId, ReadsHighThenLowHalf) {
    CDeviceRig rig;
    rig.board.registers = {{0x36, 0x5678}, {0x37, 0x1234}};
    // Register 0x37 holds the high half and 0x36 the low half; they are read in that order with
    // one 200 ms pause.
    EXPECT_EQ(rig.ops.ReadUserId(), 0x12345678u);
    std::vector<uint8_t> asked;
    for (const WrittenMessage& m : rig.board.Messages()) {
        asked.push_back(P(m.report, 1));
    }
    EXPECT_EQ(asked, (std::vector<uint8_t>{0x37, 0x36}));
    EXPECT_EQ(rig.pauses, std::vector<int>{200});
    EXPECT_EQ(rig.link.m_nPendingRequest.load(), kRequestNone);
}

TEST(UserId, ReadFailures) {
    CDeviceRig closed(false, false);
    EXPECT_EQ(closed.ops.ReadUserId(), 0u);
    EXPECT_EQ(closed.prompts.MessageTexts(), QStringList{QStringLiteral("Sub board was not found")});
    EXPECT_EQ(closed.prompts.Messages()[0].caption, QStringLiteral("Voltaris"));
    EXPECT_EQ(closed.prompts.Messages()[0].icon, PromptIcon::Warning);

    CDeviceRig silent;
    silent.board.silentCodes = {CMD_READ_WORD};
    // A silent board stops after the first read, so the message names 0x37.
    EXPECT_EQ(silent.ops.ReadUserId(), 0u);
    EXPECT_EQ(
        silent.prompts.MessageTexts(),
        QStringList{QStringLiteral("Register read error!\nNo answer from the sub board for register 0x37.")});
    EXPECT_LE(silent.view.pumps, 21);

    // A demo mode sends nothing, so nothing is waited for.
    CDeviceRig demo(true);
    EXPECT_EQ(demo.ops.ReadUserId(), 0u);
    // Demo mode sends nothing and therefore never waits.
    EXPECT_EQ(demo.view.pumps, 0);
    EXPECT_EQ(demo.board.ReportCount(), 0u);
}

TEST(UserId, WritesTheBlockAt8180) {
    CDeviceRig rig;
    EXPECT_EQ(rig.ops.WriteUserId(0xABCD1234), 0);
    ASSERT_EQ(rig.board.flash.count(0x8180), 1u);
    const TransferBlock expected = BuildUserIdBlock(0xABCD1234);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), rig.board.flash[0x8180].begin()));
}

} // namespace
