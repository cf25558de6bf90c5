#pragma once
// The log of a simulated bench run (sim/SimulatedRun.h) as the records a measurement would have made,
// stamped in simulated time from a fixed start, for tests that need a realistic discharge. Header
// only: a test that includes it links voltaris_sim and voltaris_measure.

#include "log/LogRecords.h"
#include "measure/MeasurementRecord.h"
#include "sim/SimulatedRun.h"

#include <functional>

// Runs `run` to its end (or `count` blocks, when not 0), appending a record per block stamped
// ElapsedS() after 2024/05/06 08:00:00; `afterBlock` (optional) sees the run after each block.
inline void AppendSimulatedRun(CLogRecords& records, CSimRun& run, size_t count = 0,
                               const std::function<void(const CSimRun&)>& afterBlock = {}) {
    const LocalDateTime start{true, 2024, 5, 6, 8, 0, 0};
    for (size_t n = 0; count != 0 ? n < count : !run.Done(); ++n) {
        const ReportPayload block = run.Next();
        records.push_back(MakeMeasurementRecord(block.data(), static_cast<int32_t>(records.size()),
                                                LocalDateTimeAfter(start, run.ElapsedS())));
        if (afterBlock) {
            afterBlock(run);
        }
    }
}

inline CLogRecords SimulatedLog(const SimRunOptions& options, size_t count = 0) {
    CLogRecords records;
    CSimRun run(options);
    AppendSimulatedRun(records, run, count);
    return records;
}
