/*
 * Fills the initial parameter table from the IC's registers, one waiting read at a time in table
 * order, and turns the table into the block that the flash transfer writes at 0xA000. The shared
 * register access routes each answer into the table entry for its register.
 */
#include "device/InitialDataAccess.h"

#include "device/InitialParameters.h"

CInitialDataAccess::CInitialDataAccess(DeviceContext& context, CRegisterAccess& registers,
                                       CFlashTransfer& transfer)
    : m_ctx(context), m_registers(registers), m_transfer(transfer) {}

bool CInitialDataAccess::ReadInitialData() {
    m_InitialParameters.fill(0);
    for (const InitialField& field : InitialFields()) {
        if (ReadInitialRegister(field.reg) == CRegisterAccess::ReadOutcome::NoAnswer) {
            // One message, not fourteen waits: a sub board that did not answer this one will not
            // answer the next ones either.
            m_registers.ReportNoAnswer(field.reg);
            return false;
        }
    }
    return true;
}

CRegisterAccess::ReadOutcome CInitialDataAccess::ReadInitialRegister(uint8_t reg) {
    CWaitCursor wait(m_ctx.prompts);
    const CRegisterAccess::ReadOutcome outcome = m_registers.ReadRegisterWaiting(reg, kRequestInitial);
    if (outcome != CRegisterAccess::ReadOutcome::NoAnswer) {
        // The 100 ms pause follows every read that was answered or cancelled. After no answer the
        // caller stops reading, so no pause is spent on it.
        m_ctx.Pause(100);
    }
    return outcome;
}

int CInitialDataAccess::WriteInitialData() {
    return m_transfer.WriteTransferBlock(kRequestInitial, kInitialDataBase,
                                         BuildInitialDataBlock(m_InitialParameters));
}
