#include "sim/SimBattery.h"

#include <algorithm>
#include <cmath>

namespace {

uint16_t Kelvin10(double celsius) {
    return static_cast<uint16_t>(std::lround(celsius * 10.0) + 2732);
}

// Open-circuit voltage of a Li-ion cell, mV: flat in the middle, steep near empty, and falling by
// 30 mV per percent below it.
double OpenCircuitMv(double soc) {
    if (soc < 0) {
        return OpenCircuitMv(0) + 3000.0 * soc;
    }
    return 3300.0 + 850.0 * soc - 300.0 * std::pow(1.0 - soc, 6.0) + 60.0 * std::pow(soc, 8.0);
}

void PutItem(ReportPayload& p, int item, uint16_t value) { // item 1..29 at P(4 + 2 item)
    PutWord(&p[static_cast<size_t>(4 + 2 * item)], value);
}

} // namespace

uint32_t SimBlockNumber(const uint8_t* payload) {
    return static_cast<uint32_t>(Word(payload + 34)) | (static_cast<uint32_t>(Word(payload + 36)) << 16);
}

void SetSimBlockNumber(uint8_t* payload, uint32_t number) {
    PutWord(payload + 34, static_cast<uint16_t>(number & 0xFFFF));
    PutWord(payload + 36, static_cast<uint16_t>(number >> 16));
}

CSimBattery::CSimBattery(uint32_t seed, const SimBatteryOptions& options)
    : m_options(options), m_rng(seed), m_dSoc(options.initialSoc) {}

int CSimBattery::Noise(int amplitude) {
    const uint32_t span = static_cast<uint32_t>(2 * amplitude + 1);
    return static_cast<int>(m_rng() % span) - amplitude;
}

void CSimBattery::Pass(double currentMa) {
    const double mah = currentMa * m_options.secondsPerBlock / 3600.0;
    m_dSoc += mah / kCapacityMah;
    (currentMa < 0 ? m_dDischargedMah : m_dChargedMah) += std::abs(mah);
    m_dLastCurrentMa = currentMa;
}

ReportPayload CSimBattery::NextBlock() {
    // Move on by one slice of battery time.
    const double loadMa = m_bCharging ? kChargeMa : -kDischargeMa;
    const double currentMa = loadMa + Noise(20);
    Pass(currentMa);
    if (!m_bCharging && m_dSoc <= kEmptySoc) {
        m_bCharging = true;
    } else if (m_bCharging && m_dSoc >= 1.0) {
        m_dSoc = 1.0;
        m_bCharging = false;
        ++m_nCycles;
    }
    m_dSoc = std::clamp(m_dSoc, 0.0, 1.0);
    return MakeBlock(loadMa, currentMa);
}

ReportPayload CSimBattery::NextBlock(double loadMa) {
    const double currentMa = loadMa == 0 ? 0.0 : loadMa + Noise(20);
    Pass(currentMa);
    if (m_bCharging && loadMa <= 0 && m_dSoc >= 1.0) {
        ++m_nCycles; // a charge to full ended
    }
    m_bCharging = loadMa > 0;
    m_dSoc = std::clamp(m_dSoc, kLowestSoc, 1.0);
    return MakeBlock(loadMa, currentMa);
}

double CSimBattery::GaugeErrorPoints() {
    const SimGaugeError& g = m_options.gauge;
    if (g.IsNone()) {
        return 0.0; // and no number drawn, so a gauge without errors gives the blocks it always gave
    }
    const double socPercent = m_dSoc * 100.0;
    // 100 - (100 - soc) / (1 + k) = soc + (100 - soc) * k / (1 + k)
    const double k = g.capacityPercent / 100.0;
    double points = (100.0 - socPercent) * k / (1.0 + k) + g.offsetPoints;
    for (const SimGaugeJump& j : g.jumps) {
        if (socPercent < j.belowSocPercent) {
            points += j.points;
        }
    }
    if (g.noisePoints > 0) {
        points += (static_cast<double>(m_rng()) / std::mt19937::max() * 2.0 - 1.0) * g.noisePoints;
    }
    return points;
}

ReportPayload CSimBattery::MakeBlock(double loadMa, double currentMa) {
    // The cell warms under load towards 25 C + 1 C per 250 mA and follows slowly, as a pack with its
    // thermal mass does (a time constant of some 200 blocks).
    const double targetC = 25.0 + std::abs(currentMa) / 250.0;
    m_dTempC += (targetC - m_dTempC) * 0.005;
    ++m_nBlocks;

    const double cellMv = std::clamp(OpenCircuitMv(m_dSoc) + currentMa * 0.05 + Noise(2), 2500.0, 4400.0);
    const int spread = 3 + Noise(2);
    const auto volt = static_cast<uint16_t>(std::lround(cellMv));
    const auto maxCell = static_cast<uint16_t>(volt + spread);
    const auto minCell = static_cast<uint16_t>(volt - spread);
    m_nLastVoltMv = volt;
    // What the gauge reads: the cell's state of charge, off by its errors. Without errors the sums
    // below add 0 and the clamps change nothing.
    const double errorPoints = GaugeErrorPoints();
    const auto rsoc = static_cast<uint8_t>(std::lround(std::clamp(m_dSoc * 100.0 + errorPoints, 0.0, 100.0)));
    const auto ite = static_cast<uint16_t>( // 0.1 % steps
        std::lround(std::clamp(m_dSoc * 1000.0 + errorPoints * 10.0, 0.0, 1000.0)));
    const uint16_t temp = static_cast<uint16_t>(Kelvin10(m_dTempC) + Noise(1));
    const uint16_t temp2 = static_cast<uint16_t>(Kelvin10(25.0) + Noise(1));
    const auto currentUv = static_cast<int16_t>(std::lround(currentMa * kSenseMilliOhm));
    m_nMinCurrentUv = std::min(m_nMinCurrentUv, currentUv);
    const double gaugeCapacityMah = kCapacityMah * (1.0 + m_options.gauge.capacityPercent / 100.0);
    const auto remainingMah = static_cast<uint16_t>(
        std::lround(std::clamp(m_dSoc + errorPoints / 100.0, 0.0, 1.0) * gaugeCapacityMah));

    ReportPayload p{};
    p[0] = ANS_MEASURE;
    p[1] = rsoc;
    PutWord(&p[2], temp);
    PutWord(&p[4], volt);
    PutItem(p, 1, ite);
    PutItem(p, 2, volt);
    PutItem(p, 3, rsoc);
    PutItem(p, 4, temp);
    PutItem(p, 5, temp2);
    PutItem(p, 6, static_cast<uint16_t>(static_cast<int16_t>(std::lround(loadMa))));    // average current, mA
    PutItem(p, 7, static_cast<uint16_t>(static_cast<int16_t>(std::lround(currentMa)))); // current, mA
    PutItem(p, 8, remainingMah);
    PutItem(p, 9, static_cast<uint16_t>(gaugeCapacityMah));
    PutItem(p, 10, m_nCycles);
    PutItem(p, 11, m_bCharging ? 0x0001 : 0x0000); // status: bit 0 charging
    PutItem(p, 12, static_cast<uint16_t>(std::max(0.0, OpenCircuitMv(m_dSoc))));
    PutItem(p, 13, 4200);                   // design full-charge voltage
    PutItem(p, 14, 2500);                   // design empty voltage
    SetSimBlockNumber(p.data(), m_nBlocks); // items 15 and 16
    PutItem(p, 17, 50);                     // internal resistance, mOhm
    PutItem(p, 18, static_cast<uint16_t>(currentUv));
    PutItem(p, 19, static_cast<uint16_t>(std::lround(remainingMah * 3.7))); // energy, mWh
    PutItem(p, 20, static_cast<uint16_t>(ite / 10));
    PutItem(p, 21, maxCell);
    PutItem(p, 22, minCell);
    PutItem(p, 23, static_cast<uint16_t>(m_nMinCurrentUv));
    PutItem(p, 24, Kelvin10(m_dTempC + 0.5)); // hottest point in the pack
    PutItem(p, 25, Kelvin10(m_dTempC - 0.5)); // coolest point
    PutItem(p, 26, static_cast<uint16_t>(spread * 2));
    PutItem(p, 27, 0x0000); // alarm flags
    PutItem(p, 28, 0x0000);
    PutItem(p, 29, 0xFFFF);
    return p;
}
