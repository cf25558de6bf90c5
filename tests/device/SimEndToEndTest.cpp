// The device operations against the simulated sub board through the real receive thread: the
// window's part (draining the report queue, timer 1) is played by the test thread.

#include "device/FlashFile.h"
#include "device/InitialParameters.h"
#include "link/ReportReceiver.h"
#include "sim/SimSubBoard.h"
#include "tests/device/DeviceRig.h"
#include "tests/device/SimWindow.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Loading a 62-block image whose user ID matches the IC enables the flash write. RunFlashWrite
// then drains the queue and fires the 250 ms watchdog until the write ends.
TEST(SimEndToEnd, FlashWriteOf62Blocks) {
    CSimWindow w;
    const std::vector<uint8_t> image = w.LoadImageFile(62, kProfileQX81C, 0x00C0FFEE);
    ASSERT_EQ(w.view.pane0, QStringLiteral("ID Match!!  Flash Write Enabled."));
    w.ops.OnFlashWrite();
    w.RunFlashWrite();
    EXPECT_EQ(w.view.resultText, QStringLiteral("Flash write success"));
    EXPECT_EQ(w.view.resultLook, ResultLook::Success);
    EXPECT_TRUE(w.prompts.Messages().empty());
    // The image is expected in the board's flash, byte for byte, from address 0x8100 on.
    EXPECT_EQ(w.board.ReadFlash(0x8100, image.size()), image);
    // Block writes and register reads afterwards: the user ID in the image is the IC's user ID now.
    EXPECT_EQ(w.ops.ReadUserId(), 0x00C0FFEEu);
}

// An ID typed in the flash ID edit replaces the image's own ID, 0 here, when the image is written.
TEST(SimEndToEnd, ChangedIdIsWrittenWithTheImage) {
    CSimWindow w;
    w.LoadImageFile(63, kProfileQX81C, 0);
    w.view.texts[kIdFlashId] = QStringLiteral("1234ABCD");
    w.ops.OnFlashWrite();
    w.RunFlashWrite();
    EXPECT_EQ(w.view.resultText, QStringLiteral("Flash write success"));
    // The typed ID is stored at 0x8180 in the user ID block's form: each half minus 0x55AA, low
    // half first and low byte first. So 0xABCD gives 0x23, 0x56, and 0x1234 gives 0x8A, 0xBC.
    EXPECT_EQ(w.board.ReadFlash(0x8180, 4), (std::vector<uint8_t>{0x23, 0x56, 0x8A, 0xBC}));
    EXPECT_EQ(w.ops.ReadUserId(), 0x1234ABCDu);
}

// Each fault must end the write within 15 seconds with its own result text and at most one
// message, and leave the open-file button enabled again.
TEST(SimEndToEnd, FlashWriteFaults) {
    struct Case {
        const char* name;
        std::function<void(CSimSubBoard&)> fault;
        const char* result;
        const char* message;
    } cases[] = {
        {"verify mismatch", [](CSimSubBoard& b) { b.InjectVerifyMismatch(); }, "Verify error",
         "Flash write verify error\nPlease retry the flash write"},
        {"status 0", [](CSimSubBoard& b) { b.FailTransferStep(XFER_WRITE, SimStepFault::StatusZero, 5); },
         "Flash write aborted.", "Flash Write Communication Error!"},
        {"I2C error then done",
         [](CSimSubBoard& b) { b.FailTransferStep(XFER_VERIFY_DATA, SimStepFault::I2cErrorThenDone, 3); },
         "Flash write success", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSimWindow w;
        w.LoadImageFile(62, kProfileQX81C, 0x00C0FFEE);
        c.fault(w.board);
        const auto start = Clock::now();
        w.ops.OnFlashWrite();
        w.RunFlashWrite();
        EXPECT_LT(Clock::now() - start, 15s);
        EXPECT_FALSE(w.ops.IsFlashWriting());
        EXPECT_EQ(w.view.resultText, QString::fromLatin1(c.result));
        EXPECT_EQ(w.prompts.MessageTexts(),
                  c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList{});
        EXPECT_TRUE(w.view.IsEnabled(kIdOpenFile));
        // A recovered I2C error still shows an intermediate result text before the success text.
        if (std::string(c.name) == "I2C error then done") {
            EXPECT_TRUE(w.view.resultHistory.contains(QStringLiteral("I2C communication error")));
        }
    }
}

TEST(SimEndToEnd, UnplugDuringAFlashWrite) {
    CSimWindow w;
    w.LoadImageFile(62, kProfileQX81C, 0x00C0FFEE);
    // A board that stops answering keeps the write in progress, so the unplug below arrives
    // mid-write.
    w.board.FailTransferStep(XFER_WRITE, SimStepFault::NoAnswer, 10);
    w.ops.OnFlashWrite();
    // The pause lets the flash write start before the board is pulled.
    std::this_thread::sleep_for(100ms);
    w.board.Unplug();
    // The window's disconnection: stop the thread, close, then the device operations' part.
    w.receiver.StopReceiveThread();
    w.board.CloseDevice();
    w.ops.OnSubBoardDisconnected(true, false);
    // The disconnection ends the write, shows one message and leaves the flash write button
    // disabled.
    EXPECT_FALSE(w.ops.IsFlashWriting());
    EXPECT_EQ(w.view.resultText, QStringLiteral("USB communication error"));
    EXPECT_EQ(w.prompts.MessageTexts(), QStringList{QStringLiteral("Disconnect the USB device")});
    EXPECT_FALSE(w.view.IsEnabled(kIdFlashWrite));
}

TEST(SimEndToEnd, InitialDataAndUserIdRoundTrips) {
    CSimWindow w;
    w.ops.ReadInitialData();
    // The first read returns the simulated board's stored values.
    EXPECT_EQ(w.ops.InitialParameters()[1], 1000u); // the board's APT
    EXPECT_EQ(w.ops.InitialParameters()[2], 3435u);
    w.ops.InitialParameters() = {0x3A0C, 2, 3380, 3, 30, 2500, 1000, 100, 5000, 2500, 2432, 3532, 2, 4};
    // The written table is copied before the write so that the later re-read can be compared with
    // it.
    const InitialParameterTable written = w.ops.InitialParameters();
    EXPECT_EQ(w.ops.WriteInitialData(), 0);
    const InitialDataBlock block = BuildInitialDataBlock(written);
    EXPECT_EQ(w.board.ReadFlash(0xA000, 128), std::vector<uint8_t>(block.begin(), block.end()));
    // Zeroing the table first shows that the second read really refills it from the board.
    w.ops.InitialParameters().fill(0);
    w.ops.ReadInitialData();
    EXPECT_EQ(w.ops.InitialParameters(), written);

    // The user ID round trip runs on the same board, starting from the ID in CSimWindow's default
    // SimOptions.
    EXPECT_EQ(w.ops.ReadUserId(), 0x00C0FFEEu);
    EXPECT_EQ(w.ops.WriteUserId(0xABCD1234), 0);
    EXPECT_EQ(w.ops.ReadUserId(), 0xABCD1234u);
    EXPECT_TRUE(w.prompts.Messages().empty());
}

// Each block-write fault must make WriteUserId fail with -1 within six seconds and leave no
// request pending that would block later reads.
TEST(SimEndToEnd, BlockWriteFailuresEndWithinTheirBound) {
    struct Case {
        const char* name;
        std::function<void(CSimSubBoard&)> fault;
    } cases[] = {
        {"verify mismatch", [](CSimSubBoard& b) { b.InjectVerifyMismatch(); }},
        {"I2C error", [](CSimSubBoard& b) { b.FailTransferStep(XFER_RANGE, SimStepFault::I2cError); }},
        {"silent", [](CSimSubBoard& b) { b.SetSilent(true); }},
        {"status 0", [](CSimSubBoard& b) { b.FailTransferStep(XFER_VERIFY_DATA, SimStepFault::StatusZero); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSimWindow w;
        c.fault(w.board);
        const auto start = Clock::now();
        EXPECT_EQ(w.ops.WriteUserId(0x11112222), -1);
        EXPECT_LT(Clock::now() - start, 6s);
        EXPECT_EQ(w.link.m_nPendingRequest.load(), kRequestNone);
    }
    // A silent board's register reads end too, with a message.
    CSimWindow w;
    // A silent board's register read returns 0 within the same bound and shows exactly one
    // message.
    w.board.SetSilent(true);
    const auto start = Clock::now();
    EXPECT_EQ(w.ops.ReadUserId(), 0u);
    EXPECT_LT(Clock::now() - start, 6s);
    EXPECT_EQ(w.prompts.Messages().size(), 1u);
}

} // namespace
