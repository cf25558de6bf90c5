#pragma once
// A battery test as a bench runs it, in simulated time: the cell rests at full, is discharged at a
// steady load until its voltage reaches the bench's cut-off, rests, is charged back to full, and so
// on; a last rest at full ends the run. Each block stands for one measurement period of battery time,
// so a log stamped `ElapsedS()` after its start has the time stamps a real run at that period would
// have, and a discharge of hours is made in a fraction of a second. The battery (and through it the
// truth about the cell) stays open to inspection after every block.

#include "sim/SimBattery.h"

#include <cstdint>

struct SimRunOptions {
    uint32_t periodS = 1; // time between blocks, and battery time per block
    double dischargeMa = CSimBattery::kDischargeMa;
    double chargeMa = CSimBattery::kChargeMa;
    int cutoffMv = 2900;  // a discharge ends with the first block at or below this voltage
    uint32_t restS = 600; // each rest (at full before a discharge, after a discharge, at the end)
    uint32_t cycles = 1;  // discharge/charge cycles; 0: cycles without end
    uint32_t seed = 1;
    SimGaugeError gauge;
};

enum class SimRunPhase { RestFull, Discharge, RestAfterDischarge, Charge, Done };

class CSimRun {
public:
    explicit CSimRun(const SimRunOptions& options);

    bool Done() const { return m_phase == SimRunPhase::Done; }
    // The next block (the run must not be done). Its phase and time are then PhaseOfLast() and
    // ElapsedS(): the first block is at 0 s, each next one a period later.
    ReportPayload Next();
    SimRunPhase PhaseOfLast() const { return m_lastPhase; }
    int64_t ElapsedS() const { return m_nBlocks == 0 ? 0 : (m_nBlocks - 1) * int64_t{m_options.periodS}; }
    int64_t Blocks() const { return m_nBlocks; }

    const CSimBattery& Battery() const { return m_battery; }
    const SimRunOptions& Options() const { return m_options; }

private:
    void Enter(SimRunPhase phase);

    SimRunOptions m_options;
    CSimBattery m_battery;
    SimRunPhase m_phase = SimRunPhase::RestFull;
    SimRunPhase m_lastPhase = SimRunPhase::RestFull;
    int64_t m_nBlocks = 0;
    int64_t m_nPhaseBlocksLeft = 0; // of a rest
    uint32_t m_nCyclesDone = 0;
};
