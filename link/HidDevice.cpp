#include "link/HidDevice.h"

#include "link/SubBoardId.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <system_error>

#include <sys/eventfd.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Longest input report taken in; a longer one is cut here and still counts as the wrong length.
constexpr size_t kMaxInputReport = 512;

} // namespace

struct CHidDevice::WriteJob {
    HidReport data{};
    Clock::time_point deadline;
    bool abandoned = false; // the caller gave up before the writer took it: never written
    bool done = false;
    int result = 1;
};

CHidDevice::CHidDevice() : CHidDevice(MakeSystemHidrawPort()) {}

CHidDevice::CHidDevice(std::unique_ptr<IHidrawPort> port)
    : m_port(std::move(port)), m_hWake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CHidDevice::~CHidDevice() {
    CloseDevice();
    if (m_hWake >= 0) {
        ::close(m_hWake);
    }
}

int CHidDevice::FindDevice() {
    m_strDevicePath.clear();
    std::vector<HidInterfaceEntry> entries;
    if (!m_port->Enumerate(entries)) {
        return 0;
    }
    const auto path = SelectSubBoardPath(entries, kSubBoardIdentity, m_choice);
    if (!path) {
        return 0;
    }
    m_strDevicePath = QString::fromStdString(*path);
    return 1;
}

bool CHidDevice::ListSubBoards(std::vector<HidInterfaceEntry>& boards) {
    boards.clear();
    std::vector<HidInterfaceEntry> entries;
    if (!m_port->Enumerate(entries)) {
        return false;
    }
    boards = MatchingSubBoards(entries, kSubBoardIdentity);
    return true;
}

bool CHidDevice::OpenDevice() {
    if (IsOpen()) {
        return true;
    }
    if (m_strDevicePath.isEmpty()) {
        return false;
    }
    const int fd = m_port->Open(m_strDevicePath.toStdString());
    if (fd < 0) {
        return false;
    }
    const std::vector<uint8_t> descriptor = m_port->ReportDescriptor(fd);
    m_bReportIds.store(DescriptorUsesReportIds(descriptor.data(), descriptor.size()));
    {
        std::lock_guard<std::mutex> lock(m_writeMutex);
        m_bWriterQuit = false;
    }
    try {
        m_writer = std::thread(&CHidDevice::WriterThread, this, fd);
    } catch (const std::system_error&) {
        m_port->Close(fd);
        return false;
    }
    m_hDevice.store(fd);
    return true;
}

bool CHidDevice::CloseDevice() {
    const int fd = m_hDevice.load();
    if (fd < 0) {
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(m_writeMutex);
        m_bWriterQuit = true;
    }
    m_cvJobs.notify_all();
    if (m_writer.joinable()) {
        m_writer.join();
    }
    m_hDevice.store(-1);
    // A failed close still releases a Linux descriptor, so the handle is cleared either way.
    return m_port->Close(fd);
}

int CHidDevice::WriteReport(const HidReport& report) {
    if (!IsOpen()) {
        return 0;
    }
    auto job = std::make_shared<WriteJob>();
    job->data = report;
    job->deadline = Clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);

    std::unique_lock<std::mutex> lock(m_writeMutex);
    if (m_bWriterQuit) {
        return 1;
    }
    m_writeQueue.push_back(job);
    m_cvJobs.notify_one();
    if (!m_cvDone.wait_until(lock, job->deadline, [&] { return job->done; })) {
        // A job not yet taken is skipped; one under way finishes into its own buffer.
        job->abandoned = true;
        return 1;
    }
    return job->result;
}

void CHidDevice::WriterThread(int fd) {
    std::unique_lock<std::mutex> lock(m_writeMutex);
    for (;;) {
        m_cvJobs.wait(lock, [&] { return m_bWriterQuit || !m_writeQueue.empty(); });
        if (m_bWriterQuit) {
            // The device is closing: jobs not yet written fail.
            for (const auto& job : m_writeQueue) {
                job->done = true;
                job->result = 1;
            }
            m_writeQueue.clear();
            m_cvDone.notify_all();
            return;
        }
        std::shared_ptr<WriteJob> job = m_writeQueue.front();
        m_writeQueue.pop_front();
        if (job->abandoned) {
            continue;
        }
        lock.unlock();
        const int result = WriteAll(fd, *job);
        lock.lock();
        job->result = result;
        job->done = true;
        m_cvDone.notify_all();
    }
}

int CHidDevice::WriteAll(int fd, const WriteJob& job) {
    size_t offset = 0;
    while (offset < job.data.size()) {
        const long n = m_port->Write(fd, job.data.data() + offset, job.data.size() - offset);
        if (n > 0) {
            offset += static_cast<size_t>(n);
            continue;
        }
        const bool retry = n == -EINTR || n == -EAGAIN;
        if (!retry || Clock::now() >= job.deadline) {
            return 1; // error, no progress, or out of time: the report may be partly written
        }
        if (n == -EAGAIN) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return 2;
}

void CHidDevice::InterruptRead() {
    if (m_hWake >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_hWake, &one, sizeof one);
    }
}

int CHidDevice::ReadReport(uint8_t* buffer, size_t size, int timeoutMs) {
    const int fd = m_hDevice.load();
    if (fd < 0 || size == 0) {
        return kReadFailed;
    }
    std::array<uint8_t, kMaxInputReport> raw{};
    const bool numbered = m_bReportIds.load();
    const int n = m_port->Read(fd, raw.data(), numbered ? raw.size() : raw.size() - 1, timeoutMs, m_hWake);
    if (n <= 0) {
        return n; // time-out, failure or gone
    }
    // Unnumbered input reports arrive without their ID byte: put the 0 back in front, so that every
    // report the rest of the tool sees is 65 bytes with the payload from byte 1 on.
    const size_t length = numbered ? static_cast<size_t>(n) : static_cast<size_t>(n) + 1;
    if (numbered) {
        std::copy_n(raw.begin(), std::min(length, size), buffer);
    } else {
        buffer[0] = 0;
        std::copy_n(raw.begin(), std::min(length, size) - 1, buffer + 1);
    }
    return static_cast<int>(length);
}
