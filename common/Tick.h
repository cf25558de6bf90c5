#pragma once
// The 32-bit millisecond tick the receive pacing runs on. It wraps after about 49.7 days, and the
// pacing is written for that; tests inject a manual tick to set and wrap it at will.

#include <atomic>
#include <cstdint>

class ITickSource {
public:
    virtual ~ITickSource() = default;
    virtual uint32_t Now() = 0;
};

// Milliseconds of the monotonic clock, truncated to 32 bits.
class CSystemTick final : public ITickSource {
public:
    uint32_t Now() override;
};

// A tick that only moves when told to; safe to read from another thread.
class CManualTick final : public ITickSource {
public:
    explicit CManualTick(uint32_t start = 0) : m_now(start) {}
    uint32_t Now() override { return m_now.load(); }
    void Set(uint32_t now) { m_now.store(now); }
    void Advance(uint32_t ms) { m_now.fetch_add(ms); }

private:
    std::atomic<uint32_t> m_now;
};
