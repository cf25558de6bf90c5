#pragma once
// Reading a simulated sub board directly, without the receive thread.

#include "sim/SimSubBoard.h"

#include <chrono>
#include <optional>
#include <vector>

// The next complete input report within `timeoutMs`, if any.
inline std::optional<HidReport> NextAnswer(CSimSubBoard& sim, int timeoutMs = 2000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) {
            return std::nullopt;
        }
        HidReport r{};
        const int n = sim.ReadReport(r.data(), r.size(), static_cast<int>(left));
        if (n == static_cast<int>(kReportSize)) {
            return r;
        }
        if (n < 0) {
            return std::nullopt;
        }
    }
}

// Every input report until none has come for `quietMs`.
inline std::vector<HidReport> AnswersUntilQuiet(CSimSubBoard& sim, int quietMs = 150) {
    std::vector<HidReport> all;
    while (auto r = NextAnswer(sim, quietMs)) {
        all.push_back(*r);
    }
    return all;
}

inline std::vector<uint8_t> CodesOf(const std::vector<HidReport>& reports) {
    std::vector<uint8_t> codes;
    for (const auto& r : reports) {
        codes.push_back(P(r, 0));
    }
    return codes;
}

// A CommandBlock for one transfer step: code, 16-bit address at bytes 1-2, `data` from byte 3.
inline CommandBlock StepBlock(uint8_t code, uint16_t address, const std::vector<uint8_t>& data = {}) {
    CommandBlock b{};
    b[0] = code;
    PutWord(&b[1], address);
    std::copy(data.begin(), data.end(), b.begin() + 3);
    return b;
}
