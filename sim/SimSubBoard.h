#pragma once
// A simulated sub board with a QX81x fuel-gauge IC behind it, behind the same transport interface as
// the real device. It answers on a thread of its own, like the hardware: the writes it receives are
// handled in arrival order, answers and measurement blocks wait in an input buffer of 64 reports
// (newer ones are lost when it is full, as with hidraw) until they are read.
//
// CMD_WRITE_WORD changes any register but the model register 0x1B, which is read-only as in the IC.
// It keeps the rules a real board follows on the wire: a single-report command arrives three times
// in a row and counts once; a CommandBlock arrives as three reports and is taken together; the
// transfer steps write and verify a real flash image, from which the user ID and initial-parameter
// registers are loaded. Faults and plug events can be raised on demand, and everything written to it
// is recorded for inspection.

#include "link/DeviceEvents.h"
#include "link/SubBoardTransport.h"
#include "sim/SimBattery.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

// Which of the two signs of a pulled cable the host gets first.
enum class UnplugOrder {
    // As hidraw and udev do it: the open handle dies at once (a waiting read fails with kReadGone),
    // and the removal notification follows later, from the board's own thread.
    ReadFailsFirst,
    // The removal notification first, on the caller's thread; the handle dies once it has returned.
    RemovalFirst,
};

// Values of the model register 0x1B; any other value is an unknown model.
inline constexpr uint16_t kSimModelQX81A = 0x0151;
inline constexpr uint16_t kSimModelQX81B = 0x0163;
inline constexpr uint16_t kSimModelQX81C = 0x0178;

struct SimOptions {
    uint16_t Model = kSimModelQX81A;
    uint32_t MeasureIntervalMs = 300; // time between measurement blocks while measuring
    uint32_t Seed = 1;                // battery noise and random faults
    bool PluggedIn = true;
    uint32_t UserId = 0; // written into flash 0x8180 at creation
};

// What a chosen transfer step does instead of a plain acknowledgement.
enum class SimStepFault {
    StatusZero,       // its own code with status 0; nothing is done
    I2cError,         // ANS_I2C_ERROR instead of the acknowledgement; nothing is done
    I2cErrorThenDone, // ANS_I2C_ERROR, then the step is done and acknowledged as usual
    NoAnswer,         // nothing is done and nothing answered
};

class CSimSubBoard final : public ISubBoardTransport, public IDeviceEventSource {
public:
    using Clock = std::chrono::steady_clock;

    // Flash image of the IC: bytes in [kFlashBegin, kFlashEnd), erased to 0xFF except the user ID
    // (0x8180) and the initial parameters (0xA000), every 16-bit word stored as value - 0x55AA.
    static constexpr uint32_t kFlashBegin = 0x8000;
    static constexpr uint32_t kFlashEnd = 0xC000;
    static constexpr uint32_t kUserIdAddress = 0x8180;
    static constexpr uint32_t kInitialDataAddress = 0xA000;
    static constexpr uint16_t kFlashWordBias = 0x55AA;
    // The 14 initial-parameter registers in the order of their words at 0xA000.
    static constexpr std::array<uint8_t, 14> kInitialRegisters = {0x0B, 0x0C, 0x06, 0x16, 0x1C, 0x1D, 0x1E,
                                                                  0x13, 0x14, 0x1F, 0x20, 0x21, 0x15, 0x12};
    static constexpr uint8_t kUserIdLowRegister = 0x36;
    static constexpr uint8_t kUserIdHighRegister = 0x37;
    // Identical single-report commands this close together (at most three) count as one.
    static constexpr auto kRepeatWindow = std::chrono::milliseconds(200);
    static constexpr size_t kInputCapacity = 64;
    static constexpr uint32_t kFloodIntervalMs = 1; // 1000 measurement blocks per second
    // The removal notification of a pulled cable comes this long after the host's read has failed,
    // and at the latest this long after the unplug when no read was waiting to notice it.
    static constexpr auto kRemovalNoticeLag = std::chrono::milliseconds(50);
    static constexpr auto kRemovalNoticeBound = std::chrono::milliseconds(500);

    explicit CSimSubBoard(const SimOptions& options = {});
    ~CSimSubBoard() override;
    CSimSubBoard(const CSimSubBoard&) = delete;
    CSimSubBoard& operator=(const CSimSubBoard&) = delete;

    // ISubBoardTransport. After Unplug an open handle is dead: reads return kReadGone, writes 1.
    int FindDevice() override;
    bool OpenDevice() override;
    bool CloseDevice() override;
    bool IsOpen() const override;
    int WriteReport(const HidReport& report) override;
    int ReadReport(uint8_t* buffer, size_t size, int timeoutMs) override;
    void InterruptRead() override;
    QString DevicePath() const override;

    // IDeviceEventSource: events reach the listener on the thread that raised them: the caller's, but
    // the removal notification of Unplug(ReadFailsFirst) the board's own. Once SetDeviceEventListener
    // has returned, the listener it replaced is not running and is never called again.
    void SetDeviceEventListener(std::function<void(DeviceEvent)> listener) override;

    // Plugging. PlugIn powers the board up afresh (measurement stopped, registers loaded from flash;
    // the flash keeps its contents) and raises Arrival, after a removal notification still on its
    // way; Unplug ends with RemovalComplete in the given order; both do nothing when the board is
    // already in that state. The other-device events leave the board untouched.
    void PlugIn();
    void Unplug(UnplugOrder order = UnplugOrder::ReadFailsFirst);
    void RaiseRemovalRequest();
    void PlugInOtherDevice();
    void UnplugOtherDevice();
    bool IsPluggedIn() const;

    // Faults.
    // The next `count` measurement blocks become ANS_COMM_ERROR.
    void InjectCommErrors(int count);
    // Each measurement block becomes ANS_COMM_ERROR with this chance, drawn from the seeded generator.
    void SetRandomCommErrors(double probability);
    // The `occurrence`-th transfer step `code` from now is answered with `fault`.
    void FailTransferStep(uint8_t code, SimStepFault fault, int occurrence = 1);
    // The next block written to flash is stored with a bit flipped, so its verify fails.
    void InjectVerifyMismatch();
    // No answers and no measurement blocks at all (writes are still taken and recorded).
    void SetSilent(bool silent);
    // Reads of these registers get no answer, as if the IC did not have them (all else answers).
    void SetUnansweredRegisters(const std::vector<uint8_t>& registers);
    // Drops every fault still armed above (pending errors, step faults, a pending mismatch, silence,
    // unanswered registers).
    void ClearFaults();
    // kFloodIntervalMs gives 1000 blocks per second.
    void SetMeasureIntervalMs(uint32_t intervalMs);
    // An input report as if the board had sent it (also when silent): any code, e.g. a step answer
    // with no transfer running; InjectBytes takes any length, report-ID byte first.
    void InjectReport(const HidReport& report);
    void InjectBytes(std::vector<uint8_t> bytes);

    // Inspection.
    struct WrittenReport {
        HidReport Report;
        Clock::time_point Time;
    };
    std::vector<WrittenReport> WrittenReports() const; // every report accepted by WriteReport, in order
    std::vector<CommandBlock> ReceivedBlocks() const;  // reassembled CommandBlocks (preambles too), in order
    void ClearRecord();
    std::vector<uint8_t> ReadFlash(uint32_t address, size_t count) const; // 0xFF outside the flash
    void WriteFlash(uint32_t address, const std::vector<uint8_t>& bytes); // also reloads the registers
    uint16_t Register(uint8_t reg) const;
    bool IsMeasuring() const;
    int MeasurementBlocksSent() const; // ANS_MEASURE and ANS_COMM_ERROR slots since creation

private:
    struct Incoming {
        HidReport Report;
        Clock::time_point Time;
    };
    struct PendingFault {
        SimStepFault Fault;
        int Countdown;
    };

    void SimThread();
    void HandleWrite(const Incoming& in);
    bool IsRepeat(const Incoming& in);
    void HandleCommand(const HidReport& report);
    void HandleBlock(const CommandBlock& block);
    void DoStep(const CommandBlock& block);
    void EmitMeasurementSlot();
    void Answer(const HidReport& report);
    void PushInput(std::vector<uint8_t> bytes, bool forced);
    void PowerUp();
    void LoadRegistersFromFlash();
    bool HandleDead() const;
    uint16_t FlashWord(uint32_t address) const;
    void PutFlashWord(uint32_t address, uint16_t value);
    void Raise(DeviceEvent event);
    bool TakeRemovalNotice(); // caller holds m_mutex

    mutable std::mutex m_mutex;
    std::condition_variable m_cvInput; // readers
    std::condition_variable m_cvWork;  // the board's thread
    bool m_bQuit = false;
    bool m_bKick = false; // the measurement timing changed: the thread looks again
    bool m_bInterrupt = false; // the next (or waiting) read returns at once

    // Device presence and the host's handle.
    bool m_bPlugged;
    bool m_bOpen = false;
    bool m_bFound = false;
    unsigned m_nGeneration = 0;     // moves on at every unplug
    unsigned m_nOpenGeneration = 0; // generation the handle was opened in
    std::deque<std::vector<uint8_t>> m_input;
    std::deque<Incoming> m_inbox;
    bool m_bRemovalNoticePending = false; // an unplug whose notification is still to be raised
    Clock::time_point m_removalNoticeDue{};

    // Wire handling.
    HidReport m_lastCommand{};
    Clock::time_point m_lastCommandTime{};
    int m_nRepeats = 0;
    CommandBlock m_block{};
    int m_nBlockPartsLeft = 0;

    // The IC.
    uint16_t m_nModel;
    std::array<uint16_t, 256> m_registers{};
    std::vector<uint8_t> m_flash;
    bool m_bVerifyOk = true;
    bool m_bCorruptNextWrite = false;
    std::map<uint8_t, PendingFault> m_stepFaults;
    std::array<bool, 256> m_unanswered{};

    // Measurement.
    bool m_bMeasuring = false;
    bool m_bSilent = false;
    uint32_t m_nIntervalMs;
    Clock::time_point m_nextMeasure{};
    int m_nCommErrorsPending = 0;
    double m_dRandomCommErrors = 0.0;
    int m_nSlots = 0;
    std::mt19937 m_faultRng;
    CSimBattery m_battery;

    // Record.
    std::vector<WrittenReport> m_written;
    std::vector<CommandBlock> m_blocks;

    // Held while the listener runs, so replacing it waits for a call in progress; recursive, because
    // a listener called on the caller's thread may reach back into the board.
    std::recursive_mutex m_listenerMutex;
    std::function<void(DeviceEvent)> m_listener;

    std::thread m_thread; // last: started when everything above exists
};
