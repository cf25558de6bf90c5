/*
 * Simulates the sub-board behind a HID transport, with a worker thread doing the board's side.
 * WriteReport records each report and queues it in m_inbox. SimThread drains that queue through
 * HandleWrite (single commands, and three-report blocks that drive flash transfer steps), emits
 * CSimBattery measurement blocks on a timer while measuring, and raises delayed removal events.
 * Answers go into m_input, which ReadReport waits on through m_cvInput; all of this state is
 * guarded by m_mutex. A generation counter, moved on by unplugging, marks an open handle dead.
 * Raise is called only with m_mutex released.
 */
#include "sim/SimSubBoard.h"

#include "link/SubBoardId.h"

#include <pthread.h>

#include <algorithm>
#include <utility>

namespace {

// A zeroed report carrying an answer code and up to two parameter bytes.
HidReport AnswerReport(uint8_t code, uint8_t p1 = 0, uint8_t p2 = 0) {
    HidReport r{};
    P(r, 0) = code;
    P(r, 1) = p1;
    P(r, 2) = p2;
    return r;
}

// A block that starts with this pattern only resets the verification result (see HandleBlock).
bool IsPreamble(const uint8_t* p) {
    return p[0] == 0x00 && p[1] == 0x07 && p[2] == 0x15;
}

// Relies on the transfer step codes being contiguous from XFER_PREPARE to XFER_END.
bool IsTransferStep(uint8_t code) {
    return code >= XFER_PREPARE && code <= XFER_END;
}

// Initial parameters the board's IC comes with, in the order of kInitialRegisters.
constexpr std::array<uint16_t, 14> kDefaultInitialParameters = {
    0x0030, // APA
    1000,   // APT
    3435,   // thermistor B
    0x0001, // status bits: TSense1
    2,      // termination current rate, 0.02 C
    3000,   // empty cell voltage, mV
    0,      // ITE offset
    10,     // alarm low RSOC, %
    0,      // alarm low cell voltage: off
    0,      // alarm high cell voltage: off
    0,      // alarm low temperature: off
    0,      // alarm high temperature: off
    0x0001, // power mode: operation
    0,      // change of the parameter
};

} // namespace

// The flash starts erased (0xFF). The interval is kept at 1 ms or more so the timer always moves
// forward. The fault generator is seeded differently from the battery.
CSimSubBoard::CSimSubBoard(const SimOptions& options)
    : m_bPlugged(options.PluggedIn), m_nModel(options.Model), m_flash(kFlashEnd - kFlashBegin, 0xFF),
      m_nIntervalMs(std::max<uint32_t>(options.MeasureIntervalMs, 1)), m_faultRng(options.Seed ^ 0x9E3779B9u),
      m_battery(options.Seed) {
    // The user ID is stored as two flash words, low half first. PutFlashWord applies the word
    // bias, so the raw bytes differ from the values.
    PutFlashWord(kUserIdAddress, static_cast<uint16_t>(options.UserId & 0xFFFF));
    PutFlashWord(kUserIdAddress + 2, static_cast<uint16_t>(options.UserId >> 16));
    for (size_t i = 0; i < kDefaultInitialParameters.size(); ++i) {
        PutFlashWord(kInitialDataAddress + 2 * static_cast<uint32_t>(i), kDefaultInitialParameters[i]);
    }
    // PowerUp reads the registers from flash, so it must follow the flash writes above. The thread
    // starts last, once every member is set up.
    PowerUp();
    m_thread = std::thread(&CSimSubBoard::SimThread, this);
}

// m_bQuit is set under the lock, then both condition variables are notified. SimThread leaves its
// wait, and any blocked ReadReport returns kReadFailed before join.
CSimSubBoard::~CSimSubBoard() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bQuit = true;
    }
    m_cvWork.notify_all();
    m_cvInput.notify_all();
    m_thread.join();
}

// ---- transport --------------------------------------------------------------------------------

int CSimSubBoard::FindDevice() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The result is latched in m_bFound. OpenDevice needs an earlier successful FindDevice, and
    // DevicePath is empty until then.
    m_bFound = m_bPlugged;
    return m_bFound ? 1 : 0;
}

bool CSimSubBoard::OpenDevice() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Opening an open handle changes nothing. A handle opened before an unplug stays dead until
    // CloseDevice.
    if (m_bOpen) {
        return true;
    }
    if (!m_bFound || !m_bPlugged) {
        return false;
    }
    m_bOpen = true;
    // Any later unplug moves m_nGeneration past this value, and HandleDead becomes true.
    m_nOpenGeneration = m_nGeneration;
    m_input.clear();
    return true;
}

bool CSimSubBoard::CloseDevice() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Closing drops queued input and wakes a blocked reader, which then returns kReadFailed.
        m_bOpen = false;
        m_input.clear();
    }
    m_cvInput.notify_all();
    return true;
}

bool CSimSubBoard::IsOpen() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bOpen;
}

QString CSimSubBoard::DevicePath() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bFound) {
        return {};
    }
    return QStringLiteral("sim:") +
           QString::fromLatin1(kSubBoardIdentity.data(), static_cast<qsizetype>(kSubBoardIdentity.size()));
}

bool CSimSubBoard::HandleDead() const {
    // Caller holds m_mutex.
    return m_bOpen && m_nOpenGeneration != m_nGeneration; // every unplug moves the generation on
}

int CSimSubBoard::WriteReport(const HidReport& report) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns 0 when not open, 1 when the handle is dead (the report is dropped), and 2 when the
    // report was queued.
    if (!m_bOpen) {
        return 0;
    }
    if (HandleDead()) {
        return 1;
    }
    const Clock::time_point now = Clock::now();
    // m_written is the test record returned by WrittenReports; m_inbox is the worker's queue. Both
    // carry the same time, which IsRepeat uses.
    m_written.push_back({report, now});
    m_inbox.push_back({report, now});
    m_cvWork.notify_all();
    return 2;
}

void CSimSubBoard::InterruptRead() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flag stays set until a read sees it. With no reader waiting, the next ReadReport
        // returns kReadTimeout at once.
        m_bInterrupt = true;
    }
    m_cvInput.notify_all();
}

int CSimSubBoard::ReadReport(uint8_t* buffer, size_t size, int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_bOpen) {
        return kReadFailed;
    }
    // A negative timeout acts as 0, a poll. The predicate also covers spurious wakeups.
    m_cvInput.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                       [&] { return m_bQuit || !m_bOpen || HandleDead() || !m_input.empty() || m_bInterrupt; });
    // Checked first, so an interrupt wins over pending input and over a dead handle.
    if (m_bInterrupt) {
        m_bInterrupt = false;
        return kReadTimeout;
    }
    if (HandleDead()) {
        // In the ReadFailsFirst order, the host seeing the dead handle brings the removal event
        // forward from kRemovalNoticeBound to kRemovalNoticeLag. m_bKick makes the worker work out
        // its wake time again.
        if (m_bRemovalNoticePending) {
            // The host has noticed; udev's word of the removal follows shortly.
            m_removalNoticeDue = std::min(m_removalNoticeDue, Clock::now() + kRemovalNoticeLag);
            m_bKick = true;
            m_cvWork.notify_all();
        }
        return kReadGone;
    }
    if (!m_bOpen || m_bQuit) {
        return kReadFailed;
    }
    if (m_input.empty()) {
        return kReadTimeout;
    }
    const std::vector<uint8_t> report = std::move(m_input.front());
    m_input.pop_front();
    // The copy is cut to the buffer, but the full report size is returned, so a result larger than
    // size shows the answer was cut.
    std::copy_n(report.begin(), std::min(size, report.size()), buffer);
    return static_cast<int>(report.size());
}

void CSimSubBoard::PushInput(std::vector<uint8_t> bytes, bool forced) {
    // Caller holds m_mutex.
    if (!m_bOpen || HandleDead() || (m_bSilent && !forced) || m_input.size() >= kInputCapacity) {
        return;
    }
    m_input.push_back(std::move(bytes));
    m_cvInput.notify_all();
}

void CSimSubBoard::Answer(const HidReport& report) {
    PushInput(std::vector<uint8_t>(report.begin(), report.end()), false);
}

// ---- plugging -----------------------------------------------------------------------------------

void CSimSubBoard::SetDeviceEventListener(std::function<void(DeviceEvent)> listener) {
    std::lock_guard<std::recursive_mutex> lock(m_listenerMutex);
    m_listener = std::move(listener);
}

void CSimSubBoard::Raise(DeviceEvent event) {
    // Outside m_mutex: the listener may call back into the board.
    std::lock_guard<std::recursive_mutex> lock(m_listenerMutex);
    if (m_listener) {
        m_listener(event);
    }
}

bool CSimSubBoard::TakeRemovalNotice() {
    // Returns the flag and clears it; the caller holds m_mutex.
    return std::exchange(m_bRemovalNoticePending, false);
}

void CSimSubBoard::PlugIn() {
    bool removalPending = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bPlugged) {
            return;
        }
        m_bPlugged = true;
        // Register values written over the wire are lost; flash contents survive.
        PowerUp();
        // A ReadFailsFirst removal not yet raised is raised here, so listeners hear the removal
        // before the new arrival.
        removalPending = TakeRemovalNotice();
    }
    if (removalPending) {
        Raise(DeviceEvent::RemovalComplete); // udev reports the removal before the new arrival
    }
    Raise(DeviceEvent::Arrival);
}

void CSimSubBoard::Unplug(UnplugOrder order) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bPlugged) {
            return;
        }
        m_bPlugged = false;
        // Measuring stops, and both queued answers and writes not yet handled are discarded.
        m_bMeasuring = false;
        m_input.clear();
        m_inbox.clear();
        // The handle dies at once. SimThread raises RemovalComplete at kRemovalNoticeBound, or
        // sooner once a read has returned kReadGone.
        if (order == UnplugOrder::ReadFailsFirst) {
            ++m_nGeneration; // the open handle is dead from now on
            m_bRemovalNoticePending = true;
            m_removalNoticeDue = Clock::now() + kRemovalNoticeBound;
            m_bKick = true;
            m_cvWork.notify_all();
        }
    }
    // The listener hears the removal while the open handle still works; only afterwards is the
    // generation moved on.
    if (order == UnplugOrder::RemovalFirst) {
        Raise(DeviceEvent::RemovalComplete);
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_nGeneration;
    }
    // Wakes a blocked reader so it can see the dead handle.
    m_cvInput.notify_all();
}

void CSimSubBoard::RaiseRemovalRequest() {
    Raise(DeviceEvent::RemovalRequest);
}

// Events for some other device; the board's state does not change.
void CSimSubBoard::PlugInOtherDevice() {
    Raise(DeviceEvent::Arrival);
}

void CSimSubBoard::UnplugOtherDevice() {
    Raise(DeviceEvent::RemovalComplete);
}

bool CSimSubBoard::IsPluggedIn() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bPlugged;
}

void CSimSubBoard::PowerUp() {
    // Caller holds m_mutex (or is the constructor).
    m_registers.fill(0);
    m_registers[kRegisterModel] = m_nModel;
    LoadRegistersFromFlash();
    m_bMeasuring = false;
    m_nRepeats = 0;
    // A half-received command block is abandoned, and the repeat count starts over.
    m_nBlockPartsLeft = 0;
    m_bVerifyOk = true;
}

// ---- faults -------------------------------------------------------------------------------------

void CSimSubBoard::InjectCommErrors(int count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Negative counts are ignored and counts add up. Each pending error replaces one measurement
    // slot.
    m_nCommErrorsPending += std::max(count, 0);
}

void CSimSubBoard::SetRandomCommErrors(double probability) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Drawn once for each measurement slot that the pending count did not already take.
    m_dRandomCommErrors = std::clamp(probability, 0.0, 1.0);
}

void CSimSubBoard::FailTransferStep(uint8_t code, SimStepFault fault, int occurrence) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // occurrence 1 fails the next block with this code, 2 the one after, and so on. A new call
    // replaces any fault set for the same code.
    m_stepFaults[code] = {fault, std::max(occurrence, 1)};
}

void CSimSubBoard::InjectVerifyMismatch() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A one-shot fault: bit 0 of the first byte of the next XFER_WRITE is flipped after it is
    // stored.
    m_bCorruptNextWrite = true;
}

void CSimSubBoard::ClearFaults() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nCommErrorsPending = 0;
    m_dRandomCommErrors = 0.0;
    m_stepFaults.clear();
    m_bCorruptNextWrite = false;
    m_bSilent = false;
    // Also ends silence and unanswered registers. The interval and any pending removal event are
    // left as they are.
    m_unanswered.fill(false);
}

void CSimSubBoard::SetUnansweredRegisters(const std::vector<uint8_t>& registers) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces the earlier set; an empty list means every register is answered.
    m_unanswered.fill(false);
    for (const uint8_t reg : registers) {
        m_unanswered[reg] = true;
    }
}

void CSimSubBoard::SetSilent(bool silent) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bSilent = silent;
}

void CSimSubBoard::SetMeasureIntervalMs(uint32_t intervalMs) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nIntervalMs = std::max<uint32_t>(intervalMs, 1);
        // The next slot can move earlier if the new interval comes sooner, never later. The kick
        // makes the worker work out its wait again.
        const Clock::time_point soonest = Clock::now() + std::chrono::milliseconds(m_nIntervalMs);
        m_nextMeasure = std::min(m_nextMeasure, soonest);
        m_bKick = true;
    }
    m_cvWork.notify_all();
}

void CSimSubBoard::InjectReport(const HidReport& report) {
    InjectBytes(std::vector<uint8_t>(report.begin(), report.end()));
}

void CSimSubBoard::InjectBytes(std::vector<uint8_t> bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Forced input gets past silence, but it is still dropped when the handle is closed or dead or
    // the queue is full.
    PushInput(std::move(bytes), true);
}

// ---- inspection ---------------------------------------------------------------------------------

std::vector<CSimSubBoard::WrittenReport> CSimSubBoard::WrittenReports() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_written;
}

std::vector<CommandBlock> CSimSubBoard::ReceivedBlocks() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_blocks;
}

void CSimSubBoard::ClearRecord() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_written.clear();
    m_blocks.clear();
}

std::vector<uint8_t> CSimSubBoard::ReadFlash(uint32_t address, size_t count) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Bytes outside the flash read as 0xFF. The 64-bit address keeps address + i from wrapping.
    std::vector<uint8_t> bytes(count, 0xFF);
    for (size_t i = 0; i < count; ++i) {
        const uint64_t a = static_cast<uint64_t>(address) + i;
        if (a >= kFlashBegin && a < kFlashEnd) {
            bytes[i] = m_flash[a - kFlashBegin];
        }
    }
    return bytes;
}

void CSimSubBoard::WriteFlash(uint32_t address, const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint64_t a = static_cast<uint64_t>(address) + i;
        if (a >= kFlashBegin && a < kFlashEnd) {
            m_flash[a - kFlashBegin] = bytes[i];
        }
    }
    // Direct flash writes reach the registers at once, overwriting any values written to those
    // registers over the wire.
    LoadRegistersFromFlash();
}

uint16_t CSimSubBoard::Register(uint8_t reg) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_registers[reg];
}

bool CSimSubBoard::IsMeasuring() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bMeasuring;
}

int CSimSubBoard::MeasurementBlocksSent() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts every slot that was not silent, including those answered with a comm error and those
    // whose answer was dropped.
    return m_nSlots;
}

// ---- the IC's flash -----------------------------------------------------------------------------

uint16_t CSimSubBoard::FlashWord(uint32_t address) const {
    // Caller holds m_mutex. There is no range check: the word must lie inside the flash.
    const size_t at = address - kFlashBegin;
    const uint16_t stored = static_cast<uint16_t>(m_flash[at] | (m_flash[at + 1] << 8));
    // Little-endian, with the bias added on read and taken off in PutFlashWord, so a put followed
    // by a read returns the value.
    return static_cast<uint16_t>(stored + kFlashWordBias);
}

void CSimSubBoard::PutFlashWord(uint32_t address, uint16_t value) {
    const size_t at = address - kFlashBegin;
    const auto stored = static_cast<uint16_t>(value - kFlashWordBias);
    m_flash[at] = static_cast<uint8_t>(stored & 0xFF);
    m_flash[at + 1] = static_cast<uint8_t>(stored >> 8);
}

void CSimSubBoard::LoadRegistersFromFlash() {
    m_registers[kUserIdLowRegister] = FlashWord(kUserIdAddress);
    m_registers[kUserIdHighRegister] = FlashWord(kUserIdAddress + 2);
    // kInitialRegisters[i] is the flash word at kInitialDataAddress + 2i.
    for (size_t i = 0; i < kInitialRegisters.size(); ++i) {
        m_registers[kInitialRegisters[i]] = FlashWord(kInitialDataAddress + 2 * static_cast<uint32_t>(i));
    }
}

// ---- the board's thread -------------------------------------------------------------------------

void CSimSubBoard::SimThread() {
    pthread_setname_np(pthread_self(), "SimSubBoard");
    std::unique_lock<std::mutex> lock(m_mutex);
    // The wait ends on quit, on a kick, or on a queued write.
    const auto woken = [&] { return m_bQuit || m_bKick || !m_inbox.empty(); };
    while (!m_bQuit) {
        // Cleared before the work below, so a kick that arrives later still wakes the next wait.
        m_bKick = false;
        while (!m_inbox.empty()) {
            const Incoming in = m_inbox.front();
            m_inbox.pop_front();
            // Runs with the lock held; any answer goes straight into m_input.
            HandleWrite(in);
        }
        const Clock::time_point now = Clock::now();
        // TakeRemovalNotice clears the flag before unlocking, so a PlugIn made from the listener
        // does not raise the removal again. The loop restarts because state may have changed while
        // the lock was released.
        if (m_bRemovalNoticePending && now >= m_removalNoticeDue) {
            TakeRemovalNotice();
            lock.unlock();
            Raise(DeviceEvent::RemovalComplete);
            lock.lock();
            continue;
        }
        // One slot per pass, so writes queued during a backlog are still handled between slots.
        if (m_bMeasuring && now >= m_nextMeasure) {
            const auto interval = std::chrono::milliseconds(m_nIntervalMs);
            EmitMeasurementSlot();
            m_nextMeasure += interval;
            // With a 1 s interval and a 300 s stall, the next slot is still 299 s behind after one
            // slot, so the schedule restarts from now. A lag of less than 100 intervals is worked
            // off slot by slot.
            if (now - m_nextMeasure > 100 * interval) {
                m_nextMeasure = now + interval; // far behind (a stalled machine): no burst
            }
            continue;
        }
        // Nothing is timed, so the worker waits with no deadline for a write, a kick or quit.
        if (!m_bMeasuring && !m_bRemovalNoticePending) {
            m_cvWork.wait(lock, woken);
            continue;
        }
        // The earlier of the two deadlines.
        Clock::time_point wake = Clock::time_point::max();
        if (m_bMeasuring) {
            wake = m_nextMeasure;
        }
        if (m_bRemovalNoticePending) {
            wake = std::min(wake, m_removalNoticeDue);
        }
        m_cvWork.wait_until(lock, wake, woken);
    }
}

void CSimSubBoard::EmitMeasurementSlot() {
    // A silent slot is not counted, and the battery does not advance.
    if (m_bSilent) {
        return;
    }
    ++m_nSlots;
    // Injected errors come before random ones. In both cases the battery does not advance for that
    // slot.
    if (m_nCommErrorsPending > 0) {
        --m_nCommErrorsPending;
        Answer(AnswerReport(ANS_COMM_ERROR));
        return;
    }
    if (m_dRandomCommErrors > 0.0) {
        // The top 24 bits of the draw give a number in [0, 1), so probability 1 always errors. At
        // 0 nothing is drawn at all.
        const double draw = static_cast<double>(m_faultRng() >> 8) / static_cast<double>(1u << 24);
        if (draw < m_dRandomCommErrors) {
            Answer(AnswerReport(ANS_COMM_ERROR));
            return;
        }
    }
    const ReportPayload payload = m_battery.NextBlock();
    HidReport report{};
    // The payload goes after byte 0, which stays zero.
    std::copy(payload.begin(), payload.end(), report.begin() + 1);
    Answer(report);
}

void CSimSubBoard::HandleWrite(const Incoming& in) {
    const uint8_t* payload = in.Report.data() + 1;
    // Once a block's first report has been seen, the next two reports continue the block whatever
    // their content.
    if (m_nBlockPartsLeft > 0) {
        // The second or third report of a CommandBlock, whatever its first byte.
        const size_t part = static_cast<size_t>(3 - m_nBlockPartsLeft);
        std::copy_n(payload, kPayloadSize,
                    m_block.begin() + static_cast<std::ptrdiff_t>(part * kPayloadSize));
        if (--m_nBlockPartsLeft == 0) {
            // Recorded for ReceivedBlocks before it is handled.
            m_blocks.push_back(m_block);
            HandleBlock(m_block);
        }
        return;
    }
    if (IsPreamble(payload) || IsTransferStep(payload[0])) {
        m_block.fill(0);
        std::copy_n(payload, kPayloadSize, m_block.begin());
        m_nBlockPartsLeft = 2;
        // Repeat counting starts over, so the first command after a block is never taken for a
        // repeat.
        m_nRepeats = 0; // blocks are never taken for repeats of a command
        return;
    }
    // A repeat is dropped without an answer.
    if (IsRepeat(in)) {
        return;
    }
    HandleCommand(in.Report);
}

bool CSimSubBoard::IsRepeat(const Incoming& in) {
    // The first copy is handled and the next two identical copies within kRepeatWindow of the
    // previous one are dropped (m_nRepeats goes 1, 2, 3). A fourth copy is handled again and
    // starts a new count.
    if (m_nRepeats > 0 && m_nRepeats < 3 && in.Report == m_lastCommand &&
        in.Time - m_lastCommandTime <= kRepeatWindow) {
        ++m_nRepeats;
        m_lastCommandTime = in.Time;
        return true;
    }
    m_lastCommand = in.Report;
    m_lastCommandTime = in.Time;
    m_nRepeats = 1;
    return false;
}

void CSimSubBoard::HandleCommand(const HidReport& report) {
    switch (P(report, 0)) {
    case CMD_STOP:
        // Without the key in P1, stop and start are ignored. Neither gives an answer.
        if (P(report, 1) == kStopStartKey) {
            m_bMeasuring = false;
        }
        break;
    case CMD_SET_COMM:
        Answer(AnswerReport(ANS_COMM_ACK));
        break;
    case CMD_START:
        // A start while measuring keeps the current schedule. The first slot comes one interval
        // after the start.
        if (P(report, 1) == kStopStartKey && !m_bMeasuring) {
            m_bMeasuring = true;
            m_nextMeasure = Clock::now() + std::chrono::milliseconds(m_nIntervalMs);
        }
        break;
    case CMD_READ_WORD: {
        const uint8_t reg = P(report, 1);
        // An unanswered register gets no reply at all, so the host waits out its timeout.
        if (m_unanswered[reg]) {
            break;
        }
        HidReport answer = AnswerReport(ANS_WORD, reg);
        PutWord(&P(answer, 2), m_registers[reg]);
        Answer(answer);
        break;
    }
    case CMD_WRITE_WORD: {
        const uint8_t reg = P(report, 1);
        const uint16_t value = Word(report.data() + 3); // P2-P3
        // The answer repeats the value sent even when the register did not take it.
        if (reg != kRegisterModel) {                    // the model register is read-only
            m_registers[reg] = value;
        }
        HidReport answer = AnswerReport(ANS_WRITE_DONE, reg);
        PutWord(&P(answer, 2), value);
        Answer(answer);
        break;
    }
    default:
        break; // unknown commands are ignored
    }
}

void CSimSubBoard::HandleBlock(const CommandBlock& block) {
    // A preamble block resets the verification result and gets no answer.
    if (IsPreamble(block.data())) {
        m_bVerifyOk = true;
        return;
    }
    const uint8_t code = block[0];
    const auto fault = m_stepFaults.find(code);
    // Only blocks with this code count down. The fault fires once and is then removed.
    if (fault != m_stepFaults.end() && --fault->second.Countdown == 0) {
        const SimStepFault what = fault->second.Fault;
        m_stepFaults.erase(fault);
        switch (what) {
        case SimStepFault::StatusZero:
            Answer(AnswerReport(code, 0));
            return;
        case SimStepFault::I2cError:
            Answer(AnswerReport(ANS_I2C_ERROR));
            return;
        case SimStepFault::NoAnswer:
            return;
        // Unlike the other faults, the error answer is followed by the step itself and its normal
        // answer.
        case SimStepFault::I2cErrorThenDone:
            Answer(AnswerReport(ANS_I2C_ERROR));
            break;
        }
    }
    DoStep(block);
}

void CSimSubBoard::DoStep(const CommandBlock& block) {
    constexpr size_t kBlockBytes = 128;
    const uint32_t address = Word(&block[1]);
    // The whole 128-byte range must fit inside the flash.
    const bool inFlash = address >= kFlashBegin && address + kBlockBytes <= kFlashEnd;
    const auto data = block.begin() + 3;
    // Points at the flash start when out of range, so the iterator stays valid; it is used only
    // when inFlash holds.
    const auto flashAt = m_flash.begin() + (inFlash ? static_cast<std::ptrdiff_t>(address - kFlashBegin) : 0);

    switch (block[0]) {
    case XFER_PREPARE:
        m_bVerifyOk = true;
        break;
    case XFER_WRITE:
        if (!inFlash) {
            Answer(AnswerReport(XFER_WRITE, 0)); // refused: outside the flash
            return;
        }
        std::copy_n(data, kBlockBytes, flashAt);
        // The corruption comes after the copy, so a later XFER_VERIFY_DATA with the same data
        // finds the mismatch.
        if (m_bCorruptNextWrite) {
            m_bCorruptNextWrite = false;
            *flashAt ^= 0x01;
        }
        break;
    case XFER_RANGE:
        break;
    case XFER_VERIFY_DATA:
        if (!inFlash || !std::equal(data, data + kBlockBytes, flashAt)) {
            // A mismatch stays latched until the next preamble or XFER_PREPARE block.
            m_bVerifyOk = false;
        }
        break;
    case XFER_VERIFY_CHECK:
        // Answers status 1 with the verification result in the second parameter, and skips the
        // common answer below.
        Answer(AnswerReport(XFER_VERIFY_CHECK, 1, m_bVerifyOk ? 1 : 0));
        return;
    case XFER_END:
        LoadRegistersFromFlash(); // the IC takes up its new flash contents
        break;
    default:
        // Any other code gets no answer.
        return;
    }
    // Every step handled above is answered with its own code and status 1.
    Answer(AnswerReport(block[0], 1));
}
