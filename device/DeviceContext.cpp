#include "device/DeviceContext.h"

#include <chrono>
#include <thread>

void DeviceContext::Pause(int ms) const {
    if (pause) {
        pause(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
