#pragma once
// Device notifications from udev: a monitor on the hidraw subsystem, read on the window thread when
// its socket becomes readable. "add" is an arrival, "remove" a completed removal; both may concern any
// HID device, so the window searches for the sub board again (FindDevice) before acting. Linux has no
// removal request: the receive thread reports a device that vanished under a read instead.

#include "link/DeviceEvents.h"

#include <memory>
#include <optional>
#include <string_view>

class QSocketNotifier;
struct udev;
struct udev_monitor;

// The event for a udev action on a hidraw device; none for actions that change nothing here.
std::optional<DeviceEvent> DeviceEventForAction(std::string_view action);

class CUdevDeviceWatcher final : public IDeviceEventSource {
public:
    // Needs a running Qt event loop on the constructing thread for the events to arrive.
    CUdevDeviceWatcher();
    ~CUdevDeviceWatcher() override;
    CUdevDeviceWatcher(const CUdevDeviceWatcher&) = delete;
    CUdevDeviceWatcher& operator=(const CUdevDeviceWatcher&) = delete;

    // False when the monitor could not be set up (no udev, no netlink): no events will come.
    bool IsWatching() const { return m_pNotifier != nullptr; }

    void SetDeviceEventListener(std::function<void(DeviceEvent)> listener) override;

private:
    void OnReadable();

    udev* m_pUdev = nullptr;
    udev_monitor* m_pMonitor = nullptr;
    std::unique_ptr<QSocketNotifier> m_pNotifier;
    std::function<void(DeviceEvent)> m_listener;
};
