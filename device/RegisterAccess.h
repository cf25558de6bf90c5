#pragma once
// Single 16-bit registers of the IC: the "Sub communication" group's Read word / Write word, the
// routing of register-value answers (to a dialog's pending read or to the data edit 1038), and the
// waiting register read that the user ID and initial parameter requests are built from.

#include "device/DeviceContext.h"
#include "device/DeviceRequests.h"

#include <cstdint>

class CRegisterAccess {
public:
    CRegisterAccess(DeviceContext& context, InitialParameterTable& initialParameters);

    // Button 1034: sends CMD_READ_WORD for the register typed in 1036 (its low 8 bits); no wait.
    void OnReadWord();
    // Button 1035: sends CMD_WRITE_WORD with the register in 1037 and the value in 1039.
    void OnWriteWord();
    // Every queued ANS_WORD, after the IC detection has seen it.
    void HandleWordAnswer(uint16_t reg, uint16_t value);

    enum class ReadOutcome {
        Answered,  // the value arrived (in m_wRegisterValue, or in the initial parameter table)
        Cancelled, // the request was cancelled (a communication error ended it)
        NoAnswer,  // nothing came for two seconds, nothing could be sent, or the sub board went away
    };
    // Sends CMD_READ_WORD and waits, pumping events, until the answer for `reg` arrives. `marker` is
    // kRequestUserId (value into m_wRegisterValue, preset to 0xFFFF) or kRequestInitial (value into
    // the table entry of the register).
    ReadOutcome ReadRegisterWaiting(uint8_t reg, int marker);
    // Tells the user that a register read got no answer.
    void ReportNoAnswer(uint8_t reg);

    uint16_t m_wRequestedRegister = 0;
    uint16_t m_wRegisterValue = 0;

private:
    uint32_t EditNumber(int controlId) const;

    DeviceContext& m_ctx;
    InitialParameterTable& m_InitialParameters;
    bool m_bReadWaiting = false; // a ReadRegisterWaiting is in its loop
    bool m_bReadAnswered = false;
};
