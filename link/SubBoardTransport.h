#pragma once
// "A sub board": what the rest of the tool needs from the HID adapter, whether it is the real device
// (CHidDevice) or the simulator (CSimSubBoard). One report read may run on the receive thread while
// writes run on the window thread and the receive thread at the same time; CloseDevice is only
// called after the receive thread has ended.

#include "link/Protocol.h"

#include <QString>

#include <cstddef>
#include <cstdint>

class ISubBoardTransport {
public:
    virtual ~ISubBoardTransport() = default;

    // Searches the present devices; 1 when the sub board is there (DevicePath() then names it), else 0.
    virtual int FindDevice() = 0;
    // Opens the device found by the last search; false leaves it closed.
    virtual bool OpenDevice() = 0;
    // True at once when nothing is open; otherwise closes and returns the result of the close.
    virtual bool CloseDevice() = 0;
    // The rest of the tool takes an open device to mean that the sub board is present.
    virtual bool IsOpen() const = 0;

    // Writes one 65-byte output report: 0 when no device is open, 1 when the write failed or did not
    // complete within 1000 ms, 2 when all 65 bytes were written.
    virtual int WriteReport(const HidReport& report) = 0;

    // Reads one input report into `buffer`, report-ID byte first (a complete report is 65 bytes).
    // Returns the number of bytes read, kReadTimeout when none came within `timeoutMs`, kReadFailed on
    // an error, kReadGone when the device has vanished. Never completes into `buffer` after returning.
    static constexpr int kReadTimeout = 0;
    static constexpr int kReadFailed = -1;
    static constexpr int kReadGone = -2;
    virtual int ReadReport(uint8_t* buffer, size_t size, int timeoutMs) = 0;

    // Makes a read that is waiting return kReadTimeout at once (or, when none is waiting, the next
    // one), so the receive thread can be stopped without waiting out its time-out. Any thread.
    virtual void InterruptRead() {}

    // The path found by the last successful search; empty before.
    virtual QString DevicePath() const = 0;
};
