#pragma once
// Device notifications as the window sees them. The real source is a libudev monitor on the hidraw
// subsystem ("add" = arrival, "remove" = removal complete); Linux has no removal request, so a read
// that fails because the device vanished is reported as one by the receive thread. The simulator
// raises each of the three on demand.

#include <functional>

enum class DeviceEvent {
    Arrival,         // a HID interface appeared (maybe not the sub board)
    RemovalComplete, // a HID interface went away (maybe not the sub board)
    RemovalRequest,  // the open sub board is about to go / went away under a read
};

// Something that reports device events. The listener runs on the thread that owns the source (the
// window thread for the udev monitor; the caller of PlugIn/Unplug for the simulator).
class IDeviceEventSource {
public:
    virtual ~IDeviceEventSource() = default;
    virtual void SetDeviceEventListener(std::function<void(DeviceEvent)> listener) = 0;
};
