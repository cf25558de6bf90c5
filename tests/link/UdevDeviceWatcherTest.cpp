#include "link/UdevDeviceWatcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

TEST(UdevDeviceWatcher, ActionsAndEvents) {
    EXPECT_EQ(DeviceEventForAction("add"), DeviceEvent::Arrival);
    EXPECT_EQ(DeviceEventForAction("remove"), DeviceEvent::RemovalComplete);
    for (const char* other : {"change", "bind", "unbind", "move", "online", "", "Add"}) {
        EXPECT_EQ(DeviceEventForAction(other), std::nullopt) << other;
    }
}

TEST(UdevDeviceWatcher, SetsUpAndTearsDownCleanly) {
    // Sets up (or, without netlink, quietly does not), reports nothing while no hidraw node changes,
    // and releases the monitor (the sanitizer builds check the teardown).
    int events = 0;
    {
        CUdevDeviceWatcher watcher;
        watcher.SetDeviceEventListener([&](DeviceEvent) { ++events; });
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(events, 0);
}

} // namespace
