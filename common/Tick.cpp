/*
 * Reads steady_clock in milliseconds and keeps only the low 32 bits, so the value wraps.
 */
#include "common/Tick.h"

#include <chrono>

uint32_t CSystemTick::Now() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint32_t>(ms.count());
}
