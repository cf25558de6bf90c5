// Taking a snapshot of the simulated IC through the device operations and the real receive thread.

#include "device/InitialParameters.h"
#include "snapshot/SnapshotTaker.h"
#include "tests/device/SimWindow.h"
#include "tests/snapshot/SnapshotTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Text that follows "Register 0x<nn>" in the go-on question, matched with startsWith.
const QString kGoOnQuestionStart = QStringLiteral(" is recorded as unread in the snapshot.\nGo on with the snapshot?");

// The settings file at SettingsPath supplies the register range, and the fixed clock makes the
// snapshot's time known in advance.
SnapshotTaking Take(CSimWindow& w, ISnapshotProgress& progress) {
    CSnapshotTaker taker(w.ops, w.prompts, w.setting, w.SettingsPath());
    // The expected time string keeps this ISO form with its offset.
    taker.now = [] { return QDateTime::fromString(QStringLiteral("2026-12-12T10:11:12+01:00"), Qt::ISODate); };
    return taker.Take(progress);
}

TEST(SnapshotTaker, ReadsTheIcOneRegisterAtATime) {
    CSimWindow w;
    WriteFile(w.SettingsPath(), "[Comm]\r\nReceiveInterval=7\r\n[Snapshot]\r\nFirstRegister=0x10\r\nLastRegister=0x3F\r\n");
    // The period is taken from the setting's ReceiveInterval; the file holds the same value 7.
    w.setting.ReceiveInterval = 7;
    w.setting.I2cClock = 400;
    CRecordingProgress progress;
    const SnapshotTaking t = Take(w, progress);
    ASSERT_EQ(t.outcome, SnapshotOutcome::Taken) << t.reason.toStdString();
    EXPECT_TRUE(w.prompts.Messages().empty());

    const IcSnapshot& s = t.snapshot;
    EXPECT_EQ(s.time, QStringLiteral("2026-12-12T10:11:12+01:00"));
    EXPECT_EQ(s.model, IC_QX81C);
    EXPECT_EQ(s.period, 7);
    EXPECT_EQ(s.i2cClock, 400);
    EXPECT_EQ(s.userId, 0x00C0FFEEu);
    EXPECT_EQ(s.firstRegister, 0x10);
    EXPECT_EQ(s.lastRegister, 0x3F);
    // 0x3F - 0x10 + 1 = 0x30 = 48 registers.
    ASSERT_EQ(s.registers.size(), 0x30u);
    for (int reg = 0x10; reg <= 0x3F; ++reg) {
        EXPECT_EQ(s.Register(static_cast<uint8_t>(reg)), w.board.Register(static_cast<uint8_t>(reg))) << reg;
    }
    // The simulated board holds its model code in register 0x1B, and the snapshot keeps it like
    // any other register.
    EXPECT_EQ(s.Register(0x1B), uint16_t{kSimModelQX81C});
    ASSERT_TRUE(s.hasInitial);
    const auto& fields = InitialFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(s.initial[i], w.board.Register(fields[i].reg)) << fields[i].label;
    }
    EXPECT_EQ(s.initial[1], uint16_t{1000}); // the simulated IC's APT

    // The user ID's two reads, the 14 initial parameters in the dialog's order, then the range upwards.
    std::vector<uint8_t> expected = {0x37, 0x36};
    for (const InitialField& f : fields) {
        expected.push_back(f.reg);
    }
    for (int reg = 0x10; reg <= 0x3F; ++reg) {
        expected.push_back(static_cast<uint8_t>(reg));
    }
    EXPECT_EQ(RegistersRead(w.board), expected);
    // The user ID counts as one step even though it takes two reads: 1 + 14 + 48 = 63 steps. last
    // equal to steps means the final Step reported all of them, and End came once.
    EXPECT_EQ(progress.steps, 1 + 14 + 0x30);
    EXPECT_EQ(progress.last, progress.steps);
    EXPECT_EQ(progress.ended, 1);
}

TEST(SnapshotTaker, ARegisterThatDoesNotAnswerIsUnreadOrEndsTheSnapshotAsTheUserChooses) {
    for (const PromptAnswer answer : {PromptAnswer::Yes, PromptAnswer::No}) {
        CSimWindow w(SimOptions{kSimModelQX81A, 300, 1, true, 0x00C0FFEE});
        w.view.model = IC_QX81A;
        WriteFile(w.SettingsPath(), "[Snapshot]\r\nFirstRegister=0x10\r\nLastRegister=0x1F\r\n");
        w.board.SetUnansweredRegisters({0x12, 0x15});
        // The prompts hand out queued answers in order: Ok for the read-error message, then the
        // answer to the go-on question.
        w.prompts.QueueAnswer(PromptAnswer::Ok); // the read's own message
        w.prompts.QueueAnswer(answer);
        CRecordingProgress progress;
        const SnapshotTaking t = Take(w, progress);

        // The read's own message, then the question; a second register without an answer asks nothing.
        ASSERT_EQ(w.prompts.Messages().size(), 2u);
        EXPECT_EQ(w.prompts.Messages()[0].text,
                  QStringLiteral("Register read error!\nNo answer from the sub board for register 0x12."));
        EXPECT_TRUE(w.prompts.Messages()[1].text.startsWith(QStringLiteral("Register 0x12") + kGoOnQuestionStart));
        EXPECT_EQ(w.prompts.Messages()[1].buttons, PromptButtons::YesNo);
        const std::vector<uint8_t> read = RegistersRead(w.board);
        if (answer == PromptAnswer::Yes) {
            ASSERT_EQ(t.outcome, SnapshotOutcome::Taken);
            EXPECT_FALSE(t.snapshot.Register(0x12));
            EXPECT_FALSE(t.snapshot.Register(0x15));
            EXPECT_EQ(t.snapshot.Register(0x13), w.board.Register(0x13));
            EXPECT_EQ(t.snapshot.UnreadCount(), 2);
            // With Yes the reads go on to the range's last register, 0x1F.
            EXPECT_EQ(read.back(), 0x1F);
        } else {
            // With No the snapshot ends as Stopped.
            EXPECT_EQ(t.outcome, SnapshotOutcome::Stopped);
            EXPECT_EQ(read.back(), 0x12); // nothing is read after the user stopped it
        }
    }
}

TEST(SnapshotTaker, ASubBoardThatStopsAnsweringEndsTheSnapshotWithinItsBound) {
    CSimWindow w;
    w.board.SetSilent(true);
    CRecordingProgress progress;
    const auto start = std::chrono::steady_clock::now();
    const SnapshotTaking t = Take(w, progress);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(t.outcome, SnapshotOutcome::Silent);
    EXPECT_TRUE(t.reason.startsWith(QStringLiteral("The sub board answered none of the last 4 reads")))
        << t.reason.toStdString();
    // The user ID (one read), then three initial parameters: four waits of two seconds, not 270.
    EXPECT_EQ(RegistersRead(w.board).size(), 4u);
    // A loose bound: four two-second waits fit well within it, while waiting on every register
    // would not.
    EXPECT_LT(took, std::chrono::seconds(60));
    EXPECT_EQ(progress.ended, 1);
}

// With stopAt 5, Step returns false once 5 steps are done: the user ID (one step, two reads) and
// four parameters, so 6 reads. End is still called once.
TEST(SnapshotTaker, TheUserCanCancelBetweenTwoReads) {
    CSimWindow w;
    CRecordingProgress progress;
    progress.stopAt = 5;
    const SnapshotTaking t = Take(w, progress);
    EXPECT_EQ(t.outcome, SnapshotOutcome::Cancelled);
    EXPECT_EQ(progress.last, 5);
    EXPECT_EQ(RegistersRead(w.board).size(), 2u + 4u); // the user ID, then four initial parameters
    EXPECT_EQ(progress.ended, 1);
}

// A closed device ends the taking before Begin, so begun stays 0.
TEST(SnapshotTaker, NoSubBoardNoSnapshotAndABadRangeIsToldAndReplaced) {
    {
        CSimWindow w;
        w.board.CloseDevice();
        CRecordingProgress progress;
        EXPECT_EQ(Take(w, progress).outcome, SnapshotOutcome::NoSubBoard);
        EXPECT_EQ(progress.begun, 0);
    }
    CSimWindow w;
    WriteFile(w.SettingsPath(), "[Snapshot]\r\nFirstRegister=0x40\r\nLastRegister=0x20\r\n");
    CRecordingProgress progress;
    // Stopping after the first step keeps the test from reading all 256 registers; Begin has
    // already been told the total for the whole range.
    progress.stopAt = 1;
    const SnapshotTaking t = Take(w, progress);
    ASSERT_EQ(w.prompts.Messages().size(), 1u);
    EXPECT_TRUE(w.prompts.Messages()[0].text.contains(QStringLiteral("registers 0x00 to 0xFF are read")));
    // The replaced range 0x00-0xFF makes the total 1 + 14 + 256 steps.
    EXPECT_EQ(progress.steps, 1 + 14 + 256);
}

} // namespace
