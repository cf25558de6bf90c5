/*
 * Builds, parses, reads and writes the IC's user ID. Reading takes two waiting register reads,
 * high half first, and joins them. Writing packs the ID into one flash block and hands it to the
 * flash transfer.
 */
#include "device/UserIdAccess.h"

#include "common/CrtConvert.h"

TransferBlock BuildUserIdBlock(uint32_t id) {
    TransferBlock block{};
    // For example, ID 0x12345678 gives word 0 = 0x5678 and word 1 = 0x1234, both stored encoded.
    WriteFlashWord(block.data(), 0, static_cast<uint16_t>(id & 0xFFFF));
    WriteFlashWord(block.data(), 1, static_cast<uint16_t>(id >> 16));
    for (size_t word = 2; word < kFlashBlockSize / 2; ++word) {
        // The 0xFFFF fill is encoded too, so it is stored as the bytes 0x55 0xAA and not as erased
        // 0xFF 0xFF.
        WriteFlashWord(block.data(), word, 0xFFFF);
    }
    return block;
}

uint32_t ParseUserIdText(const QString& text) {
    const QByteArray raw = text.toLatin1();
    const std::string_view trimmed =
        TrimCSpace(std::string_view(raw.constData(), static_cast<size_t>(raw.size())));
    std::string prefixed;
    if (!(trimmed.size() >= 2 && trimmed[0] == '0' && (trimmed[1] == 'x' || trimmed[1] == 'X'))) {
        prefixed = "0x";
    }
    prefixed.append(trimmed);
    return StrToULong32Hex(prefixed);
}

CUserIdAccess::CUserIdAccess(DeviceContext& context, CRegisterAccess& registers, CFlashTransfer& transfer)
    : m_ctx(context), m_registers(registers), m_transfer(transfer) {}

uint32_t CUserIdAccess::ReadUserId() {
    if (!m_ctx.SubBoardOpen()) {
        m_ctx.prompts.Message(QStringLiteral("Sub board was not found"), QString(), PromptIcon::Warning);
        return 0;
    }
    // value_or(0) makes a failed read look the same as an ID of 0; TryReadUserId keeps the two
    // apart.
    return TryReadUserId().value_or(0);
}

std::optional<uint32_t> CUserIdAccess::TryReadUserId() {
    if (!m_ctx.SubBoardOpen()) {
        return std::nullopt;
    }
    uint16_t halves[2] = {0, 0};
    const uint8_t regs[2] = {kRegisterUserIdHigh, kRegisterUserIdLow};
    for (int i = 0; i < 2; ++i) {
        if (i == 1) {
            // The 200 ms pause comes only between the two reads.
            m_ctx.Pause(200);
        }
        // Only NoAnswer ends the read. A cancelled half still takes m_wRegisterValue, which
        // ReadRegisterWaiting preset to 0xFFFF.
        if (m_registers.ReadRegisterWaiting(regs[i], kRequestUserId) ==
            CRegisterAccess::ReadOutcome::NoAnswer) {
            m_registers.ReportNoAnswer(regs[i]);
            return std::nullopt;
        }
        halves[i] = m_registers.m_wRegisterValue;
    }
    // For example, a high half of 0x1234 and a low half of 0x5678 give 0x12345678.
    return (static_cast<uint32_t>(halves[0]) << 16) | halves[1];
}

int CUserIdAccess::WriteUserId(uint32_t id) {
    return m_transfer.WriteTransferBlock(kRequestUserId, kUserIdBase, BuildUserIdBlock(id));
}
