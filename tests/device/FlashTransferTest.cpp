/*
 * Tests the flash write and block write sequences driven by transfer answers. OnFlashWrite sends a
 * preamble and the prepare block. Each answer passed to HandleTransferAnswer then moves a
 * TransferDescriptor through prepare, block writes, range, verify data, verify check and end, and
 * the final answers are queued for the window, whose CompleteFlashWrite shows the result and
 * restores the controls. OnWatchdogTimer aborts a write whose answers stop, and WriteTransferBlock
 * runs the same sequence for one block, pumping events until it ends. The tests check the reports
 * the fake board records, the view state and the prompts, including a receive thread racing the
 * window.
 */
#include "device/FlashFile.h"
#include "device/TransferDescriptor.h"
#include "device/UserIdAccess.h"
#include "tests/device/DeviceRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Collects the CommandBlock messages with the given code, in the order they were written.
std::vector<WrittenMessage> Blocks(const CFakeSubBoard& board, uint8_t code) {
    std::vector<WrittenMessage> out;
    for (const WrittenMessage& m : board.Messages()) {
        if (m.isBlock && m.Code() == code) {
            out.push_back(m);
        }
    }
    return out;
}

// Counts single-report commands with the given code; each counts once, though it was written as
// three reports.
int Singles(const CFakeSubBoard& board, uint8_t code) {
    int n = 0;
    for (const WrittenMessage& m : board.Messages()) {
        n += !m.isBlock && m.Code() == code;
    }
    return n;
}

// Builds a transfer answer as the board sends it, with the code, the status and an optional third
// value at payload positions 0, 1 and 2.
HidReport Answer(uint8_t code, uint8_t status, uint8_t p2 = 0) {
    HidReport r{};
    P(r, 0) = code;
    P(r, 1) = status;
    P(r, 2) = p2;
    return r;
}

// A payload as the window receives it from the queue; only the code in its first byte is set.
ReportPayload Payload(uint8_t code) {
    ReportPayload p{};
    p[0] = code;
    return p;
}

// Puts the image in the transfer and sets the Flash ID edit to the image's own ID, so OnFlashWrite
// asks no ID change question.
std::vector<uint8_t> LoadImage(CDeviceRig& rig, size_t blocks, uint32_t id = 0x01020304) {
    std::vector<uint8_t> image = MakeImage(blocks, kProfileQX81C, 0x0101, id);
    rig.ops.Transfer().ReplaceImage(image);
    rig.view.texts[kIdFlashId] = IdText(id);
    return image;
}

// True when every button a flash write disables is enabled again, Stop measure is disabled and the
// ID edit is read-only once more.
bool ControlsRestored(const CDeviceRig& rig) {
    for (const int id : {kIdCommunicate, kIdReadWord, kIdWriteWord, kIdOpenFile, kIdStartMeasure, kIdClearLog,
                         kIdStoreLog, kIdFlashWrite, kIdChangeId}) {
        if (!rig.view.IsEnabled(id)) {
            return false;
        }
    }
    return !rig.view.IsEnabled(kIdStopMeasure) && rig.view.idReadOnly;
}

class FlashWriteTest : public ::testing::Test {
protected:
    void Load(size_t blocks, uint32_t id = 0x01020304) { image = LoadImage(rig, blocks, id); }
    bool ControlsRestored() const { return ::ControlsRestored(rig); }

    CDeviceRig rig;
    std::vector<uint8_t> image;
};

// Start is given 0x8180 and one block. The Command values below are the full order of steps, and
// after the last Advance the descriptor is idle.
TEST(TransferDescriptor, StartsInPhaseOneAndWrapsToIdle) {
    TransferDescriptor d;
    d.Start(0x8180, 1);
    EXPECT_EQ(d.Phase, 1);
    EXPECT_EQ(d.Command, XFER_PREPARE);
    const uint8_t commands[] = {XFER_WRITE, XFER_RANGE, XFER_VERIFY_DATA, XFER_VERIFY_CHECK, XFER_END, 0};
    for (const uint8_t c : commands) {
        d.Advance();
        EXPECT_EQ(d.Command, c);
    }
    EXPECT_EQ(d.Phase, 0);
    EXPECT_EQ(d.Address, 0u);
    EXPECT_EQ(d.BlockCount, 1u); // kept for the next start
}

// Blocks are 128 bytes each, starting at 0x8100. For 62 blocks the last block is at 0x8100 + 61 ×
// 128 = 0x9F80 and the end is 0xA000; a 63rd block sits at 0xA000, with the end at 0xA080. The
// range names the last block, while the verify check names the address past it.
TEST(FlashWrite, WholeSequenceFor62And63Blocks) {
    struct Case {
        size_t blocks;
        uint16_t lastBlock;
        uint16_t pastEnd;
    } cases[] = {{62, 0x9F80, 0xA000}, {63, 0xA000, 0xA080}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocks);
        CDeviceRig rig;
        const std::vector<uint8_t> image = LoadImage(rig, c.blocks);
        rig.ops.OnFlashWrite();
        EXPECT_EQ(rig.view.resultText, QStringLiteral("Writing..."));
        EXPECT_EQ(rig.view.resultLook, ResultLook::Neutral);
        EXPECT_EQ(rig.view.timerPeriod, 250);
        EXPECT_FALSE(rig.view.IsEnabled(kIdOpenFile));
        EXPECT_FALSE(rig.view.IsEnabled(kIdCommunicate));
        EXPECT_FALSE(rig.view.IsEnabled(kIdFlashWrite));
        EXPECT_TRUE(rig.ops.IsFlashWriting());

        // Before any answer arrives, only the preamble and the prepare block have been written.
        const std::vector<WrittenMessage> start = rig.board.Messages();
        ASSERT_EQ(start.size(), 2u);
        EXPECT_EQ(start[0].block[1], 0x07); // preamble 00 07 15 00
        EXPECT_EQ(start[0].block[2], 0x15);
        EXPECT_EQ(start[1].Code(), XFER_PREPARE);

        // Each of these draws one answer: prepare, one write per block, range, one verify data per
        // block, verify check and end. For 62 blocks that is 1 + 62 + 1 + 62 + 1 + 1 = 128
        // answers.
        EXPECT_EQ(rig.Deliver(), static_cast<int>(2 * c.blocks + 4));
        const auto writes = Blocks(rig.board, XFER_WRITE);
        const auto verifies = Blocks(rig.board, XFER_VERIFY_DATA);
        ASSERT_EQ(writes.size(), c.blocks);
        ASSERT_EQ(verifies.size(), c.blocks);
        for (size_t i = 0; i < c.blocks; ++i) {
            EXPECT_EQ(writes[i].BlockWord(1), 0x8100 + 128 * i);
            EXPECT_EQ(verifies[i].BlockWord(1), 0x8100 + 128 * i);
            // Verify data carries the image bytes after the code byte and the two address bytes.
            EXPECT_TRUE(std::equal(image.begin() + static_cast<std::ptrdiff_t>(128 * i),
                                   image.begin() + static_cast<std::ptrdiff_t>(128 * (i + 1)),
                                   verifies[i].block.begin() + 3));
        }
        const auto range = Blocks(rig.board, XFER_RANGE);
        const auto check = Blocks(rig.board, XFER_VERIFY_CHECK);
        ASSERT_EQ(range.size(), 1u);
        ASSERT_EQ(check.size(), 1u);
        EXPECT_EQ(range[0].BlockWord(1), 0x8100);
        EXPECT_EQ(range[0].BlockWord(3), c.lastBlock);
        EXPECT_EQ(check[0].BlockWord(1), 0x8100);
        EXPECT_EQ(check[0].BlockWord(3), c.pastEnd);
        ASSERT_EQ(Blocks(rig.board, XFER_END).size(), 1u);
        EXPECT_EQ(rig.board.Messages().back().Code(), CMD_STOP); // the window's stop after the end answer

        // The rig records, in order, the pauses requested during the write.
        EXPECT_EQ(rig.pauses, (std::vector<int>{100, 300}));
        EXPECT_EQ(rig.view.resultText, QStringLiteral("Flash write success"));
        EXPECT_EQ(rig.view.resultLook, ResultLook::Success);
        EXPECT_FALSE(rig.ops.IsFlashWriting());
        EXPECT_FALSE(rig.view.TimerRunning());
        EXPECT_TRUE(ControlsRestored(rig));
        // The fake board keeps one flash entry per written block address.
        EXPECT_EQ(rig.board.flash.size(), c.blocks);
        EXPECT_TRUE(rig.prompts.Messages().empty());

        // Late acknowledgements after the end send nothing.
        const size_t written = rig.board.ReportCount();
        EXPECT_FALSE(rig.ops.HandleTransferAnswer(Answer(XFER_WRITE, 1)));
        EXPECT_FALSE(rig.ops.HandleTransferAnswer(Answer(XFER_PREPARE, 1)));
        EXPECT_EQ(rig.board.ReportCount(), written);
    }
}

// The image holds ID 0 while the edit asks for 1234ABCD, so a Yes/No question appears; No leaves
// the image unchanged and writes nothing.
TEST_F(FlashWriteTest, IdChangeQuestion) {
    Load(62, 0);
    rig.view.texts[kIdFlashId] = QStringLiteral("1234ABCD");
    rig.prompts.QueueAnswer(PromptAnswer::No);
    rig.ops.OnFlashWrite();
    ASSERT_EQ(rig.prompts.Messages().size(), 1u);
    EXPECT_EQ(rig.prompts.Messages()[0].text,
              QStringLiteral("Detect an ID Change : [ 0x00000000 ] -> [ 0x1234abcd ]\nFlash Write OK?"));
    EXPECT_EQ(rig.prompts.Messages()[0].icon, PromptIcon::Question);
    EXPECT_EQ(rig.prompts.Messages()[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(rig.prompts.Messages()[0].caption, QStringLiteral("Voltaris"));
    EXPECT_EQ(rig.ops.Transfer().ImageBytes(), image);
    EXPECT_EQ(rig.board.ReportCount(), 0u);

    // Yes with no sub board: the new ID stays in the image, nothing is written.
    rig.board.CloseDevice();
    rig.prompts.QueueAnswer(PromptAnswer::Yes);
    rig.ops.OnFlashWrite();
    const std::vector<uint8_t> now = rig.ops.Transfer().ImageBytes();
    EXPECT_EQ(std::vector<uint8_t>(now.begin() + 0x80, now.begin() + 0x84),
              (std::vector<uint8_t>{0x23, 0x56, 0x8A, 0xBC}));
    EXPECT_EQ(rig.prompts.Messages().back().text, QStringLiteral("Sub board was not found"));
    EXPECT_EQ(rig.prompts.Messages().back().caption, QStringLiteral("error"));
    EXPECT_FALSE(rig.ops.IsFlashWriting());

    // Now the ID matches: no question; a typed "0x" prefix makes the wanted ID 0.
    rig.prompts.Clear();
    rig.board.OpenDevice();
    rig.ops.OnFlashWrite();
    EXPECT_TRUE(rig.prompts.Messages().empty());
    // Finishes the write that was just started, so the next OnFlashWrite begins from idle.
    rig.Deliver();
    rig.view.texts[kIdFlashId] = QStringLiteral("0x1234ABCD");
    rig.prompts.QueueAnswer(PromptAnswer::No);
    rig.ops.OnFlashWrite();
    EXPECT_EQ(rig.prompts.Messages().back().text,
              QStringLiteral("Detect an ID Change : [ 0x1234abcd ] -> [ 0x00000000 ]\nFlash Write OK?"));
}

// A status-0 answer to the block write is not an acknowledgement, so nothing more is sent and only
// the watchdog can end the write.
TEST_F(FlashWriteTest, WatchdogAbortsOnTheFifthTick) {
    Load(62);
    rig.board.statusFor[XFER_WRITE] = 0;
    rig.ops.OnFlashWrite();
    rig.Deliver();
    // The 0x08 answer sent block 0; its status-0 answer sent nothing more.
    EXPECT_EQ(Blocks(rig.board, XFER_WRITE).size(), 1u);
    EXPECT_EQ(Blocks(rig.board, XFER_RANGE).size(), 0u);
    // Ticks one to four only count; the fifth one aborts.
    for (int tick = 1; tick <= 4; ++tick) {
        rig.ops.OnWatchdogTimer();
        EXPECT_TRUE(rig.ops.IsFlashWriting()) << tick;
    }
    EXPECT_TRUE(rig.prompts.Messages().empty());
    const size_t before = rig.board.Messages().size();
    rig.ops.OnWatchdogTimer();
    ASSERT_EQ(rig.prompts.Messages().size(), 1u);
    EXPECT_EQ(rig.prompts.Messages()[0].text, QStringLiteral("Flash Write Communication Error!"));
    EXPECT_EQ(rig.prompts.Messages()[0].caption, QStringLiteral("Voltaris"));
    EXPECT_EQ(rig.prompts.Messages()[0].icon, PromptIcon::Error);
    EXPECT_EQ(rig.view.resultText, QStringLiteral("Flash write aborted."));
    EXPECT_EQ(rig.view.resultLook, ResultLook::Failure);
    EXPECT_FALSE(rig.view.TimerRunning());
    EXPECT_TRUE(ControlsRestored());
    const std::vector<WrittenMessage> after = rig.board.Messages();
    // The abort sends exactly one message, an end block.
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_TRUE(after.back().isBlock);
    EXPECT_EQ(after.back().Code(), XFER_END);

    // An acknowledgement resets the count.
    Load(62);
    rig.board.statusFor.clear();
    rig.board.silentCodes = {XFER_PREPARE};
    rig.ops.OnFlashWrite();
    for (int i = 0; i < 4; ++i) {
        rig.ops.OnWatchdogTimer();
    }
    rig.ops.HandleTransferAnswer(Answer(XFER_WRITE, 0));   // no reset: a refused step
    rig.ops.HandleTransferAnswer(Answer(XFER_PREPARE, 0)); // 0x08 resets whatever its status
    // If the prepare answer had not reset the count, this would be the fifth idle tick and the
    // write would abort.
    rig.ops.OnWatchdogTimer();
    EXPECT_TRUE(rig.ops.IsFlashWriting());
}

// The silent prepare step keeps the descriptor at its first step. Status-0 prepare answers keep
// resetting the idle count, so only the separate stall limit of kFlashStallTicks ticks can end the
// write.
TEST_F(FlashWriteTest, EndlessNotDoneAnswersToThePrepareStepEndAfterThirtySeconds) {
    Load(62);
    rig.board.silentCodes = {XFER_PREPARE};
    rig.ops.OnFlashWrite();
    // Each "not done" answer keeps the idle watchdog quiet, but no step is ever taken.
    for (int tick = 1; tick <= kFlashStallTicks; ++tick) {
        rig.ops.HandleTransferAnswer(Answer(XFER_PREPARE, 0));
        rig.ops.OnWatchdogTimer();
        ASSERT_TRUE(rig.ops.IsFlashWriting()) << tick;
    }
    // The tick after kFlashStallTicks aborts the write with the same message and result as the
    // idle watchdog.
    rig.ops.HandleTransferAnswer(Answer(XFER_PREPARE, 0));
    rig.ops.OnWatchdogTimer();
    EXPECT_FALSE(rig.ops.IsFlashWriting());
    EXPECT_EQ(rig.view.resultText, QStringLiteral("Flash write aborted."));
    EXPECT_EQ(rig.prompts.MessageTexts(), QStringList{QStringLiteral("Flash Write Communication Error!")});
}

// corruptVerify makes the verify check answer report a mismatch, which ends the write with a
// message box instead of an end block.
TEST_F(FlashWriteTest, VerifyMismatchEndsOnceWithoutTheWatchdog) {
    Load(62);
    rig.board.corruptVerify = true;
    rig.prompts.QueueWhileShown([this] {
        // While the box is open the watchdog is stopped, and its ticks do nothing.
        EXPECT_FALSE(rig.view.TimerRunning());
        for (int i = 0; i < 6; ++i) {
            rig.ops.OnWatchdogTimer();
        }
        // An I2C error arriving while the box is shown must not add a second message or replace
        // the verify result.
        rig.ops.CompleteFlashWrite(Payload(ANS_I2C_ERROR));
    });
    rig.ops.OnFlashWrite();
    rig.Deliver();
    ASSERT_EQ(rig.prompts.Messages().size(), 1u);
    EXPECT_EQ(rig.prompts.Messages()[0].text,
              QStringLiteral("Flash write verify error\nPlease retry the flash write"));
    EXPECT_EQ(rig.prompts.Messages()[0].caption, QStringLiteral("error"));
    EXPECT_EQ(rig.prompts.Messages()[0].icon, PromptIcon::Warning);
    EXPECT_EQ(rig.view.resultText, QStringLiteral("Verify error"));
    EXPECT_EQ(rig.view.resultLook, ResultLook::Failure);
    // The mismatch ends the write without an end block, and exactly one stop is sent in the whole
    // run.
    EXPECT_EQ(Blocks(rig.board, XFER_END).size(), 0u);
    EXPECT_EQ(Singles(rig.board, CMD_STOP), 1);
    EXPECT_FALSE(rig.ops.IsFlashWriting());
    EXPECT_TRUE(ControlsRestored());
}

// The prepare answer is held back, so the write is still running when the window receives the I2C
// error.
TEST_F(FlashWriteTest, I2cErrorIsShownWhileTheWriteGoesOn) {
    Load(62);
    rig.board.silentCodes = {XFER_PREPARE};
    rig.ops.OnFlashWrite();
    rig.Deliver(); // the board holds its 0x08 answer back
    rig.ops.CompleteFlashWrite(Payload(ANS_I2C_ERROR));
    EXPECT_EQ(rig.view.resultText, QStringLiteral("I2C communication error"));
    EXPECT_EQ(rig.view.resultLook, ResultLook::Failure);
    EXPECT_TRUE(rig.ops.IsFlashWriting());
    EXPECT_TRUE(rig.view.TimerRunning());
    EXPECT_EQ(Singles(rig.board, CMD_STOP), 1);
    // Other answers that reach the window meanwhile only send the stop.
    rig.ops.CompleteFlashWrite(Payload(0x02));
    EXPECT_EQ(Singles(rig.board, CMD_STOP), 2);
    EXPECT_TRUE(rig.ops.IsFlashWriting());
    // The transfer still completes.
    rig.board.silentCodes.clear();
    rig.ops.HandleTransferAnswer(Answer(XFER_PREPARE, 1)); // the answer the board had held back
    rig.Deliver();
    EXPECT_EQ(rig.view.resultText, QStringLiteral("Flash write success"));
}

// Prepare is never answered, so the write is still running when the disconnect notices arrive.
TEST_F(FlashWriteTest, RemovalEndsTheWrite) {
    Load(62);
    rig.board.silentCodes = {XFER_PREPARE};
    rig.ops.OnFlashWrite();
    // A removal request leaves the write to its watchdog.
    rig.ops.OnSubBoardDisconnected(false, false);
    EXPECT_TRUE(rig.ops.IsFlashWriting());
    EXPECT_TRUE(rig.prompts.Messages().empty());

    // The pane is set to the matching text so that its clearing can be seen below.
    rig.view.pane0 = QStringLiteral("ID Match!!  Flash Write Enabled.");
    rig.ops.OnSubBoardDisconnected(true, false);
    EXPECT_FALSE(rig.ops.IsFlashWriting());
    EXPECT_FALSE(rig.view.TimerRunning());
    EXPECT_EQ(rig.prompts.MessageTexts(), QStringList{QStringLiteral("Disconnect the USB device")});
    EXPECT_EQ(rig.prompts.Messages()[0].caption, QStringLiteral("error"));
    EXPECT_EQ(rig.view.resultText, QStringLiteral("USB communication error"));
    EXPECT_EQ(rig.view.resultLook, ResultLook::Failure);
    EXPECT_TRUE(rig.view.IsEnabled(kIdOpenFile));
    EXPECT_FALSE(rig.view.IsEnabled(kIdFlashWrite));
    EXPECT_FALSE(rig.view.IsEnabled(kIdChangeId));
    EXPECT_TRUE(rig.view.pane0.isEmpty());
}

// A demo rig: OnFlashWrite shows no prompt, writes no report and changes no result, even though
// the ID edit differs from the image.
TEST_F(FlashWriteTest, DemoModeDoesNothing) {
    CDeviceRig demo(true);
    demo.ops.Transfer().ReplaceImage(MakeImage(62, kProfileQX81C, 1, 1));
    demo.view.texts[kIdFlashId] = QStringLiteral("FFFFFFFF");
    demo.ops.OnFlashWrite();
    EXPECT_TRUE(demo.prompts.Messages().empty());
    EXPECT_FALSE(demo.ops.IsFlashWriting());
    EXPECT_EQ(demo.board.ReportCount(), 0u);
    EXPECT_EQ(demo.view.resultChanges, 0);
}

TEST_F(FlashWriteTest, StrayAnswersNeverSendData) {
    // No image, no transfer: every acknowledged step is dropped.
    for (uint8_t code = XFER_PREPARE; code <= XFER_VERIFY_CHECK; ++code) {
        // The codes run from prepare to verify check. With no write running, each status-1
        // acknowledgement is neither queued nor answered with a report.
        EXPECT_FALSE(rig.ops.HandleTransferAnswer(Answer(code, 1, 1)));
    }
    // The pending request marks a register read, and a prepare answer meant for that read must not
    // start a block write.
    rig.link.m_nPendingRequest = kRequestUserId; // a register read, not a block write
    EXPECT_FALSE(rig.ops.HandleTransferAnswer(Answer(XFER_PREPARE, 1)));
    rig.link.m_nPendingRequest = kRequestNone;
    EXPECT_EQ(rig.board.ReportCount(), 0u);
    // The two answers that end a transfer are queued whatever runs; status not 1 never is.
    EXPECT_TRUE(rig.ops.HandleTransferAnswer(Answer(XFER_VERIFY_CHECK, 1, 0)));
    EXPECT_TRUE(rig.ops.HandleTransferAnswer(Answer(XFER_END, 1)));
    EXPECT_FALSE(rig.ops.HandleTransferAnswer(Answer(XFER_END, 0)));
    EXPECT_FALSE(rig.ops.HandleTransferAnswer(Answer(XFER_VERIFY_CHECK, 2, 0)));

    // The image cannot be replaced while a write reads it.
    Load(62);
    // Every code is silent, so the transfer moves on only through answers the test feeds in.
    rig.board.silentCodes = {XFER_PREPARE,     XFER_WRITE,        XFER_RANGE,
                             XFER_VERIFY_DATA, XFER_VERIFY_CHECK, XFER_END};
    rig.ops.OnFlashWrite();
    // ReplaceImage returns false and keeps the bytes while the write runs.
    EXPECT_FALSE(rig.ops.Transfer().ReplaceImage({}));
    EXPECT_EQ(rig.ops.Transfer().ImageBytes(), image);

    // Acknowledgements beyond the end of the sequence never start it over.
    for (int i = 0; i < 300; ++i) {
        // The range acknowledgements carry the descriptor through each remaining step and past its
        // end; once it is idle, further ones send nothing.
        rig.ops.HandleTransferAnswer(Answer(XFER_RANGE, 1));
    }
    EXPECT_EQ(Blocks(rig.board, XFER_PREPARE).size(), 1u);
    EXPECT_EQ(Blocks(rig.board, XFER_END).size(), 1u);
}

TEST_F(FlashWriteTest, ReceiveThreadAndWindowShareTheImageSafely) {
    // The receive thread answers acknowledgements while the window ends writes, replaces the image
    // and starts new writes; every block sent must be a block of the image of its write.
    rig.board.silentCodes = {XFER_PREPARE,     XFER_WRITE,        XFER_RANGE,
                             XFER_VERIFY_DATA, XFER_VERIFY_CHECK, XFER_END};
    // The receiver feeds acknowledgements as fast as it can from a second thread, racing each
    // start, end and image replacement made on this thread.
    std::atomic<bool> stop{false};
    std::thread receiver([&] {
        while (!stop) {
            rig.ops.HandleTransferAnswer(Answer(XFER_WRITE, 1));
            rig.ops.HandleTransferAnswer(Answer(XFER_RANGE, 1));
        }
    });
    for (int round = 0; round < 40; ++round) {
        // Odd rounds load 62 blocks and even rounds 63, with the round number as the ID, so
        // consecutive images differ in length.
        Load(round % 2 ? 62 : 63, static_cast<uint32_t>(round));
        rig.ops.OnFlashWrite();
        EXPECT_TRUE(rig.ops.IsFlashWriting());
        // An end payload reaching the window ends the write, whatever step the descriptor has
        // reached.
        rig.ops.CompleteFlashWrite(Payload(XFER_END));
        EXPECT_FALSE(rig.ops.IsFlashWriting());
    }
    stop = true;
    receiver.join();
    for (const WrittenMessage& m : rig.board.Messages()) {
        if (m.isBlock && (m.Code() == XFER_WRITE || m.Code() == XFER_VERIFY_DATA)) {
            const uint16_t address = m.BlockWord(1);
            // 0x8100 is the first block and 0xA000 the last block of a 63-block image, so any
            // address outside this range means a block was sent past the end of an image.
            EXPECT_GE(address, 0x8100);
            EXPECT_LE(address, 0xA000);
        }
    }
    // One prepare per round shows that no acknowledgement restarted a write or started one while
    // idle.
    EXPECT_EQ(Blocks(rig.board, XFER_PREPARE).size(), 40u);
}

// --- Block writes ------------------------------------------------------------------------------

TEST(BlockWrite, SequencesForInitialDataAndUserId) {
    // The block goes to the base given with the marker. Write and verify data go to the base, the
    // range names the base as both first and last block, and the verify check ends 0x80 bytes
    // later.
    struct Case {
        int marker;
        uint32_t base;
    } cases[] = {{kRequestInitial, kInitialDataBase}, {kRequestUserId, kUserIdBase}};
    for (const Case& c : cases) {
        CDeviceRig rig;
        const TransferBlock block = BuildUserIdBlock(0xCAFE0001);
        // A return of 0 means success. The call pumps events until the sequence ends, and the rig
        // answers on every pump.
        EXPECT_EQ(rig.ops.Transfer().WriteTransferBlock(c.marker, c.base, block), 0);
        const auto writes = Blocks(rig.board, XFER_WRITE);
        const auto verifies = Blocks(rig.board, XFER_VERIFY_DATA);
        const auto range = Blocks(rig.board, XFER_RANGE);
        const auto check = Blocks(rig.board, XFER_VERIFY_CHECK);
        ASSERT_EQ(writes.size(), 1u);
        ASSERT_EQ(verifies.size(), 1u);
        ASSERT_EQ(range.size(), 1u);
        ASSERT_EQ(check.size(), 1u);
        EXPECT_EQ(writes[0].BlockWord(1), c.base);
        EXPECT_EQ(verifies[0].BlockWord(1), c.base);
        EXPECT_EQ(range[0].BlockWord(1), c.base);
        EXPECT_EQ(range[0].BlockWord(3), c.base);
        EXPECT_EQ(check[0].BlockWord(1), c.base);
        EXPECT_EQ(check[0].BlockWord(3), c.base + 0x80);
        EXPECT_TRUE(std::equal(block.begin(), block.end(), writes[0].block.begin() + 3));
        // The pending request is cleared once the block write has ended.
        EXPECT_EQ(rig.link.m_nPendingRequest.load(), kRequestNone);
        EXPECT_EQ(Singles(rig.board, CMD_STOP), 0); // no flash write, no stop
        EXPECT_FALSE(rig.view.TimerRunning());
        EXPECT_EQ(rig.view.resultChanges, 0);
    }
}

// Each case arranges one way for the block write to fail. Every case must return -1, clear the
// pending request, stay within the pump bound and leave nothing that blocks the next block write.
TEST(BlockWrite, EveryFailureEndsWithMinusOne) {
    struct Case {
        const char* name;
        std::function<void(CDeviceRig&)> arrange;
        const char* message;
    } cases[] = {
        {"verify mismatch", [](CDeviceRig& r) { r.board.corruptVerify = true; }, nullptr},
        {"status 0", [](CDeviceRig& r) { r.board.statusFor[XFER_RANGE] = 0; }, nullptr},
        {"silent", [](CDeviceRig& r) { r.answerOnPump = false; }, nullptr},
        {"answers that lead nowhere",
         [](CDeviceRig& r) {
             // Something comes in all the time, but nothing that moves the transfer on.
             r.board.silentCodes = {XFER_PREPARE};
             // Each pump answers whatever was written, feeds a status-0 answer that cycles through
             // six codes starting at prepare, and advances the manual tick by the pump time, so
             // the time limit runs on tick time.
             r.view.pump = [&r](int ms) {
                 r.Deliver();
                 HidReport stray{};
                 P(stray, 0) = static_cast<uint8_t>(XFER_PREPARE + r.view.pumps % 6);
                 P(stray, 1) = 0;
                 EXPECT_FALSE(r.ops.HandleTransferAnswer(stray));
                 r.tick.Advance(static_cast<uint32_t>(ms));
             };
         },
         nullptr},
        {"I2C error",
         [](CDeviceRig& r) {
             // The block write is never answered, and each pump passes an I2C error through the
             // window's drain.
             r.board.silentCodes = {XFER_WRITE};
             r.view.pump = [&r](int ms) {
                 r.Deliver();
                 r.ProcessQueued(ReportPayload{ANS_I2C_ERROR});
                 r.tick.Advance(static_cast<uint32_t>(ms));
             };
         },
         nullptr},
        {"board gone", [](CDeviceRig& r) { r.view.pump = [&r](int) { r.board.CloseDevice(); }; }, nullptr},
        {"cancelled", [](CDeviceRig& r) { r.view.pump = [&r](int) { r.link.m_nPendingRequest = 0; }; },
         nullptr},
        {"no sub board", [](CDeviceRig& r) { r.board.CloseDevice(); }, "Sub board was not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDeviceRig rig;
        // The rig installs its own pump; a copy is kept so it can be restored after an arrangement
        // replaces it.
        const auto normalPump = rig.view.pump;
        c.arrange(rig);
        EXPECT_EQ(rig.ops.WriteTransferBlock(kRequestInitial, kInitialDataBase), -1);
        EXPECT_EQ(rig.link.m_nPendingRequest.load(), kRequestNone);
        EXPECT_LE(rig.view.pumps, 25); // 2 s without answers is the bound
        if (c.message) {
            EXPECT_EQ(rig.prompts.MessageTexts(), QStringList{QString::fromLatin1(c.message)});
            EXPECT_EQ(rig.prompts.Messages()[0].caption, QStringLiteral("Voltaris"));
        } else {
            EXPECT_TRUE(rig.prompts.Messages().empty());
        }
        // Nothing is left stuck: once the board behaves, the next write succeeds.
        rig.board.corruptVerify = rig.board.verifyFailed = false;
        rig.board.statusFor.clear();
        rig.board.silentCodes.clear();
        rig.board.OpenDevice();
        rig.answerOnPump = true;
        rig.view.pump = normalPump;
        rig.Deliver(); // answers still owed by the board, dropped as stray
        EXPECT_EQ(rig.ops.WriteTransferBlock(kRequestInitial, kInitialDataBase), 0);
    }
    // The demo rig refuses a block write without writing a report or showing a message.
    CDeviceRig demo(true);
    EXPECT_EQ(demo.ops.WriteTransferBlock(kRequestUserId, kUserIdBase), -1);
    EXPECT_EQ(demo.board.ReportCount(), 0u);
    EXPECT_TRUE(demo.prompts.Messages().empty());
}

// Prepare is silent, so the flash write is still running when the block write is asked for. The
// block write is refused at once with -1, nothing is written and the pending request stays at
// none.
TEST(BlockWrite, RefusedWhileAFlashWriteRuns) {
    CDeviceRig rig;
    rig.ops.Transfer().ReplaceImage(MakeImage(62, kProfileQX81A, 0, 0));
    rig.view.texts[kIdFlashId] = QStringLiteral("00000000");
    rig.board.silentCodes = {XFER_PREPARE};
    rig.ops.OnFlashWrite();
    const size_t written = rig.board.ReportCount();
    EXPECT_EQ(rig.ops.Transfer().WriteTransferBlock(kRequestUserId, kUserIdBase, BuildUserIdBlock(1)), -1);
    EXPECT_EQ(rig.board.ReportCount(), written);
    EXPECT_EQ(rig.link.m_nPendingRequest.load(), kRequestNone);
}

} // namespace
