#pragma once
// The one way commands reach the wire. A single-report command is written three times in a row,
// byte-identical, with no pause; a CommandBlock is written as its three reports, each once. Nothing is
// ever written in a demo mode. Write results are not examined: a missing answer is noticed by
// whoever waits for it.

#include "link/Protocol.h"

class ISubBoardTransport;

class CCommandSender {
public:
    CCommandSender(ISubBoardTransport& transport, bool demoMode) : m_transport(transport), m_bDemo(demoMode) {}

    void Send(const HidReport& command) const;
    void SendBlock(const CommandBlock& block) const;

    void SendStop() const { Send(MakeStopCommand()); }
    void SendStart() const { Send(MakeStartCommand()); }
    void SendReadWord(uint8_t reg) const { Send(MakeReadWordCommand(reg)); }
    void SendWriteWord(uint8_t reg, uint16_t value) const { Send(MakeWriteWordCommand(reg, value)); }

    bool IsDemo() const { return m_bDemo; }
    ISubBoardTransport& Transport() const { return m_transport; }

private:
    ISubBoardTransport& m_transport;
    bool m_bDemo;
};
