#pragma once
// The battery current of a record. The gauge reports the voltage over the sense resistor in
// microvolts ("Acurrent[uV]"; in the extended mode log item 18, its mirror), so
//     current [mA] = Acurrent [uV] / sense resistor [mOhm].
// The sign is the figure's own: which sign means discharge is a setting (CAnalysisSetting).

#include "log/LogData.h"

#include <cstdint>

// The "Acurrent[uV]" figure: the normal-mode field, or in the extended mode the log item that mirrors
// it, read as the signed 16-bit word the IC reports.
inline int16_t AcurrentUv(const LOGDATA& r, bool extended) {
    return extended ? static_cast<int16_t>(r.Item[kItemAcurrent]) : r.Acurrent;
}

// Current in mA; `senseResistorMohm` must be valid (IsValidSenseResistor).
inline double CurrentMa(const LOGDATA& r, bool extended, double senseResistorMohm) {
    return AcurrentUv(r, extended) / senseResistorMohm;
}

// True when a current of this sign is a discharge under the DischargeNegative setting; a current of
// 0 is neither.
inline bool IsDischarge(double currentMa, bool dischargeNegative) {
    return dischargeNegative ? currentMa < 0 : currentMa > 0;
}
inline bool IsCharge(double currentMa, bool dischargeNegative) {
    return dischargeNegative ? currentMa > 0 : currentMa < 0;
}
