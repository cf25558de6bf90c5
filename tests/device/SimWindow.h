#pragma once
// The device operations against the simulated sub board through the real receive thread: the
// window's part (draining the report queue, timer 1) is played by the test thread. Its settings file
// (for the [Snapshot] range) lives in its own temporary folder.

#include "common/Tick.h"
#include "device/DeviceOperations.h"
#include "link/ReportReceiver.h"
#include "sim/SimSubBoard.h"
#include "tests/device/DeviceRig.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <chrono>
#include <thread>

class CSimWindow {
public:
    using Clock = std::chrono::steady_clock;

    explicit CSimWindow(const SimOptions& options = SimOptions{kSimModelQX81C, 300, 1, true, 0x00C0FFEE})
        : board(options), ops(MakeSetup()),
          receiver(board, tick, link, MakeHooks()) {
        view.model = IC_QX81C;
        view.pump = [this](int ms) {
            Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 10)));
        };
        board.FindDevice();
        board.OpenDevice();
        receiver.StartReceiveThread(1, false);
    }
    ~CSimWindow() { receiver.StopReceiveThread(); }

    // The window's drain of the report queue.
    void Drain() {
        std::lock_guard lock(receiver.m_csQueue);
        ReportPayload p{};
        while (receiver.TakeHead(p)) {
            if (p[0] == ANS_WORD) {
                ops.HandleWordAnswer(p[1], static_cast<uint16_t>(p[2] | (p[3] << 8)));
            }
            ops.CompleteFlashWrite(p);
        }
    }

    // Runs the window until the flash write has ended (timer 1 included), at most `limit`.
    void RunFlashWrite(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto start = Clock::now();
        auto nextTick = start + std::chrono::milliseconds(250);
        while (ops.IsFlashWriting() && Clock::now() - start < limit) {
            Drain();
            if (view.TimerRunning() && Clock::now() >= nextTick) {
                nextTick += std::chrono::milliseconds(250);
                ops.OnWatchdogTimer();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::vector<uint8_t> LoadImageFile(size_t blocks, uint16_t profile, uint32_t id) {
        const std::vector<uint8_t> image = MakeImage(blocks, profile, 0x0777, id);
        const QString path = dir.File(QStringLiteral("profile.txt"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        const std::string hex = ImageToHex(image);
        for (size_t i = 0; i < hex.size(); i += 256) {
            f.write((hex.substr(i, 256) + "\r\n").c_str());
        }
        f.close();
        ops.FlashFile().LoadFile(path);
        return image;
    }

    // A settings file of the window's own (none unless a test writes one).
    QString SettingsPath() const { return dir.File(QStringLiteral("Voltaris.ini")); }

    CTestDir dir;
    CSimSubBoard board;
    SharedLinkState link;
    CSystemTick tick;
    CScriptedPrompts prompts;
    CFakeView view;
    CIniSetting setting;
    CDeviceOperations ops;
    CReportReceiver receiver;

private:
    CDeviceOperations::Setup MakeSetup() { return {board, link, prompts, view, setting, tick}; }
    CReportReceiver::Hooks MakeHooks() {
        CReportReceiver::Hooks hooks;
        hooks.handleTransferAnswer = [this](const HidReport& r) { return ops.HandleTransferAnswer(r); };
        return hooks;
    }
};
