#pragma once
// Writing 128-byte blocks into the IC's flash through the sub board, for three writers: the flash
// write of a whole image (62 or 63 blocks from 0x8100), the initial data block (0xA000) and the user
// ID block (0x8180).
//
// The window thread starts a transfer and sends the preamble and the first step. From then on the
// receive thread drives it: HandleTransferAnswer answers each acknowledgement by sending the next step
// itself. The window only sees the answers that end a transfer (verify failure, end, I2C error),
// through CompleteFlashWrite, and a 250 ms watchdog that notices a silent sub board during a flash
// write. A block write waits on the window thread, pumping events, until its end answer, a failure, or
// two seconds in which the transfer took no step.
//
// The flash image, the transfer buffer and both descriptors are read by the receive thread, so they
// are changed only under m_csTransfer, and a step answer is answered only while its transfer runs and
// only with data from inside its source; anything else is dropped.

#include "device/DeviceContext.h"
#include "device/FlashFile.h"
#include "device/FlashWord.h"
#include "device/TransferDescriptor.h"
#include "link/Protocol.h"

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

using TransferBlock = std::array<uint8_t, kFlashBlockSize>;

class CFlashTransfer {
public:
    explicit CFlashTransfer(DeviceContext& context);

    // --- The flash image (window thread) ---------------------------------------------------------
    bool HasImage() const;
    size_t ImageSize() const;
    std::vector<uint8_t> ImageBytes() const;
    // The image's profile, file and 32-bit IDs; nothing without an image.
    std::optional<FlashImageIds> ImageIds() const;
    // Replaces (or, with an empty vector, frees) the image. Refused (false) while a flash write runs.
    bool ReplaceImage(std::vector<uint8_t> image);

    // --- Receive thread -------------------------------------------------------------------------
    // For every input report with code 0x08-0x0D: resets the watchdog, answers an acknowledged step
    // with the next one, and returns whether the report is to be queued for the window (a verify
    // failure, the end answer).
    bool HandleTransferAnswer(const HidReport& answer);

    // --- Window thread --------------------------------------------------------------------------
    // Button 1041 "Flash write".
    void OnFlashWrite();
    // For every answer the window takes from the queue, after its own processing.
    void CompleteFlashWrite(const ReportPayload& answer);
    // Timer 1 (250 ms) while a flash write runs.
    void OnWatchdogTimer();
    // Writes m_TransferBuffer as one block at baseAddress; marker is kRequestUserId or kRequestInitial.
    // 0 on success, -1 on failure (no sub board, demo mode, verify mismatch, I2C error, no step
    // for two seconds, the sub board gone, or another transfer running).
    int WriteTransferBlock(int marker, uint32_t baseAddress);
    // As above, after putting `block` into m_TransferBuffer once the checks have passed (a refused
    // write never changes the buffer of one that runs).
    int WriteTransferBlock(int marker, uint32_t baseAddress, const TransferBlock& block);
    // Fills the block that WriteTransferBlock sends.
    void SetTransferBuffer(const TransferBlock& block);
    // The controls after a flash write has ended.
    void EnableControlsAfterWrite();
    // The sub board was disconnected. With a completed removal while a flash write runs (and no
    // measurement was ended by the same removal) the write ends with "USB communication error".
    // Then Flash write and Change are disabled and status pane 0 is cleared.
    void OnSubBoardDisconnected(bool removalComplete, bool measurementEnded);

    // Told of the end of every flash write, on the window thread, after the controls are restored:
    // the text the result field shows ("Flash write success", "Verify error", "Flash write aborted.",
    // "USB communication error"). The flash-write history follows the writes through it.
    void SetFlashWriteEndedHandler(std::function<void(const QString&)> handler) {
        m_onFlashWriteEnded = std::move(handler);
    }

    bool IsFlashWriting() const { return m_bFlashWriting; }
    bool IsBlockWriting() const { return m_bBlockWriting; }
    // For tests and the benchmark: copies of the descriptors.
    TransferDescriptor FlashDescriptor() const;
    TransferDescriptor BlockDescriptor() const;

private:
    // Builds the message that answers an acknowledged step; false to drop the answer.
    bool BuildNextStep(uint8_t code, CommandBlock& message);
    int WriteBlock(int marker, uint32_t baseAddress, const TransferBlock* block);
    void EndFlashWrite();
    void TellFlashWriteEnded(const QString& result) const;
    void SetFlashWriteControls(bool enable);
    static CommandBlock StepMessage(uint8_t command);

    DeviceContext& m_ctx;

    mutable std::mutex m_csTransfer; // guards everything down to m_bBlockActive
    std::vector<uint8_t> m_pFlashImage;
    TransferBlock m_TransferBuffer{};
    TransferDescriptor m_FlashDescriptor;
    TransferDescriptor m_BlockDescriptor;
    bool m_bFlashActive = false; // the flash descriptor belongs to a running flash write
    bool m_bBlockActive = false; // the block descriptor belongs to a running block write

    std::atomic<uint32_t> m_nBlockSteps{0}; // steps the block transfer took, for the block write's bound
    std::atomic<uint32_t> m_nFlashSteps{0}; // steps the flash write took, for its stall bound

    // Window thread only.
    bool m_bFlashWriting = false;
    bool m_bBlockWriting = false;
    bool m_bBlockEnded = false; // the running block write got its end answer
    uint32_t m_nStepsAtLastTick = 0; // m_nFlashSteps at the previous watchdog tick
    int m_nStalledTicks = 0;         // watchdog ticks in a row without a step taken
    std::function<void(const QString&)> m_onFlashWriteEnded;
};

// A flash write whose sub board keeps answering "not done" to the prepare step resets the idle
// watchdog with every answer and would never end; it is aborted after this many ticks (30 s)
// without a single step taken.
inline constexpr int kFlashStallTicks = 120;
