// Restoring the simulated IC from a snapshot: what changes is listed and written back through the
// dialogs' block writes, only what differs is written, and a snapshot the dialogs would refuse writes
// nothing.

#include "device/InitialParameters.h"
#include "snapshot/SnapshotRestore.h"
#include "tests/device/SimWindow.h"
#include "tests/snapshot/SnapshotTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The addresses of the blocks written to flash (message 0x09), in order.
std::vector<uint16_t> BlocksWritten(const CSimSubBoard& board) {
    std::vector<uint16_t> addresses;
    for (const CommandBlock& b : board.ReceivedBlocks()) {
        if (b[0] == XFER_WRITE) {
            addresses.push_back(static_cast<uint16_t>(b[1] | (b[2] << 8)));
        }
    }
    return addresses;
}

// A snapshot of the simulated IC as it is now (a short register range).
IcSnapshot SnapshotOf(CSimWindow& w) {
    WriteFile(w.SettingsPath(), "[Snapshot]\r\nFirstRegister=0x30\r\nLastRegister=0x37\r\n");
    CRecordingProgress progress;
    CSnapshotTaker taker(w.ops, w.prompts, w.setting, w.SettingsPath());
    SnapshotTaking t = taker.Take(progress);
    EXPECT_EQ(t.outcome, SnapshotOutcome::Taken);
    return t.snapshot;
}

// Changes the IC as an engineer would with the dialogs: a new user ID and APT.
void ChangeTheIc(CSimWindow& w, uint32_t userId, uint32_t apt) {
    ASSERT_EQ(w.ops.WriteUserId(userId), 0);
    w.ops.ReadInitialData();
    w.ops.InitialParameters()[1] = apt;
    ASSERT_EQ(w.ops.WriteInitialData(), 0);
    w.board.ClearRecord();
    w.prompts.Clear();
}

TEST(SnapshotRestore, WritesBackWhatChangedAfterListingIt) {
    CSimWindow w;
    const IcSnapshot snapshot = SnapshotOf(w);
    ChangeTheIc(w, 0x11111111, 1200);

    EXPECT_EQ(CSnapshotRestore(w.ops, w.prompts).Restore(snapshot), RestoreOutcome::Restored);
    ASSERT_EQ(w.prompts.Messages().size(), 2u);
    EXPECT_EQ(w.prompts.Messages()[0].text, QStringLiteral("Restore the IC from the snapshot?\n\n"
                                                           "These values of the IC change:\n"
                                                           "user id: 0x11111111 -> 0x00C0FFEE\n"
                                                           "APT: 1200 -> 1000"));
    EXPECT_EQ(w.prompts.Messages()[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(w.prompts.Messages()[1].text, QStringLiteral("User ID Changed.\nFlash Write Done."));
    EXPECT_EQ(w.board.Register(0x36), 0xFFEE);
    EXPECT_EQ(w.board.Register(0x37), 0x00C0);
    EXPECT_EQ(w.board.Register(0x0C), 1000);
    EXPECT_EQ(BlocksWritten(w.board), (std::vector<uint16_t>{0x8180, 0xA000}));

    // Restored, the IC holds the snapshot's values: nothing more to write.
    w.board.ClearRecord();
    w.prompts.Clear();
    EXPECT_EQ(CSnapshotRestore(w.ops, w.prompts).Restore(snapshot), RestoreOutcome::NothingToDo);
    EXPECT_EQ(w.prompts.MessageTexts(),
              QStringList{QStringLiteral("Nothing to restore: the IC holds the values the snapshot can give back.")});
    EXPECT_TRUE(BlocksWritten(w.board).empty());
}

TEST(SnapshotRestore, OnlyWhatDiffersIsWrittenAndOnlyWhenConfirmed) {
    CSimWindow w;
    const IcSnapshot snapshot = SnapshotOf(w);
    ChangeTheIc(w, 0x22222222, 1000); // the initial parameters stay as they were

    w.prompts.QueueAnswer(PromptAnswer::No);
    EXPECT_EQ(CSnapshotRestore(w.ops, w.prompts).Restore(snapshot), RestoreOutcome::Refused);
    EXPECT_TRUE(BlocksWritten(w.board).empty());
    EXPECT_EQ(w.board.Register(0x36), 0x2222);

    w.prompts.Clear();
    EXPECT_EQ(CSnapshotRestore(w.ops, w.prompts).Restore(snapshot), RestoreOutcome::Restored);
    EXPECT_EQ(w.prompts.MessageTexts().back(), QStringLiteral("User ID Changed."));
    EXPECT_EQ(BlocksWritten(w.board), std::vector<uint16_t>{0x8180});
}

TEST(SnapshotRestore, ValuesTheDialogWouldRefuseWriteNothing) {
    CSimWindow w;
    IcSnapshot snapshot = SnapshotOf(w);
    ChangeTheIc(w, 0x33333333, 1200);
    snapshot.initial[4] = 1; // Termination Current Rate: 2 to 30
    EXPECT_EQ(CSnapshotRestore(w.ops, w.prompts).Restore(snapshot), RestoreOutcome::Failed);
    ASSERT_EQ(w.prompts.Messages().size(), 1u);
    EXPECT_EQ(w.prompts.Messages()[0].text, QString::fromUtf8(InitialFields()[4].message));
    EXPECT_EQ(w.prompts.Messages()[0].icon, PromptIcon::Information);
    EXPECT_TRUE(BlocksWritten(w.board).empty());
    EXPECT_EQ(w.board.Register(0x36), 0x3333);
}

TEST(SnapshotRestore, WhatTheSnapshotOrTheIcCannotGiveIsLeftAndSaid) {
    CSimWindow w;
    IcSnapshot snapshot = SnapshotOf(w);
    ChangeTheIc(w, 0x44444444, 1200);
    snapshot.initial[7].reset(); // Alarm Low RSOC unread: the block cannot be built
    EXPECT_EQ(CSnapshotRestore(w.ops, w.prompts).Restore(snapshot), RestoreOutcome::Restored);
    ASSERT_FALSE(w.prompts.Messages().empty());
    EXPECT_TRUE(w.prompts.Messages()[0].text.endsWith(
        QStringLiteral("The snapshot did not read every initial parameter (Alarm Low RSOC), so the initial "
                       "parameters are left as they are.")));
    EXPECT_EQ(BlocksWritten(w.board), std::vector<uint16_t>{0x8180});
    EXPECT_EQ(w.board.Register(0x0C), 1200);

    // A snapshot of a QX81A has no initial parameters and names its model.
    w.prompts.Clear();
    IcSnapshot qx81a = SnapshotOf(w);
    qx81a.model = IC_QX81A;
    qx81a.hasInitial = false;
    qx81a.userId = 0x55555555;
    const std::optional<RestorePlan> plan = CSnapshotRestore(w.ops, w.prompts).Plan(qx81a);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->notes, (QStringList{QStringLiteral("The snapshot was taken of a QX81A; the IC now is a QX81C."),
                                        QStringLiteral("The snapshot holds no initial parameters: they are left as "
                                                       "they are.")}));
    EXPECT_TRUE(plan->userId);
    EXPECT_FALSE(plan->initial);
}

} // namespace
