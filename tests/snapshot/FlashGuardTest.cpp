// The guarded flash write against the simulated IC: snapshots before and after, the confirmation with
// the history's count, a history line for every attempt - a successful, a refused and an aborted
// write, one that never ends - and a snapshot that cannot be kept.

#include "snapshot/FlashWriteGuard.h"
#include "tests/device/SimWindow.h"
#include "tests/snapshot/SnapshotTestSupport.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

class CGuardedWindow : public CSimWindow {
public:
    CGuardedWindow()
        : store(dir.File(QStringLiteral("snapshots"))), guard(ops, prompts, setting, SettingsPath(), store) {
        WriteFile(SettingsPath(), "[Snapshot]\r\nFirstRegister=0x30\r\nLastRegister=0x3F\r\n"); // a short snapshot
        ops.Transfer().SetFlashWriteEndedHandler([this](const QString& result) { guard.OnFlashWriteEnded(result); });
        image = LoadImageFile(62, kProfileQX81C, 0x00C0FFEE);
    }
    ~CGuardedWindow() { ops.Transfer().SetFlashWriteEndedHandler({}); }

    // Flash write as the window does it: the guard, the transfer to its end, the snapshot after it.
    FlashGuardStart Write() {
        const FlashGuardStart started = guard.Start(progress);
        RunFlashWrite();
        if (guard.AfterSnapshotDue()) {
            guard.TakeAfterSnapshot(progress);
        }
        return started;
    }
    std::vector<FlashHistoryEntry> History() const { return CFlashHistory(store.HistoryPath()).Read().entries; }
    size_t TransferMessages() const { return board.ReceivedBlocks().size(); }

    CSnapshotStore store;
    CFlashWriteGuard guard;
    CRecordingProgress progress;
    std::vector<uint8_t> image;
};

QString FileName(const QString& path) {
    return QFileInfo(path).fileName();
}

TEST(FlashGuard, ASuccessfulWriteIsConfirmedWithTheCountAndKeepsSnapshotsBeforeAndAfter) {
    CGuardedWindow w;
    ASSERT_EQ(w.Write(), FlashGuardStart::Started);
    EXPECT_EQ(w.view.resultText, QStringLiteral("Flash write success"));
    EXPECT_EQ(w.board.ReadFlash(0x8100, w.image.size()), w.image);

    ASSERT_EQ(w.prompts.Messages().size(), 1u);
    const CScriptedPrompts::Shown& confirmation = w.prompts.Messages()[0];
    EXPECT_EQ(confirmation.text,
              QStringLiteral("Flash write into the IC?\n\nThe flash-write history holds 0 writes for user ID "
                             "0x00C0FFEE.\nSnapshot before the write: %1")
                  .arg(w.guard.BeforePath()));
    EXPECT_EQ(confirmation.buttons, PromptButtons::YesNo);

    // Both snapshots are in the store and read back; the one before was taken before any transfer step.
    const SnapshotParse before = LoadSnapshotFile(w.guard.BeforePath());
    const SnapshotParse after = LoadSnapshotFile(w.guard.AfterPath());
    ASSERT_TRUE(before.snapshot) << before.error.toStdString();
    ASSERT_TRUE(after.snapshot) << after.error.toStdString();
    EXPECT_EQ(before.snapshot->userId, 0x00C0FFEEu);
    EXPECT_TRUE(FileName(w.guard.BeforePath()).endsWith(QStringLiteral("_QX81C_00C0FFEE_before-flash.txt")));
    EXPECT_TRUE(FileName(w.guard.AfterPath()).endsWith(QStringLiteral("_QX81C_00C0FFEE_after-flash.txt")));
    EXPECT_EQ(QFileInfo(w.guard.BeforePath()).absolutePath(), QDir(w.store.Folder()).absolutePath());

    const std::vector<FlashHistoryEntry> history = w.History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].model, QStringLiteral("QX81C"));
    EXPECT_EQ(history[0].userId, QStringLiteral("0x00C0FFEE"));
    EXPECT_EQ(history[0].file, QStringLiteral("profile.txt"));
    EXPECT_EQ(history[0].sha256, w.ops.FlashFile().FileSha256());
    EXPECT_EQ(history[0].sha256.size(), 64);
    EXPECT_EQ(history[0].idWritten, QStringLiteral("0x00C0FFEE"));
    EXPECT_EQ(history[0].result, QStringLiteral("Flash write success"));
    EXPECT_EQ(history[0].before, FileName(w.guard.BeforePath()));
    EXPECT_EQ(history[0].after, FileName(w.guard.AfterPath()));

    // The next write of the same IC is told of the first one.
    w.prompts.Clear();
    ASSERT_EQ(w.Write(), FlashGuardStart::Started);
    ASSERT_FALSE(w.prompts.Messages().empty());
    EXPECT_TRUE(w.prompts.Messages()[0].text.contains(QStringLiteral("holds 1 write for user ID 0x00C0FFEE.")));
    EXPECT_EQ(w.History().size(), 2u);
}

TEST(FlashGuard, ARefusedWriteSendsNothingAndIsRecordedAsNotStarted) {
    CGuardedWindow w;
    w.prompts.QueueAnswer(PromptAnswer::No);
    EXPECT_EQ(w.Write(), FlashGuardStart::NotConfirmed);
    EXPECT_EQ(w.TransferMessages(), 0u);
    EXPECT_FALSE(w.ops.IsFlashWriting());
    const std::vector<FlashHistoryEntry> history = w.History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].result, QStringLiteral("not started: not confirmed"));
    EXPECT_EQ(history[0].idWritten, QStringLiteral("-"));
    EXPECT_TRUE(QFileInfo::exists(w.guard.BeforePath())); // the snapshot was taken before the question
    EXPECT_EQ(CFlashHistory(w.store.HistoryPath()).CountWrites(0x00C0FFEE), 0);

    // The transfer's own question (a changed ID) answered No.
    w.prompts.Clear();
    w.view.texts[kIdFlashId] = QStringLiteral("1234ABCD");
    w.prompts.QueueAnswer(PromptAnswer::Yes);
    w.prompts.QueueAnswer(PromptAnswer::No);
    EXPECT_EQ(w.Write(), FlashGuardStart::IdChangeNotConfirmed);
    EXPECT_EQ(w.TransferMessages(), 0u);
    EXPECT_EQ(w.History().back().result, QStringLiteral("not started: ID change not confirmed"));
}

TEST(FlashGuard, WritesThatFailOrNeverEndKeepTheirResult) {
    {
        // Aborted by the watchdog: a step answered "not done".
        CGuardedWindow w;
        w.board.FailTransferStep(XFER_WRITE, SimStepFault::StatusZero, 3);
        ASSERT_EQ(w.Write(), FlashGuardStart::Started);
        EXPECT_EQ(w.view.resultText, QStringLiteral("Flash write aborted."));
        ASSERT_EQ(w.History().size(), 1u);
        EXPECT_EQ(w.History()[0].result, QStringLiteral("Flash write aborted."));
        EXPECT_EQ(w.History()[0].after, QStringLiteral("-")); // no snapshot after a failed write
        EXPECT_TRUE(w.guard.AfterPath().isEmpty());
        EXPECT_EQ(CFlashHistory(w.store.HistoryPath()).CountWrites(0x00C0FFEE), 1);
    }
    {
        CGuardedWindow w;
        w.board.InjectVerifyMismatch();
        ASSERT_EQ(w.Write(), FlashGuardStart::Started);
        EXPECT_EQ(w.History().back().result, QStringLiteral("Verify error"));
    }
    {
        // The program dies in the middle of the write: its line says so.
        CGuardedWindow w;
        w.board.FailTransferStep(XFER_WRITE, SimStepFault::NoAnswer, 2);
        ASSERT_EQ(w.guard.Start(w.progress), FlashGuardStart::Started);
        ASSERT_EQ(w.History().size(), 1u);
        EXPECT_EQ(w.History()[0].result, QStringLiteral("interrupted"));
        w.RunFlashWrite(); // (the watchdog ends it here)
        EXPECT_EQ(w.History()[0].result, QStringLiteral("Flash write aborted."));
    }
}

TEST(FlashGuard, ASnapshotThatCannotBeKeptStopsTheWriteUnlessTheUserGoesOn) {
    for (const PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
        SCOPED_TRACE(answer == PromptAnswer::Yes ? "goes on" : "stops");
        CGuardedWindow w;
        w.prompts.QueueAnswer(answer);
        FlashGuardStart started;
        {
            // The disk is full: a history line fits, a snapshot file does not.
            CFileSizeLimit limit(600);
            started = w.guard.Start(w.progress);
        }
        ASSERT_FALSE(w.prompts.Messages().empty());
        EXPECT_TRUE(w.prompts.Messages()[0].text.startsWith(
            QStringLiteral("No snapshot of the IC could be kept before the flash write:\nThe snapshot could not be stored: ")))
            << w.prompts.Messages()[0].text.toStdString();
        EXPECT_TRUE(w.prompts.Messages()[0].text.endsWith(QStringLiteral("\n\nFlash write without a snapshot?")));
        EXPECT_TRUE(QDir(w.store.Folder()).entryList({QStringLiteral("*.txt")}, QDir::Files).filter(QStringLiteral("_before-flash")).isEmpty());
        if (answer == PromptAnswer::No) {
            EXPECT_EQ(started, FlashGuardStart::NoSnapshot);
            EXPECT_EQ(w.TransferMessages(), 0u);
            EXPECT_EQ(w.History().back().result, QStringLiteral("not started: no snapshot"));
        } else {
            ASSERT_EQ(started, FlashGuardStart::Started);
            // The confirmation says there is no snapshot.
            ASSERT_EQ(w.prompts.Messages().size(), 2u);
            EXPECT_TRUE(w.prompts.Messages()[1].text.endsWith(QStringLiteral("No snapshot was kept before the write.")));
            w.RunFlashWrite();
            EXPECT_EQ(w.view.resultText, QStringLiteral("Flash write success"));
            EXPECT_EQ(w.History().back().before, QStringLiteral("-"));
        }
    }
}

TEST(FlashGuard, ARegisterWithoutAnswerIsTheUsersChoiceBeforeTheWrite) {
    CGuardedWindow w;
    w.board.SetUnansweredRegisters({0x33});
    w.prompts.QueueAnswer(PromptAnswer::Ok); // "Register read error!" for 0x33
    w.prompts.QueueAnswer(PromptAnswer::No); // stop the snapshot there
    w.prompts.QueueAnswer(PromptAnswer::No); // and write nothing without it
    EXPECT_EQ(w.Write(), FlashGuardStart::NoSnapshot);
    EXPECT_EQ(w.prompts.MessageTexts().size(), 3);
    EXPECT_TRUE(w.prompts.MessageTexts()[2].contains(QStringLiteral("The snapshot was stopped.")));
    EXPECT_EQ(w.TransferMessages(), 0u);

    // Cancelled during the snapshot: no question, no write.
    CGuardedWindow c;
    c.progress.stopAt = 3;
    EXPECT_EQ(c.Write(), FlashGuardStart::Cancelled);
    EXPECT_TRUE(c.prompts.Messages().empty());
    EXPECT_EQ(c.TransferMessages(), 0u);
    EXPECT_EQ(c.History().back().result, QStringLiteral("not started: snapshot cancelled"));
}

} // namespace
