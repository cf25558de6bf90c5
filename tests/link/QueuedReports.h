#pragma once
// Reading the receive thread's queue in tests: take what it holds, and the command codes of it.

#include "link/ReportReceiver.h"

#include <cstdint>
#include <vector>

// Every queued report, oldest first, taken off the queue.
inline std::vector<ReportPayload> TakeQueued(CReportReceiver& receiver) {
    std::vector<ReportPayload> all;
    ReportPayload p;
    while (receiver.TakeHead(p)) {
        all.push_back(p);
    }
    return all;
}

// The command code (first byte) of each report.
inline std::vector<uint8_t> Codes(const std::vector<ReportPayload>& payloads) {
    std::vector<uint8_t> codes;
    for (const auto& p : payloads) {
        codes.push_back(p[0]);
    }
    return codes;
}
