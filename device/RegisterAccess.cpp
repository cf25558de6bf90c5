/*
 * Serves the single-register buttons and the waiting reads behind the user ID and initial
 * parameter requests. A waiting read sets the link's pending-request marker, sends the read, and
 * pumps events. It stops when HandleWordAnswer, running for each dequeued answer, stores the value
 * and clears the marker, or when it gives up. The answer belongs to the read only if the marker,
 * the waiting flag and the requested register all agree.
 */
#include "device/RegisterAccess.h"

#include "common/CrtConvert.h"
#include "common/TextFormat.h"
#include "device/InitialParameters.h"

CRegisterAccess::CRegisterAccess(DeviceContext& context, InitialParameterTable& initialParameters)
    : m_ctx(context), m_InitialParameters(initialParameters) {}

uint32_t CRegisterAccess::EditNumber(int controlId) const {
    const QByteArray text = m_ctx.view.ControlText(controlId).toLatin1();
    // Every edit is read as hex, so "10" typed in a register field means register 0x10.
    return StrToULong32Hex(std::string_view(text.constData(), static_cast<size_t>(text.size())));
}

void CRegisterAccess::OnReadWord() {
    // Whether a sub board is open is not checked: the writes then simply fail.
    m_ctx.Send(MakeReadWordCommand(static_cast<uint8_t>(EditNumber(kIdReadRegister) & 0xFF)));
}

void CRegisterAccess::OnWriteWord() {
    const auto reg = static_cast<uint8_t>(EditNumber(kIdWriteRegister) & 0xFF);
    const auto value = static_cast<uint16_t>(EditNumber(kIdWriteData) & 0xFFFF);
    m_ctx.Send(MakeWriteWordCommand(reg, value));
}

void CRegisterAccess::HandleWordAnswer(uint16_t reg, uint16_t value) {
    const int pending = m_ctx.link.m_nPendingRequest.load();
    // A block write shares the pending marker; only a waiting register read takes answers here.
    if (pending != kRequestNone && m_bReadWaiting && reg == m_wRequestedRegister &&
        (pending == kRequestUserId || pending == kRequestInitial)) {
        if (pending == kRequestUserId) {
            m_wRegisterValue = value;
        } else if (const std::optional<int> entry = InitialEntryForRegister(reg)) {
            m_InitialParameters[static_cast<size_t>(*entry)] = value;
        }
        m_bReadAnswered = true;
        // Clearing the marker is what ends the wait loop in ReadRegisterWaiting.
        m_ctx.link.m_nPendingRequest = kRequestNone;
    }
    // The data edit shows the value only when no request is pending afterwards and the register
    // typed in the read field equals the answer's register. So an answer just taken by a waiting
    // read also shows there when those registers match.
    if (m_ctx.link.m_nPendingRequest.load() == kRequestNone && EditNumber(kIdReadRegister) == reg) {
        m_ctx.view.SetControlText(kIdRegisterData, QFormat("%04x", static_cast<unsigned>(value)));
    }
}

CRegisterAccess::ReadOutcome CRegisterAccess::ReadRegisterWaiting(uint8_t reg, int marker) {
    m_wRequestedRegister = reg;
    if (marker == kRequestUserId) {
        // The preset comes before the early return, so a read in demo mode or with no sub board
        // open leaves 0xFFFF in m_wRegisterValue.
        m_wRegisterValue = 0xFFFF;
    }
    if (m_ctx.demoMode || !m_ctx.SubBoardOpen()) {
        return ReadOutcome::NoAnswer; // nothing is sent, so nothing can answer
    }
    // Both flags are set before the marker, so HandleWordAnswer can only accept an answer once
    // this read is waiting for it.
    m_bReadAnswered = false;
    m_bReadWaiting = true;
    m_ctx.link.m_nPendingRequest = marker;
    m_ctx.Send(MakeReadWordCommand(reg));
    const uint32_t start = m_ctx.tick.Now();
    bool gaveUp = false;
    while (m_ctx.link.m_nPendingRequest.load() != kRequestNone) {
        m_ctx.view.PumpEvents(kWaitSliceMs);
        if (m_ctx.link.m_nPendingRequest.load() == kRequestNone) {
            break;
        }
        // The tick difference is unsigned, so it stays correct when the tick counter wraps between
        // start and now.
        if (!m_ctx.SubBoardOpen() || m_ctx.tick.Now() - start >= kNoAnswerLimitMs) {
            gaveUp = true;
            m_ctx.link.m_nPendingRequest = kRequestNone;
            break;
        }
    }
    m_bReadWaiting = false;
    if (m_bReadAnswered) {
        return ReadOutcome::Answered;
    }
    // Cancelled means the marker was cleared by something other than this read's answer or its own
    // giving up.
    return gaveUp ? ReadOutcome::NoAnswer : ReadOutcome::Cancelled;
}

void CRegisterAccess::ReportNoAnswer(uint8_t reg) {
    m_ctx.prompts.Message(QFormat("Register read error!\nNo answer from the sub board for register 0x%02X.",
                                  static_cast<unsigned>(reg)),
                          QString(), PromptIcon::Warning);
}
