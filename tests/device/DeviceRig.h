#pragma once
// A small stand-in for the sub board and the main window, for driving the device operations without
// a receive thread: the fake board records every report written and computes the answer a sub board
// would give (a 32 KiB flash with a verify pass, a register file); the rig hands transfer answers to
// HandleTransferAnswer as the receive thread would, queues what it returns, and drains the queue as
// the window would - whenever the code under test pumps events.

#include "common/Tick.h"
#include "device/DeviceOperations.h"
#include "settings/IniSetting.h"
#include "tests/support/ScriptedPrompts.h"

#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <vector>

// Readable QString values in assertion failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// One message as written: a single-report command (three identical reports) or a CommandBlock.
struct WrittenMessage {
    bool isBlock = false;
    HidReport report{};   // single commands
    CommandBlock block{}; // blocks
    uint8_t Code() const { return isBlock ? block[0] : P(report, 0); }
    uint16_t BlockWord(size_t at) const { return static_cast<uint16_t>(block[at] | (block[at + 1] << 8)); }
};

class CFakeSubBoard final : public ISubBoardTransport {
public:
    int FindDevice() override { return present ? 1 : 0; }
    bool OpenDevice() override;
    bool CloseDevice() override;
    bool IsOpen() const override { return m_open; }
    int WriteReport(const HidReport& report) override;
    int ReadReport(uint8_t* buffer, size_t size, int timeoutMs) override;
    QString DevicePath() const override { return QStringLiteral("fake"); }

    // Every message written so far, grouped.
    std::vector<WrittenMessage> Messages() const;
    size_t ReportCount() const;
    void ClearWritten();

    // The answer a sub board gives to a message (nothing for the preamble and commands without one).
    std::optional<HidReport> AnswerFor(const WrittenMessage& message);

    bool present = true;
    std::map<uint16_t, std::array<uint8_t, 128>> flash; // written blocks by address
    std::map<uint8_t, uint16_t> registers;
    std::set<uint8_t> silentCodes;        // codes the board does not answer
    std::map<uint8_t, uint8_t> statusFor; // answer status other than 1 for a code
    bool corruptVerify = false;           // 0x0C reports a mismatch
    bool verifyFailed = false;            // a 0x0B block differed from the flash

private:
    mutable std::mutex m_lock;
    bool m_open = false;
    std::vector<HidReport> m_written;
};

class CFakeView final : public IDeviceView {
public:
    QString ControlText(int id) const override;
    void SetControlText(int id, const QString& text) override { texts[id] = text; }
    void EnableControl(int id, bool enable) override { enabled[id] = enable; }
    void SetIdEditReadOnly(bool readOnly) override { idReadOnly = readOnly; }
    void FocusIdEditAtEnd() override { ++idFocused; }
    void SetResultField(const QString& text, ResultLook look) override {
        resultText = text;
        resultLook = look;
        ++resultChanges;
        resultHistory << text;
    }
    void SetStatusPane0(const QString& text) override { pane0 = text; }
    void StartWatchdogTimer(int periodMs) override { timerPeriod = periodMs; }
    void StopWatchdogTimer() override { timerPeriod = 0; }
    void PumpEvents(int maxMs) override {
        ++pumps;
        if (pump) {
            pump(maxMs);
        }
    }
    IcModel DetectedIcModel() const override { return model; }
    void ArmIcDetection() override { ++detectionArmed; }
    void AddLogMessage(const QString& text) override { logLines << text; }

    bool IsEnabled(int id) const {
        auto it = enabled.find(id);
        return it != enabled.end() && it->second;
    }
    bool TimerRunning() const { return timerPeriod != 0; }

    std::map<int, QString> texts;
    std::map<int, bool> enabled;
    bool idReadOnly = true;
    int idFocused = 0;
    QString resultText;
    ResultLook resultLook = ResultLook::Neutral;
    int resultChanges = 0;
    QStringList resultHistory;
    QString pane0;
    int timerPeriod = 0;
    int pumps = 0;
    std::function<void(int)> pump;
    IcModel model = IC_NONE;
    int detectionArmed = 0;
    QStringList logLines;
};

class CDeviceRig {
public:
    explicit CDeviceRig(bool demoMode = false, bool openBoard = true, bool extended = false);

    // Answers every message written since the last call, as sub board and receive thread would, until
    // nothing new is written; then drains the window queue. Returns the number of answers given.
    int Deliver();
    // The window's drain of one queued report.
    void ProcessQueued(const ReportPayload& payload);
    // Stops the automatic answering of pumps (a sub board that reads but never answers).
    bool answerOnPump = true;

    CFakeSubBoard board;
    SharedLinkState link;
    CScriptedPrompts prompts;
    CFakeView view;
    CIniSetting setting;
    CManualTick tick{1000};
    std::vector<int> pauses;
    std::deque<ReportPayload> queue;
    CDeviceOperations ops;

private:
    size_t m_consumed = 0; // reports already answered
};

// Image helpers.
std::vector<uint8_t> MakeImage(size_t blocks, uint16_t profileId, uint16_t fileId, uint32_t id);
std::string ImageToHex(const std::vector<uint8_t>& image, bool lowerCase = false);
