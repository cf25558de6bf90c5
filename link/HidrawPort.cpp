/*
 * Carries out the port interface with libudev and POSIX descriptors. Enumerate walks the hidraw
 * nodes and takes the USB IDs and serial from each node's parent hid device. Read waits with
 * poll() on the device and an optional wake eventfd until one deadline, and it maps each outcome
 * to the transport's read codes. Write returns minus errno instead of setting it.
 */
#include "link/HidrawPort.h"

#include "link/SubBoardTransport.h"

#include <libudev.h>
#include <linux/hidraw.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

class CSystemHidrawPort final : public IHidrawPort {
public:
    bool Enumerate(std::vector<HidInterfaceEntry>& entries) override;
    int Open(const std::string& path) override {
        // With O_NONBLOCK, a read after poll() cannot block, and a write that cannot proceed
        // returns an error instead of hanging. O_CLOEXEC keeps the node out of child processes.
        return ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    bool Close(int fd) override { return ::close(fd) == 0; }
    std::vector<uint8_t> ReportDescriptor(int fd) override;
    long Write(int fd, const uint8_t* data, size_t size) override {
        const ssize_t n = ::write(fd, data, size);
        // For example, a failure with ENODEV comes back as -ENODEV.
        return n < 0 ? -static_cast<long>(errno) : static_cast<long>(n);
    }
    int Read(int fd, uint8_t* buffer, size_t size, int timeoutMs, int wakeFd) override;
};

bool CSystemHidrawPort::Enumerate(std::vector<HidInterfaceEntry>& entries) {
    // Clearing first means a failed listing returns false with an empty vector.
    entries.clear();
    udev* u = udev_new();
    if (!u) {
        return false;
    }
    udev_enumerate* e = udev_enumerate_new(u);
    // Short-circuits, so a null enumerator never reaches the scan calls.
    bool ok =
        e && udev_enumerate_add_match_subsystem(e, "hidraw") >= 0 && udev_enumerate_scan_devices(e) >= 0;
    if (ok) {
        udev_list_entry* item = nullptr;
        udev_list_entry_foreach(item, udev_enumerate_get_list_entry(e)) {
            udev_device* dev = udev_device_new_from_syspath(u, udev_list_entry_get_name(item));
            if (!dev) {
                continue;
            }
            // The parent "hid" device carries the USB IDs; it belongs to `dev` and is not unref'd.
            udev_device* hid = udev_device_get_parent_with_subsystem_devtype(dev, "hid", nullptr);
            const char* node = udev_device_get_devnode(dev);
            const char* hidId = hid ? udev_device_get_property_value(hid, "HID_ID") : nullptr;
            HidInterfaceEntry entry;
            // Nodes without a device node or a parseable HID_ID are skipped. Because hidId is
            // non-null here, `hid` is non-null for the HID_UNIQ lookup.
            if (node && hidId && ParseHidId(hidId, entry.VendorId, entry.ProductId)) {
                entry.Path = node;
                // USB HID puts the device's serial number string into HID_UNIQ.
                if (const char* uniq = udev_device_get_property_value(hid, "HID_UNIQ")) {
                    entry.Serial = uniq;
                }
                entries.push_back(std::move(entry));
            }
            // Releasing `dev` also releases the parent obtained from it.
            udev_device_unref(dev);
        }
    }
    if (e) {
        udev_enumerate_unref(e);
    }
    udev_unref(u);
    // True even when no hidraw node is present.
    return ok;
}

std::vector<uint8_t> CSystemHidrawPort::ReportDescriptor(int fd) {
    int size = 0;
    // The size must fit the fixed `value` array of hidraw_report_descriptor, whose capacity is
    // HID_MAX_DESCRIPTOR_SIZE.
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0 || size <= 0 || size > HID_MAX_DESCRIPTOR_SIZE) {
        return {};
    }
    hidraw_report_descriptor desc{};
    desc.size = static_cast<__u32>(size);
    if (::ioctl(fd, HIDIOCGRDESC, &desc) < 0) {
        return {};
    }
    return std::vector<uint8_t>(desc.value, desc.value + size);
}

// The errno values taken to mean the device has been removed.
bool IsGoneErrno(int e) {
    return e == ENODEV || e == ENXIO || e == EIO || e == ESHUTDOWN;
}

int CSystemHidrawPort::Read(int fd, uint8_t* buffer, size_t size, int timeoutMs, int wakeFd) {
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so retries after EINTR or EAGAIN do not lengthen the total wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        // A used-up time becomes 0, so poll() makes one immediate check. The wake descriptor is
        // watched only when it is valid.
        const int ready = ::poll(fds, wakeFd >= 0 ? 2 : 1, left > 0 ? static_cast<int>(left) : 0);
        if (ready == 0) {
            return ISubBoardTransport::kReadTimeout;
        }
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return ISubBoardTransport::kReadFailed;
        }
        // The wake-up is checked before device data, so it ends the wait even when a report is
        // pending. Reading the eventfd consumes the wake-up.
        if (wakeFd >= 0 && (fds[1].revents & POLLIN)) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t drained = ::read(wakeFd, &count, sizeof count);
            return ISubBoardTransport::kReadTimeout; // asked to stop waiting
        }
        const pollfd& p = fds[0];
        if (p.revents & (POLLERR | POLLHUP)) {
            return ISubBoardTransport::kReadGone; // hidraw's way of saying the device was removed
        }
        if (p.revents & POLLNVAL) {
            return ISubBoardTransport::kReadFailed;
        }
        const ssize_t n = ::read(fd, buffer, size);
        if (n > 0) {
            return static_cast<int>(n);
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue; // someone else took the report; wait on for the rest of the time
        }
        if (n < 0 && IsGoneErrno(errno)) {
            return ISubBoardTransport::kReadGone;
        }
        // A zero-length read also counts as a failure.
        return ISubBoardTransport::kReadFailed;
    }
}

} // namespace

std::unique_ptr<IHidrawPort> MakeSystemHidrawPort() {
    return std::make_unique<CSystemHidrawPort>();
}
