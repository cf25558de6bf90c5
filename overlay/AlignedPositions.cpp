/*
 * Computes the elapsed-time positions of a log's records and extends an existing set as records
 * are appended. It also finds positions by binary search in either direction.
 */
#include "overlay/AlignedPositions.h"

#include "analysis/RecordTime.h"

#include <algorithm>
#include <cmath>

AlignedPositions ElapsedTimePositions(const CLogRecords& records) {
    AlignedPositions p;
    ExtendElapsedTimePositions(p, records);
    return p;
}

void ExtendElapsedTimePositions(AlignedPositions& p, const CLogRecords& records) {
    const size_t n = records.size();
    // A set that does not start at record 0, that falls, or that is longer than the log is rebuilt
    // from scratch.
    if (p.first != 0 || p.descending || p.End() > n) {
        p = {}; // not this log's elapsed time as it stands: made anew
    }
    if (p.End() == n) {
        return;
    }
    p.positions.reserve(n);
    CRecordClock clock;
    size_t i = p.End();
    int64_t previousS = 0;
    double elapsed = 0;
    // Resuming: the time and position of the last covered record continue the sum.
    if (i > 0) {
        previousS = clock.Seconds(records[i - 1]);
        elapsed = p.Back();
    }
    while (i < n) {
        size_t run = 0;
        // Run returns a contiguous block starting at record i, with its length in `run`.
        const LOGDATA* r = records.Run(i, &run);
        for (const LOGDATA* const end = r + run; r < end; ++r, ++i) {
            const int64_t s = clock.Seconds(*r);
            // E.g. stamps 10:00:00, 10:00:02, 09:59:59, 10:00:01 give 0, 2, 2, 4.
            if (i > 0 && s > previousS) {
                elapsed += static_cast<double>(s - previousS);
            }
            previousS = s;
            p.positions.push_back(elapsed);
        }
    }
}

size_t FirstPositionFrom(const AlignedPositions& p, double u) {
    const auto begin = p.positions.begin();
    const auto end = p.positions.end();
    if (p.descending) {
        // Falling positions need the reversed comparison.
        return static_cast<size_t>(std::lower_bound(begin, end, u, std::greater<double>()) - begin);
    }
    return static_cast<size_t>(std::lower_bound(begin, end, u) - begin);
}

std::optional<size_t> RecordAtPosition(const AlignedPositions& p, double u) {
    if (p.Empty() || std::isnan(u) || PositionBefore(p, u, p.Front()) || PositionBefore(p, p.Back(), u)) {
        return std::nullopt;
    }
    // The first position past u, then the record before it.
    const auto begin = p.positions.begin();
    const auto end = p.positions.end();
    const auto past = p.descending ? std::upper_bound(begin, end, u, std::greater<double>())
                                   : std::upper_bound(begin, end, u);
    // E.g. positions 0, 2, 2, 4 with u = 2 or 3: the first position past u is index 3, so the
    // record is 2.
    return p.first + static_cast<size_t>(past - begin) - 1;
}
