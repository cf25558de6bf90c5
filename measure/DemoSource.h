#pragma once
// The demo data source: in the demo modes a timer stands in for the sub board and each tick produces
// one sample, either the next data line of "Demo.txt" in the current folder (replayed in a loop) or,
// when that file cannot be opened, a synthetic discharge curve.

#include "log/LogData.h"

#include <QString>

#include <cstdint>

struct DemoSample {
    int32_t Rsoc;
    double Temp;
    uint16_t Volt;
    int32_t Ite;
    double Temp2;
    uint16_t Acurrent;
    int32_t MaxCellVolt;
    int32_t MinCellVolt;
    uint16_t MinDcurrent;
};

// The pseudo-random generator of the synthetic curve: the portable rand() given as the example in
// the C standard (values 0..32767), never seeded, so every run produces the same sequence.
class CDemoRandom {
public:
    int Next() {
        m_next = m_next * 1103515245u + 12345u;
        return static_cast<int>((m_next / 65536u) % 32768u);
    }

private:
    uint32_t m_next = 1;
};

class CDemoSource {
public:
    explicit CDemoSource(QString demoFile = QStringLiteral("Demo.txt")) : m_strDemoFile(std::move(demoFile)) {}

    // "Start measure" in a demo mode: the steps follow the period; file position and curve go on.
    void SetSteps(unsigned periodSec) {
        m_dDemoRsocStep = periodSec / 30.0;
        m_dDemoVoltStep = periodSec / 3.0;
    }

    DemoSample ReadDemoSample();

    // A zero-filled record carrying the sample's nine values (items stay 0); ListRow and the time
    // stamp are the caller's.
    static LOGDATA RecordFromSample(const DemoSample& sample);

    uint64_t m_llDemoFilePos = 0;
    double m_dDemoRsoc = 90.9;
    double m_dDemoVolt = 4250.5;
    double m_dDemoTemp = 0.0;
    double m_dDemoRsocStep = 1.0 / 30.0;
    double m_dDemoVoltStep = 2.0 / 3.0;

private:
    bool ReadFromFile(DemoSample& sample);
    void Synthesize(DemoSample& sample);

    QString m_strDemoFile;
    CDemoRandom m_random;
};
