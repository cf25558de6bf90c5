#pragma once
// The battery behind the simulated fuel-gauge IC: one cell and the gauge that reads it. By default
// the cell discharges at a steady load down to a few percent, then charges back to full, over and
// over, each measurement block advancing it by a fixed slice of battery time. A bench run
// (sim/SimulatedRun.h) drives the load itself instead. The small noise comes from a generator seeded
// at creation, so the same seed gives the same blocks.
//
// The gauge reads the cell exactly unless told to misread it in known ways (SimGaugeError), and the
// cell keeps its own exact account of the charge that passed, so a report on the gauge's accuracy can
// be checked against the truth.

#include "link/Protocol.h"

#include <cstdint>
#include <random>
#include <vector>

// Item words 15 and 16 (P34-P35, P36-P37) of every block carry its number, low half first, counted
// from 1 over the battery's life (unplugging does not reset it), so tests can tell every block apart.
uint32_t SimBlockNumber(const uint8_t* payload /* P0..P63 */);
void SetSimBlockNumber(uint8_t* payload, uint32_t number);

// How the gauge's state of charge (RSOC, and ITE in tenths) departs from the cell's. The errors add up;
// the reading is then kept within 0..100 %.
struct SimGaugeJump {
    double belowSocPercent = 0; // while the cell's true state of charge is below this mark...
    double points = 0;          // ...the reading is off by this much more (a step where it is crossed)
    bool operator==(const SimGaugeJump&) const = default;
};

struct SimGaugeError {
    // The gauge takes the cell's capacity for this many percent larger (+) or smaller (-) than it is,
    // so it counts the charge taken out against the wrong total:
    //     reading = 100 - (100 - true SOC) / (1 + capacityPercent / 100).
    double capacityPercent = 0;
    double offsetPoints = 0; // added to every reading
    std::vector<SimGaugeJump> jumps;
    double noisePoints = 0; // a uniform error within +-noisePoints, drawn for every block

    bool IsNone() const {
        return capacityPercent == 0 && offsetPoints == 0 && jumps.empty() && noisePoints == 0;
    }
    bool operator==(const SimGaugeError&) const = default;
};

struct SimBatteryOptions {
    double secondsPerBlock = 10.0; // battery time per block
    double initialSoc = 0.80;      // the cell's true state of charge at the start, 0..1
    SimGaugeError gauge;
};

class CSimBattery {
public:
    explicit CSimBattery(uint32_t seed, const SimBatteryOptions& options = {});

    // The next ANS_MEASURE payload (P0..P63) of the automatic discharge/charge cycle, all figures
    // consistent with each other.
    ReportPayload NextBlock();
    // The next payload at a load the caller chose: negative mA discharge, positive charge, 0 rests.
    // The cell may then run below its empty point (to kLowestSoc), where its voltage falls steeply, as
    // on a bench that discharges to a cut-off voltage; a charge stops at full.
    ReportPayload NextBlock(double loadMa);

    double StateOfCharge() const { return m_dSoc; }
    bool IsCharging() const { return m_bCharging; }

    // The truth about the cell, for tests: the charge that passed so far (mAh, both positive; the
    // current of every block over its slice of battery time, exactly), the true current and the
    // voltage of the last block.
    double DischargedMah() const { return m_dDischargedMah; }
    double ChargedMah() const { return m_dChargedMah; }
    double LastCurrentMa() const { return m_dLastCurrentMa; }
    uint16_t LastVoltMv() const { return m_nLastVoltMv; }
    double SecondsPerBlock() const { return m_options.secondsPerBlock; }

    static constexpr double kCapacityMah = 3000.0;
    static constexpr double kSecondsPerBlock = 10.0; // battery time per block of the automatic cycle
    static constexpr double kDischargeMa = 1500.0;
    static constexpr double kChargeMa = 1200.0;
    static constexpr double kSenseMilliOhm = 10.0; // shunt: uV = mA x 10
    static constexpr double kEmptySoc = 0.05;
    static constexpr double kLowestSoc = -0.10;

private:
    int Noise(int amplitude); // uniform in [-amplitude, amplitude]
    void Pass(double currentMa);
    ReportPayload MakeBlock(double loadMa, double currentMa);
    double GaugeErrorPoints(); // what the gauge adds to the true SOC in percent; 0 without errors

    SimBatteryOptions m_options;
    std::mt19937 m_rng;
    double m_dSoc;
    bool m_bCharging = false;
    double m_dTempC = 25.0;
    int16_t m_nMinCurrentUv = 0; // the lowest (most negative) current seen so far
    uint32_t m_nBlocks = 0;
    uint16_t m_nCycles = 0;
    double m_dDischargedMah = 0;
    double m_dChargedMah = 0;
    double m_dLastCurrentMa = 0;
    uint16_t m_nLastVoltMv = 0;
};
