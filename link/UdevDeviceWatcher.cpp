/*
 * Turns udev events for hidraw devices into DeviceEvent values for one listener, on the thread
 * that built the watcher. The constructor sets up the udev context, a monitor filtered to hidraw
 * and a socket notifier on its descriptor, in that order. Any step that fails leaves the later
 * members null, so no events arrive. When the socket is readable, OnReadable maps each waiting
 * device's action and calls the listener.
 */
#include "link/UdevDeviceWatcher.h"

#include <QSocketNotifier>

#include <libudev.h>

std::optional<DeviceEvent> DeviceEventForAction(std::string_view action) {
    if (action == "add") {
        return DeviceEvent::Arrival;
    }
    if (action == "remove") {
        return DeviceEvent::RemovalComplete;
    }
    return std::nullopt; // "change", "bind", "unbind", ...
}

CUdevDeviceWatcher::CUdevDeviceWatcher() {
    m_pUdev = udev_new();
    if (!m_pUdev) {
        return;
    }
    m_pMonitor = udev_monitor_new_from_netlink(m_pUdev, "udev");
    if (!m_pMonitor || udev_monitor_filter_add_match_subsystem_devtype(m_pMonitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(m_pMonitor) < 0) {
        return;
    }
    const int fd = udev_monitor_get_fd(m_pMonitor);
    if (fd < 0) {
        return;
    }
    m_pNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, m_pNotifier.get(),
                     [this] { OnReadable(); });
}

CUdevDeviceWatcher::~CUdevDeviceWatcher() {
    // The notifier goes first, so it no longer watches the socket when the monitor is released.
    m_pNotifier.reset();
    if (m_pMonitor) {
        udev_monitor_unref(m_pMonitor);
    }
    if (m_pUdev) {
        udev_unref(m_pUdev);
    }
}

void CUdevDeviceWatcher::SetDeviceEventListener(std::function<void(DeviceEvent)> listener) {
    m_listener = std::move(listener);
}

void CUdevDeviceWatcher::OnReadable() {
    // The monitor socket is non-blocking: take every event that is waiting.
    while (udev_device* dev = udev_monitor_receive_device(m_pMonitor)) {
        const char* action = udev_device_get_action(dev);
        const std::optional<DeviceEvent> event = action ? DeviceEventForAction(action) : std::nullopt;
        // The device is released before the listener runs; only the mapped event is kept.
        udev_device_unref(dev);
        if (event && m_listener) {
            m_listener(*event);
        }
    }
}
