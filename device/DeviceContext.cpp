/*
 * Pause defers to an injected function when set; both sends hold one mutex.
 */
#include "device/DeviceContext.h"

#include <chrono>
#include <thread>

void DeviceContext::Pause(int ms) const {
    // An empty std::function tests false, so no pause set means a real sleep.
    if (pause) {
        pause(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void DeviceContext::Send(const HidReport& command) const {
    std::lock_guard lock(m_csWire);
    sender.Send(command);
}

void DeviceContext::SendBlock(const CommandBlock& block) const {
    std::lock_guard lock(m_csWire);
    sender.SendBlock(block);
}
