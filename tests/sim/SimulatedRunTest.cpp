#include "sim/SimulatedRun.h"
#include "link/Protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

SimRunOptions QuickRun() {
    SimRunOptions o;
    o.periodS = 1;
    o.restS = 120;
    return o;
}

// The gauge's reading against the cell's own state of charge, block by block of a driven discharge:
// each error, and their sum, reads as the formula of SimGaugeError says.
TEST(SimBattery, GaugeErrorsReadAsInjected) {
    const auto capacity = [](double k) {
        return [k](double soc) { return 100.0 - (100.0 - soc) / (1.0 + k / 100.0) - soc; };
    };
    const struct {
        const char* name;
        SimGaugeError gauge;
        std::function<double(double soc)> error; // expected reading - true SOC, in points
    } cases[] = {
        {"none", {}, [](double) { return 0.0; }},
        {"capacity +10 %", {10, 0, {}, 0}, capacity(10)},
        {"capacity -10 %", {-10, 0, {}, 0}, capacity(-10)},
        {"offset -3", {0, -3, {}, 0}, [](double) { return -3.0; }},
        {"jumps",
         {0, 0, {{60, -4}, {30, 2.5}}, 0},
         [](double soc) { return (soc < 60 ? -4.0 : 0.0) + (soc < 30 ? 2.5 : 0.0); }},
        {"capacity and offset", {5, 1.5, {}, 0}, [&](double soc) { return capacity(5)(soc) + 1.5; }},
    };
    for (const auto& c : cases) {
        SimBatteryOptions o;
        o.secondsPerBlock = 10;
        o.initialSoc = 1.0;
        o.gauge = c.gauge;
        CSimBattery battery(3, o);
        while (battery.StateOfCharge() > 0.02) {
            const ReportPayload p = battery.NextBlock(-1500);
            const MeasurementBlock m = DecodeMeasurementBlock(p.data());
            const double soc = battery.StateOfCharge() * 100.0;
            const double expected = std::clamp(soc + c.error(soc), 0.0, 100.0);
            ASSERT_NEAR(m.Ite / 10.0, expected, 0.051) << c.name << " at " << soc;
            ASSERT_NEAR(m.Rsoc, expected, 0.501) << c.name << " at " << soc;
        }
    }
}

TEST(SimBattery, GaugeNoiseStaysWithinItsAmplitudeAndVaries) {
    SimBatteryOptions o;
    o.initialSoc = 0.5;
    o.gauge.noisePoints = 2;
    CSimBattery battery(9, o);
    double lowest = 0, highest = 0;
    for (int i = 0; i < 500; ++i) {
        const MeasurementBlock m = DecodeMeasurementBlock(battery.NextBlock(0).data());
        const double error = m.Ite / 10.0 - battery.StateOfCharge() * 100.0;
        ASSERT_LE(std::abs(error), 2.051);
        lowest = std::min(lowest, error);
        highest = std::max(highest, error);
    }
    EXPECT_LT(lowest, -1.5);
    EXPECT_GT(highest, 1.5);
}

// The cell's own account of the charge is what its blocks' currents over their battery time add up
// to, and the current it reports is that current to the 0.1 mA the figure can hold.
TEST(SimBattery, PassedChargeIsTheBlocksCurrentOverTheirTime) {
    SimBatteryOptions o;
    o.secondsPerBlock = 2;
    o.initialSoc = 0.5;
    CSimBattery battery(11, o);
    double discharged = 0, charged = 0;
    for (int i = 0; i < 2000; ++i) {
        const double load = i < 1000 ? -1500 : (i < 1200 ? 0 : 900);
        const MeasurementBlock m = DecodeMeasurementBlock(battery.NextBlock(load).data());
        ASSERT_NEAR(m.Acurrent / CSimBattery::kSenseMilliOhm, battery.LastCurrentMa(), 0.051);
        (m.Acurrent < 0 ? discharged : charged) += std::abs(battery.LastCurrentMa()) * 2 / 3600;
        if (load == 0) {
            ASSERT_EQ(m.Acurrent, 0);
        }
    }
    EXPECT_NEAR(battery.DischargedMah(), discharged, 1e-9);
    EXPECT_NEAR(battery.ChargedMah(), charged, 1e-9);
    EXPECT_NEAR(discharged, 1500.0 * 1000 * 2 / 3600, 5);
    EXPECT_NEAR(battery.StateOfCharge(), 0.5 + (charged - discharged) / CSimBattery::kCapacityMah, 1e-9);
}

// One cycle of the bench: rest at full, discharge to the cut-off, rest, charge to full, rest; the
// phases come in that order, a period of battery time per block.
TEST(SimulatedRun, OneCycleInOrder) {
    const SimRunOptions o = QuickRun();
    CSimRun run(o);
    std::vector<SimRunPhase> order;
    int64_t blocks = 0, restFullBlocks = 0;
    uint16_t lastDischargeVolt = 0, voltBeforeLast = 0;
    while (!run.Done()) {
        const MeasurementBlock m = DecodeMeasurementBlock(run.Next().data());
        ASSERT_EQ(run.ElapsedS(), blocks * o.periodS);
        ++blocks;
        if (order.empty() || order.back() != run.PhaseOfLast()) {
            order.push_back(run.PhaseOfLast());
        }
        switch (run.PhaseOfLast()) {
        case SimRunPhase::RestFull:
            restFullBlocks += order.size() == 1 ? 1 : 0;
            ASSERT_EQ(m.Rsoc, 100);
            ASSERT_EQ(m.Acurrent, 0);
            break;
        case SimRunPhase::Discharge:
            ASSERT_LT(m.Acurrent, -14000);
            voltBeforeLast = lastDischargeVolt;
            lastDischargeVolt = m.Volt;
            break;
        case SimRunPhase::Charge:
            ASSERT_GT(m.Acurrent, 11000);
            break;
        default:
            ASSERT_EQ(m.Acurrent, 0);
        }
        ASSERT_LT(blocks, 100000) << "the run does not end";
    }
    EXPECT_EQ(order, (std::vector<SimRunPhase>{SimRunPhase::RestFull, SimRunPhase::Discharge,
                                               SimRunPhase::RestAfterDischarge, SimRunPhase::Charge,
                                               SimRunPhase::RestFull}));
    EXPECT_EQ(restFullBlocks, 120);
    EXPECT_LE(lastDischargeVolt, o.cutoffMv);
    EXPECT_GT(voltBeforeLast, o.cutoffMv) << "the discharge ends at the first block at the cut-off";
    // 3000 mAh and a little below empty at 1.5 A, then back at 1.2 A: some 2 h and 2.5 h.
    const double dischargedMah = run.Battery().DischargedMah();
    EXPECT_GT(dischargedMah, 3000);
    EXPECT_LT(dischargedMah, 3300);
    EXPECT_NEAR(run.Battery().ChargedMah(), dischargedMah, 5);
    EXPECT_NEAR(static_cast<double>(blocks),
                3 * 120 + dischargedMah / 1500 * 3600 + dischargedMah / 1200 * 3600, 20);
}

TEST(SimulatedRun, PeriodRestAndCycles) {
    SimRunOptions o = QuickRun();
    o.periodS = 10;
    o.restS = 0;
    o.cycles = 2;
    o.dischargeMa = 3000;
    o.chargeMa = 3000;
    CSimRun run(o);
    int discharges = 0;
    SimRunPhase previous = SimRunPhase::Done;
    while (!run.Done()) {
        run.Next();
        discharges += run.PhaseOfLast() == SimRunPhase::Discharge && previous != SimRunPhase::Discharge;
        ASSERT_TRUE(run.PhaseOfLast() == SimRunPhase::Discharge || run.PhaseOfLast() == SimRunPhase::Charge);
        previous = run.PhaseOfLast();
    }
    EXPECT_EQ(discharges, 2);
    // Two cycles of some 2 x 1 h at 3 A, 10 s per block.
    EXPECT_NEAR(static_cast<double>(run.Blocks()), 4 * 3600 / 10.0, 150);
    EXPECT_EQ(run.ElapsedS(), (run.Blocks() - 1) * 10);
}

TEST(SimulatedRun, SameSeedSameRun) {
    SimRunOptions o = QuickRun();
    o.gauge.noisePoints = 1;
    CSimRun a(o), b(o);
    o.seed = 2;
    CSimRun c(o);
    bool differs = false;
    for (int i = 0; i < 3000; ++i) {
        const ReportPayload p = a.Next();
        ASSERT_EQ(p, b.Next());
        differs = differs || p != c.Next();
    }
    EXPECT_TRUE(differs);
}

} // namespace
