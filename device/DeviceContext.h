#pragma once
// What every device operation works with: the sub board, the words shared with the receive thread,
// the prompts, the window (or front end) that drives them, a tick for time-outs, and the pause used
// between transfer steps. The window owns all of these and outlives the device operations.

#include "common/Prompts.h"
#include "common/Tick.h"
#include "device/DeviceView.h"
#include "link/CommandSender.h"
#include "link/LinkState.h"
#include "link/SubBoardTransport.h"

#include <functional>
#include <mutex>

struct DeviceContext {
    DeviceContext(ISubBoardTransport& transport_, SharedLinkState& link_, IPrompts& prompts_,
                  IDeviceView& view_, ITickSource& tick_, bool demoMode_)
        : transport(transport_), link(link_), prompts(prompts_), view(view_), tick(tick_),
          demoMode(demoMode_), sender(transport_, demoMode_) {}

    ISubBoardTransport& transport;
    SharedLinkState& link;
    IPrompts& prompts;
    IDeviceView& view;
    ITickSource& tick; // milliseconds, for the bounds of the waits
    bool demoMode;     // either demo mode: nothing is ever written to the sub board
    CCommandSender sender;
    // A fixed pause in milliseconds (100 ms before the first transfer step, 300 ms before the first
    // block, ...). Sleeps the calling thread unless a test replaces it.
    std::function<void(int)> pause;

    void Pause(int ms) const;
    // The writes of the device operations. The receive thread sends transfer steps while the window
    // thread may send a command; each message goes out whole, never interleaved with another one.
    void Send(const HidReport& command) const;
    void SendBlock(const CommandBlock& block) const;
    bool SubBoardOpen() const { return transport.IsOpen(); }

private:
    mutable std::mutex m_csWire;
};

// How long a wait for the sub board goes on without any answer before it gives up.
inline constexpr uint32_t kNoAnswerLimitMs = 2000;
// The slice of one pass of a wait loop.
inline constexpr int kWaitSliceMs = 100;
