#pragma once
// The real sub board: a hidraw node found by its USB identity (link/SubBoardId.h).
//
// Writes go through one writer thread per open device, so that WriteReport can give up after
// 1000 ms even when the kernel holds a write longer: the report is copied into a job the writer
// owns, and a write still running when its caller has given up completes into that job, never into
// the caller's memory. Reads run on the caller's thread (the receive thread) with poll(); reads and
// writes share no state but the descriptor, which is closed only after the writer has ended and, by
// contract, after the receive thread has.

#include "link/HidrawPort.h"
#include "link/SubBoardTransport.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CHidDevice final : public ISubBoardTransport {
public:
    CHidDevice(); // the system's hidraw devices
    explicit CHidDevice(std::unique_ptr<IHidrawPort> port);
    ~CHidDevice() override; // closes the device
    CHidDevice(const CHidDevice&) = delete;
    CHidDevice& operator=(const CHidDevice&) = delete;

    int FindDevice() override;
    bool OpenDevice() override;
    bool CloseDevice() override;
    bool IsOpen() const override { return m_hDevice.load() >= 0; }
    int WriteReport(const HidReport& report) override;
    int ReadReport(uint8_t* buffer, size_t size, int timeoutMs) override;
    void InterruptRead() override;
    QString DevicePath() const override { return m_strDevicePath; }

    static constexpr int kWriteTimeoutMs = 1000;

    // Which of several attached sub boards FindDevice takes: a hidraw path or a serial number. Empty
    // (the default) keeps the usual rule, the last match in the system's order.
    void SetDeviceChoice(std::string choice) { m_choice = std::move(choice); }
    // The attached sub boards in the system's order; false when the devices cannot be listed.
    bool ListSubBoards(std::vector<HidInterfaceEntry>& boards);

private:
    struct WriteJob;
    void WriterThread(int fd);
    int WriteAll(int fd, const WriteJob& job);

    std::unique_ptr<IHidrawPort> m_port;
    std::atomic<int> m_hDevice{-1};        // the open descriptor, -1 when closed
    std::atomic<bool> m_bReportIds{false}; // input reports carry their ID byte
    QString m_strDevicePath;
    std::string m_choice;

    std::mutex m_writeMutex;
    std::condition_variable m_cvJobs; // the writer waits for jobs
    std::condition_variable m_cvDone; // callers wait for their job
    std::deque<std::shared_ptr<WriteJob>> m_writeQueue;
    bool m_bWriterQuit = false;
    std::thread m_writer;
    int m_hWake = -1; // eventfd that ends a waiting read early
};
