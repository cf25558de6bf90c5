/*
 * Steps a simulated bench run through its phases, one battery block per call to Next. The
 * constructor and Enter set the phase and the number of rest blocks it lasts; Next makes a block
 * with the phase's current (none while resting, minus the discharge current, plus the charge
 * current) and then decides, from that block's result, whether the next phase begins. A cycle is
 * counted when a charge reaches full, and a rest at full after the last counted cycle leads to
 * Done.
 */
#include "sim/SimulatedRun.h"

#include <algorithm>

namespace {

SimBatteryOptions BatteryOptions(const SimRunOptions& o) {
    SimBatteryOptions b;
    // A period of 0 would give blocks with no battery time; it is raised to 1 s, as
    // m_options.periodS is in the constructor, so both agree.
    b.secondsPerBlock = std::max<uint32_t>(o.periodS, 1);
    b.initialSoc = 1.0;
    b.gauge = o.gauge;
    return b;
}

} // namespace

CSimRun::CSimRun(const SimRunOptions& options)
    : m_options(options), m_battery(options.seed, BatteryOptions(options)) {
    // Enter divides by the period, so it must be at least 1 before the first Enter.
    m_options.periodS = std::max<uint32_t>(m_options.periodS, 1);
    Enter(SimRunPhase::RestFull);
}

void CSimRun::Enter(SimRunPhase phase) {
    m_phase = phase;
    if (phase == SimRunPhase::RestFull || phase == SimRunPhase::RestAfterDischarge) {
        // Rest blocks are the rest time rounded up to whole periods: restS 600 at periodS 7 gives
        // (600 + 6) / 7 = 86 blocks.
        m_nPhaseBlocksLeft = (int64_t{m_options.restS} + m_options.periodS - 1) / m_options.periodS;
        // This recurses at most once, because only the two rest phases can come back here.
        if (m_nPhaseBlocksLeft == 0) { // no rest: straight on
            const bool last =
                phase == SimRunPhase::RestFull && m_options.cycles != 0 && m_nCyclesDone >= m_options.cycles;
            Enter(last                             ? SimRunPhase::Done
                  : phase == SimRunPhase::RestFull ? SimRunPhase::Discharge
                                                   : SimRunPhase::Charge);
        }
    }
}

ReportPayload CSimRun::Next() {
    // Taken before any phase change, so PhaseOfLast() names the phase this block was made in, not
    // the one it led to.
    m_lastPhase = m_phase;
    ++m_nBlocks;
    switch (m_phase) {
    case SimRunPhase::RestFull:
    case SimRunPhase::RestAfterDischarge:
    case SimRunPhase::Done: {
        const ReportPayload p = m_battery.NextBlock(0.0);
        // Done keeps giving rest blocks without counting down; a rest moves on only after its last
        // block.
        if (m_phase != SimRunPhase::Done && --m_nPhaseBlocksLeft <= 0) {
            if (m_phase == SimRunPhase::RestAfterDischarge) {
                Enter(SimRunPhase::Charge);
            } else {
                // With cycles 0 this is never true, so the run cycles without end.
                const bool last = m_options.cycles != 0 && m_nCyclesDone >= m_options.cycles;
                Enter(last ? SimRunPhase::Done : SimRunPhase::Discharge);
            }
        }
        return p;
    }
    case SimRunPhase::Discharge: {
        const ReportPayload p = m_battery.NextBlock(-m_options.dischargeMa);
        // The cut-off is tested on the block just made, so the discharge ends with the first block
        // at or below it, and that block is still returned as a discharge block.
        if (m_battery.LastVoltMv() <= m_options.cutoffMv ||
            m_battery.StateOfCharge() <= CSimBattery::kLowestSoc) {
            Enter(SimRunPhase::RestAfterDischarge);
        }
        return p;
    }
    case SimRunPhase::Charge: {
        const ReportPayload p = m_battery.NextBlock(m_options.chargeMa);
        if (m_battery.StateOfCharge() >= 1.0) {
            ++m_nCyclesDone;
            Enter(SimRunPhase::RestFull);
        }
        return p;
    }
    }
    return {};
}
