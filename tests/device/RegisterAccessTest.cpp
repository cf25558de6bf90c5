/*
 * Exercises the single-register commands driven from the window's edits: register and data texts
 * become the bytes of CMD_READ_WORD and CMD_WRITE_WORD reports. A word answer updates the data
 * edit only when it belongs to the register currently typed. ReadRegisterWaiting pumps the view
 * until the pending request is answered, cancelled or times out. Each case builds its own
 * CDeviceRig except the answer test, whose steps share one rig so that an unchanged edit keeps its
 * earlier text.
 */
#include "tests/device/DeviceRig.h"

#include <gtest/gtest.h>

namespace {

// Collects the plain reports written to the board; any block message fails the calling test.
std::vector<HidReport> SentReports(const CDeviceRig& rig) {
    std::vector<HidReport> out;
    for (const WrittenMessage& m : rig.board.Messages()) {
        EXPECT_FALSE(m.isBlock);
        out.push_back(m.report);
    }
    return out;
}

TEST(RegisterAccess, ReadWordSendsTheLowEightBits) {
    // The register text is read as hex and cut to its low byte, so "123" sends 0x23. Parsing stops
    // at the first non-hex character, and empty text sends 0.
    const std::pair<const char*, uint8_t> cases[] = {
        {"1b", 0x1B}, {"0x1B", 0x1B}, {"1B", 0x1B}, {"123", 0x23}, {"", 0x00}, {" 7f zz", 0x7F},
    };
    for (const auto& [text, reg] : cases) {
        CDeviceRig rig;
        rig.view.texts[kIdReadRegister] = QString::fromLatin1(text);
        rig.ops.OnReadWord();
        EXPECT_EQ(rig.board.ReportCount(), 3u) << text; // one command, written three times
        const std::vector<HidReport> sent = SentReports(rig);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(P(sent[0], 0), CMD_READ_WORD);
        EXPECT_EQ(P(sent[0], 1), reg) << text;
    }
    // In demo mode the command is not written at all.
    CDeviceRig demo(true);
    demo.view.texts[kIdReadRegister] = QStringLiteral("1b");
    demo.ops.OnReadWord();
    EXPECT_EQ(demo.board.ReportCount(), 0u);
}

// The value text is hex and only its low 16 bits are sent, low byte first: "12345" is 0x12345, cut
// to 0x2345, giving 0x45 then 0x23. The register keeps only its low byte, so "0x1ff" sends 0xFF,
// and the fifth byte is always 0.
TEST(RegisterAccess, WriteWordCutsNumbersToTheirFields) {
    struct Case {
        const char* reg;
        const char* value;
        uint8_t p1, p2, p3;
    } cases[] = {
        {"12", "ABCD", 0x12, 0xCD, 0xAB},
        {"12", "12345", 0x12, 0x45, 0x23},
        {"12", "", 0x12, 0x00, 0x00},
        {"0x1ff", "0xbeef", 0xFF, 0xEF, 0xBE},
    };
    for (const Case& c : cases) {
        CDeviceRig rig;
        rig.view.texts[kIdWriteRegister] = QString::fromLatin1(c.reg);
        rig.view.texts[kIdWriteData] = QString::fromLatin1(c.value);
        rig.ops.OnWriteWord();
        const std::vector<HidReport> sent = SentReports(rig);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(P(sent[0], 0), CMD_WRITE_WORD);
        EXPECT_EQ(P(sent[0], 1), c.p1) << c.reg;
        EXPECT_EQ(P(sent[0], 2), c.p2) << c.value;
        EXPECT_EQ(P(sent[0], 3), c.p3) << c.value;
        EXPECT_EQ(P(sent[0], 4), 0);
    }
}

// The edit's full parsed value must equal the answering register. "123" parses to 0x123, so the
// answer for 0x23 is dropped even though the request sent 0x23, and the edit keeps "0005". A
// matching value is shown as four lowercase hex digits.
TEST(RegisterAccess, AnswersFillTheDataEditWhenTheyMatchTheCurrentText) {
    CDeviceRig rig;
    rig.view.texts[kIdRegisterData] = QStringLiteral("keep");
    struct Step {
        const char* edit;
        uint16_t reg;
        uint16_t value;
        const char* shown;
    } steps[] = {
        {"1b", 0x1B, 0x0178, "0178"},  {"0x1B", 0x1B, 0x0005, "0005"},
        {"123", 0x23, 0xFFFF, "0005"}, // the request went out for 0x23, but 0x123 never matches
        {"36", 0x1B, 0x1111, "0005"},  // changed after the request: only the new register shows
        {"36", 0x36, 0xABCD, "abcd"},
    };
    for (const Step& s : steps) {
        rig.view.texts[kIdReadRegister] = QString::fromLatin1(s.edit);
        rig.ops.HandleWordAnswer(s.reg, s.value);
        EXPECT_EQ(rig.view.texts[kIdRegisterData], QString::fromLatin1(s.shown)) << s.edit;
    }
}

TEST(RegisterAccess, PendingReadsTakeTheirAnswer) {
    CDeviceRig rig;
    rig.board.registers = {{0x36, 0x5678}, {0x0C, 0x0002}};
    rig.view.texts[kIdReadRegister] = QStringLiteral("36");
    CRegisterAccess& regs = rig.ops.Registers();
    // Another register's answer arriving first does not end the wait; the edit is not touched while
    // a request is pending.
    rig.view.pump = [&rig](int ms) {
        // Each pump first delivers an answer for another register, which must neither end the wait
        // nor touch the edit, then the board's real answer, then moves the tick on by the pumped
        // time.
        rig.ops.HandleWordAnswer(0x1B, 0x0178);
        rig.Deliver();
        rig.tick.Advance(static_cast<uint32_t>(ms));
    };
    EXPECT_EQ(regs.ReadRegisterWaiting(0x36, kRequestUserId), CRegisterAccess::ReadOutcome::Answered);
    // The answered value is kept in m_wRegisterValue and the pending request is cleared.
    EXPECT_EQ(regs.m_wRegisterValue, 0x5678);
    EXPECT_EQ(rig.link.m_nPendingRequest.load(), kRequestNone);
    EXPECT_EQ(rig.view.texts[kIdRegisterData], QStringLiteral("5678")); // shown once the request is done

    // With the initial-data request kind, the answer goes into the table entry whose register is
    // 0x0C, which is entry 1.
    EXPECT_EQ(regs.ReadRegisterWaiting(0x0C, kRequestInitial), CRegisterAccess::ReadOutcome::Answered);
    EXPECT_EQ(rig.ops.InitialParameters()[1], 2u);

    // A read whose request a communication error cancels ends at once.
    rig.view.pump = [&rig](int) { rig.link.m_nPendingRequest = kRequestNone; };
    EXPECT_EQ(regs.ReadRegisterWaiting(0x36, kRequestUserId), CRegisterAccess::ReadOutcome::Cancelled);
    EXPECT_EQ(regs.m_wRegisterValue, 0xFFFF);

    // A silent board: the wait ends after two seconds.
    rig.answerOnPump = false;
    rig.view.pump = [&rig](int ms) { rig.tick.Advance(static_cast<uint32_t>(ms)); };
    const int pumpsBefore = rig.view.pumps;
    EXPECT_EQ(regs.ReadRegisterWaiting(0x36, kRequestUserId), CRegisterAccess::ReadOutcome::NoAnswer);
    // With the tick advanced by each pump's time, the two-second limit is reached after 20 pumps.
    EXPECT_EQ(rig.view.pumps - pumpsBefore, 20);
    EXPECT_EQ(rig.link.m_nPendingRequest.load(), kRequestNone);
    // A late answer then goes to the edit only.
    rig.ops.HandleWordAnswer(0x36, 0x0042);
    EXPECT_EQ(rig.view.texts[kIdRegisterData], QStringLiteral("0042"));
    EXPECT_EQ(regs.m_wRegisterValue, 0xFFFF);
}

} // namespace
