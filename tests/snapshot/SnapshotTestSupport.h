#pragma once
// What the snapshot tests share: a progress that records what it was told and can stop the snapshot,
// and the reads a simulated sub board received, in order.

#include "sim/SimSubBoard.h"
#include "snapshot/SnapshotTaker.h"

#include <functional>
#include <vector>

class CRecordingProgress final : public ISnapshotProgress {
public:
    void Begin(int total) override {
        steps = total;
        ++begun;
    }
    bool Step(int done) override {
        last = done;
        if (onStep) {
            onStep(done);
        }
        return stopAt < 0 || done < stopAt;
    }
    void End() override { ++ended; }

    int steps = 0;
    int last = 0;
    int begun = 0;
    int ended = 0;
    int stopAt = -1; // asks to stop once this many steps are done
    std::function<void(int)> onStep;
};

// The registers the board was asked to read, once per request (each request comes three times).
inline std::vector<uint8_t> RegistersRead(const CSimSubBoard& board) {
    std::vector<uint8_t> regs;
    int repeat = 0;
    for (const CSimSubBoard::WrittenReport& w : board.WrittenReports()) {
        if (P(w.Report, 0) != CMD_READ_WORD) {
            repeat = 0;
            continue;
        }
        if (repeat++ % 3 == 0) {
            regs.push_back(P(w.Report, 1));
        }
    }
    return regs;
}
