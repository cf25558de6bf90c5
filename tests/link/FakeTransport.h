#pragma once
// An in-memory sub board for the link tests: it records what is written and hands out the input
// reports a test pushes, with the time-out and "gone" behaviour of the real device.

#include "link/SubBoardTransport.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

class CFakeTransport final : public ISubBoardTransport {
public:
    int FindDevice() override { return 1; }
    bool OpenDevice() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bOpen = true;
        return true;
    }
    bool CloseDevice() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bOpen = false;
        return true;
    }
    bool IsOpen() const override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bOpen;
    }
    QString DevicePath() const override { return QStringLiteral("fake"); }

    int WriteReport(const HidReport& report) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bOpen) {
            return 0;
        }
        m_written.push_back(report);
        return 2;
    }

    int ReadReport(uint8_t* buffer, size_t size, int timeoutMs) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_nReads;
        if (m_input.empty()) {
            m_bIdle = true; // everything taken before has been dealt with
            m_cv.notify_all();
        }
        m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [&] { return m_bGone || !m_input.empty() || m_bInterrupt; });
        if (m_bInterrupt) {
            m_bInterrupt = false;
            ++m_nInterruptedReads;
            return kReadTimeout;
        }
        if (m_bGone) {
            return kReadGone;
        }
        if (m_input.empty()) {
            return kReadTimeout;
        }
        std::vector<uint8_t> report = std::move(m_input.front());
        m_input.pop_front();
        if (report.empty()) {
            return kReadFailed;
        }
        const size_t n = std::min(size, report.size());
        std::copy(report.begin(), report.begin() + static_cast<std::ptrdiff_t>(n), buffer);
        return static_cast<int>(n);
    }

    void InterruptRead() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bInterrupt = true;
        m_cv.notify_all();
    }
    int InterruptedReads() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nInterruptedReads;
    }

    // A complete report, a report of any length, or (empty) a failed read.
    void Push(const HidReport& report) { PushBytes(std::vector<uint8_t>(report.begin(), report.end())); }
    void PushBytes(std::vector<uint8_t> bytes) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_input.push_back(std::move(bytes));
        m_bIdle = false;
        m_cv.notify_all();
    }
    void Vanish() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bGone = true;
        m_cv.notify_all();
    }
    // Waits (bounded) until the reader has dealt with every pushed report and waits for the next.
    bool WaitDrained(std::chrono::milliseconds bound = std::chrono::milliseconds(5000)) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, bound, [&] { return m_bIdle || m_bGone; });
    }
    size_t Pending() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_input.size();
    }
    int ReadCount() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nReads;
    }
    std::vector<HidReport> Written() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_written;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::vector<uint8_t>> m_input;
    std::vector<HidReport> m_written;
    bool m_bOpen = true;
    bool m_bGone = false;
    bool m_bIdle = false;
    bool m_bInterrupt = false;
    int m_nReads = 0;
    int m_nInterruptedReads = 0;
};

// An input report with the given code, status and verify byte (P0, P1, P2).
inline HidReport MakeAnswer(uint8_t code, uint8_t p1 = 0, uint8_t p2 = 0) {
    HidReport r{};
    P(r, 0) = code;
    P(r, 1) = p1;
    P(r, 2) = p2;
    return r;
}
