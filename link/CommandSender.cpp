/*
 * Writes commands through the transport, skipping everything in demo mode: a single report goes
 * out three times, and a block goes out as its split reports, each once.
 */
#include "link/CommandSender.h"

#include "link/SubBoardTransport.h"

void CCommandSender::Send(const HidReport& command) const {
    if (m_bDemo) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        m_transport.WriteReport(command);
    }
}

void CCommandSender::SendBlock(const CommandBlock& block) const {
    if (m_bDemo) {
        return;
    }
    for (const HidReport& report : SplitCommandBlock(block)) {
        m_transport.WriteReport(report);
    }
}
