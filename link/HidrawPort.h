#pragma once
// The operating-system calls CHidDevice makes, behind one small interface: the system's version
// lists hidraw nodes through libudev and uses plain file descriptors; tests put a scripted one in
// its place to produce partial writes, hanging writes and vanished devices.

#include "link/HidEnumeration.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IHidrawPort {
public:
    virtual ~IHidrawPort() = default;

    // The present HID interfaces in the system's order; false when they cannot be listed.
    virtual bool Enumerate(std::vector<HidInterfaceEntry>& entries) = 0;
    // A descriptor open for reading and writing, or -1.
    virtual int Open(const std::string& path) = 0;
    // False when the close reported an error; the descriptor is released either way.
    virtual bool Close(int fd) = 0;
    // The raw report descriptor; empty when it cannot be read.
    virtual std::vector<uint8_t> ReportDescriptor(int fd) = 0;
    // Bytes written (possibly fewer than `size`), or minus the errno value.
    virtual long Write(int fd, const uint8_t* data, size_t size) = 0;
    // One input report, waiting at most `timeoutMs`: its length (at most `size` bytes are stored),
    // or ISubBoardTransport::kReadTimeout, kReadFailed or kReadGone. When `wakeFd` (an eventfd, or -1)
    // becomes readable the wait ends early with kReadTimeout; the wake-up is consumed.
    virtual int Read(int fd, uint8_t* buffer, size_t size, int timeoutMs, int wakeFd) = 0;
};

std::unique_ptr<IHidrawPort> MakeSystemHidrawPort();
