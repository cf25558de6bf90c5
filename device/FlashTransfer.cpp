/*
 * Writes data into the sub board's flash as a chain of steps: each accepted acknowledgement makes
 * BuildNextStep advance a descriptor and build the next message. Two kinds of transfer share this
 * chain. One is the whole-image flash write, which OnFlashWrite starts and a 250 ms watchdog timer
 * guards. The other is the single-block write of the user ID and initial dialogs, which WriteBlock
 * waits for by pumping events. m_csTransfer guards the image, both descriptors, the transfer
 * buffer and the two active flags, which the receive-thread code reads while window code changes
 * them.
 */
#include "device/FlashTransfer.h"

#include "common/CrtConvert.h"
#include "common/TextFormat.h"

#include <algorithm>

namespace {

QString Caption(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

CFlashTransfer::CFlashTransfer(DeviceContext& context) : m_ctx(context) {}

// --- The flash image ----------------------------------------------------------------------------

bool CFlashTransfer::HasImage() const {
    // Every accessor of the image takes m_csTransfer, because BuildNextStep copies blocks out of
    // the image on the receive thread.
    std::lock_guard lock(m_csTransfer);
    return !m_pFlashImage.empty();
}

size_t CFlashTransfer::ImageSize() const {
    std::lock_guard lock(m_csTransfer);
    return m_pFlashImage.size();
}

std::vector<uint8_t> CFlashTransfer::ImageBytes() const {
    std::lock_guard lock(m_csTransfer);
    // Returns a copy, so the caller keeps the bytes after the lock is released.
    return m_pFlashImage;
}

std::optional<FlashImageIds> CFlashTransfer::ImageIds() const {
    std::lock_guard lock(m_csTransfer);
    // An empty image, or one shorter than 0x84 bytes, has no IDs. OnFlashWrite treats this the
    // same as having no image.
    if (m_pFlashImage.size() < kImageIdOffset + 4) {
        return std::nullopt;
    }
    return DecodeImageIds(m_pFlashImage.data());
}

bool CFlashTransfer::ReplaceImage(std::vector<uint8_t> image) {
    std::lock_guard lock(m_csTransfer);
    // While a flash write's descriptor is active the image cannot be replaced, so the blocks being
    // sent stay the same throughout the write.
    if (m_bFlashActive) {
        return false;
    }
    m_pFlashImage = std::move(image);
    return true;
}

void CFlashTransfer::SetTransferBuffer(const TransferBlock& block) {
    std::lock_guard lock(m_csTransfer);
    m_TransferBuffer = block;
}

TransferDescriptor CFlashTransfer::FlashDescriptor() const {
    std::lock_guard lock(m_csTransfer);
    return m_FlashDescriptor;
}

TransferDescriptor CFlashTransfer::BlockDescriptor() const {
    std::lock_guard lock(m_csTransfer);
    return m_BlockDescriptor;
}

// All bytes are zero except byte 0, the command.
CommandBlock CFlashTransfer::StepMessage(uint8_t command) {
    CommandBlock message{};
    message[0] = command;
    return message;
}

// --- Receive thread -----------------------------------------------------------------------------

bool CFlashTransfer::HandleTransferAnswer(const HidReport& answer) {
    // Returns true only for a failed verify or an end answer, the two answers that finish a
    // transfer. Every other answer returns false, whether or not a next step was sent.
    const uint8_t code = P(answer, 0);
    const uint8_t status = P(answer, 1);
    if (code < XFER_PREPARE || code > XFER_END) {
        return false;
    }
    if (code == XFER_PREPARE) {
        // A prepare answer restarts the watchdog count even when its status is not 1.
        m_ctx.link.m_nWatchdogTicks = 0;
    }
    if (status != 1) {
        return false; // no step is sent; a flash write is then ended by its watchdog
    }
    // Any accepted status-1 answer counts as life for the watchdog, even if it leads to no step.
    m_ctx.link.m_nWatchdogTicks = 0;
    if (code == XFER_VERIFY_CHECK && P(answer, 2) != 1) {
        return true; // verify failed
    }
    if (code == XFER_END) {
        return true; // transfer ended
    }
    CommandBlock message{};
    if (!BuildNextStep(code, message)) {
        return false;
    }
    if (code == XFER_PREPARE) {
        m_ctx.Pause(300); // the sub board needs this before the first block
    }
    m_ctx.SendBlock(message);
    return false;
}

bool CFlashTransfer::BuildNextStep(uint8_t code, CommandBlock& message) {
    std::lock_guard lock(m_csTransfer);
    // A dialog's register read also sets the pending request; only a running block write takes the
    // acknowledgements away from the flash descriptor.
    const int pending = m_ctx.link.m_nPendingRequest.load();
    // The block descriptor is chosen only while a dialog's marker is pending and a block write is
    // running. Otherwise the flash descriptor is used.
    const bool block = (pending == kRequestUserId || pending == kRequestInitial) && m_bBlockActive;
    if (!block && !m_bFlashActive) {
        return false; // no transfer runs: a late or stray acknowledgement
    }
    TransferDescriptor& d = block ? m_BlockDescriptor : m_FlashDescriptor;
    // The descriptor is advanced before its fields are read, so Phase, Command and Address
    // describe the step to send. The step counters count these advances, and the watchdog and
    // WriteBlock watch them.
    d.Advance();
    (block ? m_nBlockSteps : m_nFlashSteps).fetch_add(1);
    if (d.Phase == 0) {
        // Acknowledged past the end: nothing is left to send, and no later acknowledgement may start
        // the sequence over.
        (block ? m_bBlockActive : m_bFlashActive) = false;
        return false;
    }
    message[0] = d.Command;
    // Layout of the message: byte 0 is the command, bytes 1-2 the address word, and from byte 3
    // either a data block or a second address word.
    PutWord(&message[1], static_cast<uint16_t>(d.Address));
    bool withData = false;
    switch (code) {
    case XFER_PREPARE:
    case XFER_RANGE:
        withData = true;
        break;
    case XFER_WRITE:
        if (d.Phase == 2) {
            withData = true;
        } else {
            // This is the address of the last block. Example: start A with 62 blocks of 128 bytes
            // gives A + 61×128.
            PutWord(&message[3],
                    static_cast<uint16_t>(d.Address + kFlashBlockSize * d.BlockCount - kFlashBlockSize));
        }
        break;
    case XFER_VERIFY_DATA:
        if (d.Phase == 4) {
            withData = true;
        } else {
            // This is the address one past the last block. Example: A + 62×128.
            PutWord(&message[3], static_cast<uint16_t>(d.Address + kFlashBlockSize * d.BlockCount));
        }
        break;
    default: // verify matched: the end message carries its code only
        message = StepMessage(d.Command);
        break;
    }
    if (!withData) {
        return true;
    }
    // A block transfer always sends the single block held in m_TransferBuffer, which WriteBlock
    // sets before starting.
    if (block) {
        std::copy(m_TransferBuffer.begin(), m_TransferBuffer.end(), message.begin() + 3);
        return true;
    }
    if (d.Offset > m_pFlashImage.size() || m_pFlashImage.size() - d.Offset < kFlashBlockSize) {
        return false; // the image holds no block there
    }
    const auto from = m_pFlashImage.begin() + static_cast<std::ptrdiff_t>(d.Offset);
    std::copy(from, from + kFlashBlockSize, message.begin() + 3);
    return true;
}

// --- Window thread ------------------------------------------------------------------------------

void CFlashTransfer::SetFlashWriteControls(bool enable) {
    // These are the controls a flash write disables when it starts and restores together when it
    // ends.
    for (const int id : {kIdCommunicate, kIdReadWord, kIdWriteWord, kIdOpenFile, kIdStartMeasure, kIdClearLog,
                         kIdStoreLog}) {
        m_ctx.view.EnableControl(id, enable);
    }
}

// Stop stays disabled, as when no measurement runs. Flash write and Change come back only while an
// image is held.
void CFlashTransfer::EnableControlsAfterWrite() {
    SetFlashWriteControls(true);
    m_ctx.view.EnableControl(kIdStopMeasure, false);
    if (HasImage()) {
        m_ctx.view.EnableControl(kIdFlashWrite, true);
        m_ctx.view.EnableControl(kIdChangeId, true);
    }
    m_ctx.view.SetIdEditReadOnly(true);
}

void CFlashTransfer::OnFlashWrite() {
    if (m_ctx.demoMode) {
        return;
    }
    const std::optional<FlashImageIds> ids = ImageIds();
    // Demo mode, having no image, or a transfer that is already running all end the call without
    // any message.
    if (!ids || m_bFlashWriting || m_bBlockWriting) {
        return;
    }
    // The ID edit's text is read as hex with a "0x" prefix: "ABCD1234" gives 0xABCD1234.
    const QByteArray idText = (QStringLiteral("0x") + m_ctx.view.ControlText(kIdFlashId)).toLatin1();
    const uint32_t wanted = StrToULong32Hex(std::string_view(idText.constData(), size_t(idText.size())));
    if (wanted != ids->id) {
        const QString question =
            QFormat("Detect an ID Change : [ 0x%08x ] -> [ 0x%08x ]\nFlash Write OK?", ids->id, wanted);
        if (m_ctx.prompts.Message(question, QString(), PromptIcon::Question, PromptButtons::YesNo) !=
            PromptAnswer::Yes) {
            return;
        }
        std::lock_guard lock(m_csTransfer);
        // The new ID is written into the held image itself, so later writes and ImageIds also see
        // it.
        WriteImageId(m_pFlashImage.data(), wanted);
    }
    // The sub board is checked only after a confirmed ID change, so a changed ID stays in the
    // image even when the write does not start.
    if (!m_ctx.SubBoardOpen()) {
        m_ctx.prompts.Message(QStringLiteral("Sub board was not found"), Caption("error"),
                              PromptIcon::Warning);
        return;
    }
    SetFlashWriteControls(false);
    for (const int id : {kIdFlashWrite, kIdStopMeasure, kIdChangeId}) {
        m_ctx.view.EnableControl(id, false);
    }
    m_ctx.view.SetIdEditReadOnly(true);
    m_ctx.view.SetResultField(QStringLiteral("Writing..."), ResultLook::Neutral);

    m_bFlashWriting = true;
    {
        std::lock_guard lock(m_csTransfer);
        // The block count is the whole image size in blocks, 62 or 63 for a parsed file.
        m_FlashDescriptor.Start(kFlashImageBase,
                                static_cast<uint32_t>(m_pFlashImage.size() / kFlashBlockSize));
        m_bFlashActive = true;
    }
    // After the preamble and a 100 ms pause, the prepare step is sent. Its acknowledgement drives
    // the rest of the chain through HandleTransferAnswer.
    m_ctx.SendBlock(MakeTransferPreamble());
    m_ctx.Pause(100);
    m_ctx.SendBlock(StepMessage(XFER_PREPARE));
    m_ctx.link.m_nWatchdogTicks = 0;
    // The stall count starts from the current step count, so steps taken by earlier writes are not
    // counted as progress.
    m_nStepsAtLastTick = m_nFlashSteps.load();
    m_nStalledTicks = 0;
    m_ctx.view.StartWatchdogTimer(250);
}

void CFlashTransfer::EndFlashWrite() {
    // Clearing m_bFlashActive makes BuildNextStep drop any acknowledgement that arrives late.
    m_bFlashWriting = false;
    {
        std::lock_guard lock(m_csTransfer);
        m_bFlashActive = false;
    }
    m_ctx.view.StopWatchdogTimer();
}

void CFlashTransfer::TellFlashWriteEnded(const QString& result) const {
    if (m_onFlashWriteEnded) {
        m_onFlashWriteEnded(result);
    }
}

void CFlashTransfer::CompleteFlashWrite(const ReportPayload& answer) {
    const uint8_t code = answer[0];
    if (m_bFlashWriting) {
        // The stop command is sent for every answer that reaches here while a flash write runs,
        // including an I2C error after which the write goes on.
        m_ctx.Send(MakeStopCommand());
        if (code == XFER_VERIFY_CHECK) {
            m_ctx.view.SetResultField(QStringLiteral("Verify error"), ResultLook::Failure);
            // The write is over before the box opens, so nothing dispatched while it is shown (a
            // timer tick, another answer) ends it a second time.
            EndFlashWrite();
            m_ctx.prompts.Message(QStringLiteral("Flash write verify error\nPlease retry the flash write"),
                                  Caption("error"), PromptIcon::Warning);
            EnableControlsAfterWrite();
            TellFlashWriteEnded(QStringLiteral("Verify error"));
        } else if (code == XFER_END) {
            m_ctx.view.SetResultField(QStringLiteral("Flash write success"), ResultLook::Success);
            EndFlashWrite();
            EnableControlsAfterWrite();
            TellFlashWriteEnded(QStringLiteral("Flash write success"));
        } else if (code == ANS_I2C_ERROR) {
            // The write goes on; its watchdog or a later end answer ends it.
            m_ctx.view.SetResultField(QStringLiteral("I2C communication error"), ResultLook::Failure);
        }
    }
    // A block write only records its outcome here. Setting the pending marker to none with
    // m_bBlockEnded set makes WriteBlock return 0, and kRequestFailed makes it return -1.
    if (m_bBlockWriting) {
        const int pending = m_ctx.link.m_nPendingRequest.load();
        if (pending == kRequestUserId || pending == kRequestInitial) {
            if (code == XFER_END) {
                m_bBlockEnded = true;
                m_ctx.link.m_nPendingRequest = kRequestNone;
            } else if (code == XFER_VERIFY_CHECK || code == ANS_I2C_ERROR) {
                m_ctx.link.m_nPendingRequest = kRequestFailed;
            }
        }
    }
}

void CFlashTransfer::OnWatchdogTimer() {
    if (!m_bFlashWriting) {
        m_ctx.view.StopWatchdogTimer(); // a tick that was already on its way
        return;
    }
    const uint32_t steps = m_nFlashSteps.load();
    // m_nStalledTicks counts ticks with no new step, so it can grow even while status-1 answers
    // keep the watchdog count at zero.
    m_nStalledTicks = steps == m_nStepsAtLastTick ? m_nStalledTicks + 1 : 0;
    m_nStepsAtLastTick = steps;
    // Example: with no status-1 answer for five ticks (about 1.25 s), the count reaches 5 and the
    // write is aborted.
    if (m_ctx.link.m_nWatchdogTicks.fetch_add(1) + 1 <= 4 && m_nStalledTicks <= kFlashStallTicks) {
        return;
    }
    // As in the verify case, the write ends before the message box opens, so nothing dispatched
    // while the box is shown can end it a second time.
    EndFlashWrite();
    m_ctx.prompts.Message(QStringLiteral("Flash Write Communication Error!"), AppCaption(),
                          PromptIcon::Error);
    m_ctx.view.SetResultField(QStringLiteral("Flash write aborted."), ResultLook::Failure);
    m_ctx.SendBlock(StepMessage(XFER_END));
    EnableControlsAfterWrite();
    TellFlashWriteEnded(QStringLiteral("Flash write aborted."));
}

int CFlashTransfer::WriteTransferBlock(int marker, uint32_t baseAddress) {
    return WriteBlock(marker, baseAddress, nullptr);
}

int CFlashTransfer::WriteTransferBlock(int marker, uint32_t baseAddress, const TransferBlock& block) {
    return WriteBlock(marker, baseAddress, &block);
}

// Returns 0 only when the end answer arrived; any other outcome returns -1. The marker is stored
// in m_nPendingRequest, where BuildNextStep and CompleteFlashWrite use it to recognise the block
// write.
int CFlashTransfer::WriteBlock(int marker, uint32_t baseAddress, const TransferBlock* block) {
    if (!m_ctx.SubBoardOpen()) {
        m_ctx.prompts.Message(QStringLiteral("Sub board was not found"), QString(), PromptIcon::Warning);
        return -1;
    }
    if (m_ctx.demoMode || m_bFlashWriting || m_bBlockWriting) {
        return -1; // the two kinds of transfer share the sub board's sequence: never nested
    }
    // Without a block, the buffer keeps whatever it held before and that content is sent.
    if (block) {
        SetTransferBuffer(*block);
    }
    m_ctx.link.m_nPendingRequest = marker;
    {
        std::lock_guard lock(m_csTransfer);
        m_BlockDescriptor.Start(baseAddress, 1);
        m_bBlockActive = true;
    }
    m_bBlockWriting = true;
    m_bBlockEnded = false;
    m_ctx.SendBlock(MakeTransferPreamble());
    m_ctx.Pause(100);
    m_ctx.SendBlock(StepMessage(XFER_PREPARE));

    // The bound runs from the last step the transfer took, not from the last answer of any kind: a
    // board that keeps sending answers that lead nowhere must not hold the window here for ever.
    uint32_t stepsSeen = m_nBlockSteps.load();
    // Subtracting unsigned tick values gives the right elapsed time even when the tick counter
    // wraps around.
    uint32_t lastStepAt = m_ctx.tick.Now();
    int result = -1;
    for (;;) {
        // The marker is checked before pumping, because an answer handled in an earlier pass may
        // already have cleared it.
        if (m_ctx.link.m_nPendingRequest.load() == kRequestNone) {
            // Cleared by the end answer, or cancelled by a communication error.
            result = m_bBlockEnded ? 0 : -1;
            break;
        }
        m_ctx.view.PumpEvents(kWaitSliceMs);
        // A failed verify, an I2C error or a closed sub board all end the wait with -1.
        if (m_ctx.link.m_nPendingRequest.load() == kRequestFailed || !m_ctx.SubBoardOpen()) {
            break;
        }
        const uint32_t steps = m_nBlockSteps.load();
        const uint32_t now = m_ctx.tick.Now();
        if (steps != stepsSeen) {
            stepsSeen = steps;
            lastStepAt = now;
        } else if (now - lastStepAt >= kNoAnswerLimitMs) {
            break; // the sub board has gone silent, or answers nothing that moves the transfer on
        }
    }
    // This reset runs on every path out of the wait, so a late acknowledgement finds no block
    // active.
    m_ctx.link.m_nPendingRequest = kRequestNone;
    {
        std::lock_guard lock(m_csTransfer);
        m_bBlockActive = false;
    }
    m_bBlockWriting = false;
    return result;
}

void CFlashTransfer::OnSubBoardDisconnected(bool removalComplete, bool measurementEnded) {
    // A flash write is ended here only when the removal is complete and no measurement end has
    // taken care of the controls.
    const bool writeEnded = removalComplete && !measurementEnded && m_bFlashWriting;
    if (writeEnded) {
        EndFlashWrite();
        EnableControlsAfterWrite();
        m_ctx.prompts.Message(QStringLiteral("Disconnect the USB device"), Caption("error"),
                              PromptIcon::Warning);
        m_ctx.view.SetResultField(QStringLiteral("USB communication error"), ResultLook::Failure);
    }
    m_ctx.view.SetStatusPane0(QString());
    // Flash write and Change are disabled in every case, even right after EnableControlsAfterWrite
    // has turned them on.
    m_ctx.view.EnableControl(kIdFlashWrite, false);
    m_ctx.view.EnableControl(kIdChangeId, false);
    m_ctx.view.SetIdEditReadOnly(true);
    if (writeEnded) {
        TellFlashWriteEnded(QStringLiteral("USB communication error"));
    }
}
