#pragma once
// The IC's 32-bit user ID: read from registers 0x37 (high half) and 0x36 (low half), written as one
// flash block at 0x8180 (word 0 the low half, word 1 the high half, words 2-63 0xFFFF, all in the
// flash word encoding) - the flash word pair that also carries a flash-write file's ID.

#include "device/DeviceContext.h"
#include "device/FlashTransfer.h"
#include "device/RegisterAccess.h"

#include <QString>

#include <optional>

inline constexpr uint8_t kRegisterUserIdLow = 0x36;
inline constexpr uint8_t kRegisterUserIdHigh = 0x37;

TransferBlock BuildUserIdBlock(uint32_t id);
// The dialog's text as an ID: trimmed, "0x" put in front unless it has one, base 16 by the 32-bit C
// runtime's rules (empty gives 0).
uint32_t ParseUserIdText(const QString& text);

class CUserIdAccess {
public:
    CUserIdAccess(DeviceContext& context, CRegisterAccess& registers, CFlashTransfer& transfer);

    // The user ID; 0 when no sub board is open ("Sub board was not found") or a read got no answer
    // (reported).
    uint32_t ReadUserId();
    // The user ID, or nothing when a read got no answer (reported with the read's own message) or no
    // sub board is open (not reported). For callers that must tell an ID of 0 from a failed read.
    std::optional<uint32_t> TryReadUserId();
    // 0 on success, -1 on failure.
    int WriteUserId(uint32_t id);

private:
    DeviceContext& m_ctx;
    CRegisterAccess& m_registers;
    CFlashTransfer& m_transfer;
};
