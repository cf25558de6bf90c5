#pragma once
// Device notifications as the window sees them. The real source is a libudev monitor on the hidraw
// subsystem ("add" = arrival, "remove" = removal complete). Linux has no removal request; a pulled
// cable usually shows first as a read of the open device that fails because the node vanished, which
// the receive thread reports on its own (CReportReceiver::Hooks::postDeviceLost) and the window takes
// as a completed removal too. The simulator raises each of the three on demand.

#include <functional>

enum class DeviceEvent {
    Arrival,         // a HID interface appeared (maybe not the sub board)
    RemovalComplete, // a HID interface went away (maybe not the sub board)
    RemovalRequest,  // the open sub board is about to go (only the simulator raises it)
};

// Something that reports device events. The listener runs on the thread that owns the source (the
// window thread for the udev monitor); the simulator raises the removal of a pulled cable from its own
// thread, so a listener must be ready to be called from another thread.
class IDeviceEventSource {
public:
    virtual ~IDeviceEventSource() = default;
    virtual void SetDeviceEventListener(std::function<void(DeviceEvent)> listener) = 0;
};
