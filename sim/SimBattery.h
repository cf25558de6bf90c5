#pragma once
// The battery behind the simulated fuel-gauge IC: one cell that discharges at a steady load down to
// a few percent, then charges back to full, over and over. Each measurement block advances it by a
// fixed slice of battery time; the small noise comes from a generator seeded at creation, so the same
// seed gives the same blocks.

#include "link/Protocol.h"

#include <cstdint>
#include <random>

// Item words 15 and 16 (P34-P35, P36-P37) of every block carry its number, low half first, counted
// from 1 over the battery's life (unplugging does not reset it), so tests can tell every block apart.
uint32_t SimBlockNumber(const uint8_t* payload /* P0..P63 */);
void SetSimBlockNumber(uint8_t* payload, uint32_t number);

class CSimBattery {
public:
    explicit CSimBattery(uint32_t seed);

    // The next ANS_MEASURE payload (P0..P63), all figures consistent with each other.
    ReportPayload NextBlock();

    double StateOfCharge() const { return m_dSoc; }
    bool IsCharging() const { return m_bCharging; }

    static constexpr double kCapacityMah = 3000.0;
    static constexpr double kSecondsPerBlock = 10.0; // battery time per block
    static constexpr double kDischargeMa = 1500.0;
    static constexpr double kChargeMa = 1200.0;
    static constexpr double kSenseMilliOhm = 10.0; // shunt: uV = mA x 10
    static constexpr double kEmptySoc = 0.05;

private:
    int Noise(int amplitude); // uniform in [-amplitude, amplitude]

    std::mt19937 m_rng;
    double m_dSoc = 0.80;
    bool m_bCharging = false;
    double m_dTempC = 25.0;
    int16_t m_nMinCurrentUv = 0; // the lowest (most negative) current seen so far
    uint32_t m_nBlocks = 0;
    uint16_t m_nCycles = 0;
};
