#pragma once
// The owner's side of the initial parameter dialog: the table of 14 parameters (kept for the whole
// run), reading them from their registers, and writing them as one flash block at 0xA000.

#include "device/DeviceContext.h"
#include "device/DeviceRequests.h"
#include "device/FlashTransfer.h"
#include "device/RegisterAccess.h"

class CInitialDataAccess {
public:
    CInitialDataAccess(DeviceContext& context, CRegisterAccess& registers, CFlashTransfer& transfer);

    // Zeroes the table, then reads the 14 registers in table order. The first register that gets no
    // answer is reported and ends the reading (its entry and those after it stay 0); returns whether
    // all were read.
    bool ReadInitialData();
    // One waiting register read into the table, under the wait cursor.
    CRegisterAccess::ReadOutcome ReadInitialRegister(uint8_t reg);
    // Writes the table as the initial data block; 0 on success, -1 on failure.
    int WriteInitialData();

    InitialParameterTable m_InitialParameters{};

private:
    DeviceContext& m_ctx;
    CRegisterAccess& m_registers;
    CFlashTransfer& m_transfer;
};
