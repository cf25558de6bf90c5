#pragma once
// Where the records of a log lie on the horizontal axis that runs compared on one graph share. Each
// log is placed by its own start, so runs of different periods, start times and lengths meet:
//   elapsed time  seconds from the log's first record;
//   passed charge mAh from the start of the log's first discharge run, records of that run only;
//   reference SOC percent, 100 at the start of the log's first analysed run down to 0 at its end.
// The positions of a log never change direction: time and charge never fall, the reference SOC
// never rises, so the record at a position is found by bisection.

#include "log/LogRecords.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

enum class RunAlignment { ElapsedTime, PassedCharge, ReferenceSoc };

struct AlignedPositions {
    size_t first = 0;              // the record of positions[0]
    std::vector<double> positions; // of records first .. first + size - 1, in record order
    bool descending = false;       // the positions fall as the records go on (reference SOC)
    QString reason;                // why a log has none (no discharge run, ...)

    bool Empty() const { return positions.empty(); }
    size_t End() const { return first + positions.size(); }
    bool Holds(size_t record) const { return record >= first && record < End(); }
    double At(size_t record) const { return positions[record - first]; }
    double Front() const { return positions.front(); }
    double Back() const { return positions.back(); }
};

// Elapsed seconds from the first record. Each step between neighbouring time stamps adds its length;
// a step back (a clock set back, a daylight-saving change) adds nothing, so the positions never fall
// and the records after it keep their distance from the start.
AlignedPositions ElapsedTimePositions(const CLogRecords& records);
// Adds the positions of the records appended since `positions` was made of the same log.
void ExtendElapsedTimePositions(AlignedPositions& positions, const CLogRecords& records);

// Whether position a lies before b in the direction the positions take.
inline bool PositionBefore(const AlignedPositions& p, double a, double b) {
    return p.descending ? a > b : a < b;
}

// The index into `positions` of the first position that is not before u (p.positions.size() when
// every one is).
size_t FirstPositionFrom(const AlignedPositions& p, double u);

// The record at position u: the last one that has not gone past u (at or before it in time and
// charge, at or above it in SOC), so a record holds its values until the next one; nothing before the
// first position, beyond the last one, or for NaN.
std::optional<size_t> RecordAtPosition(const AlignedPositions& p, double u);
