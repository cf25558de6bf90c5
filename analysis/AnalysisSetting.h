#pragma once
// The settings of the analysis, section "Analysis" of the settings file: the sense resistor that turns
// the "Acurrent[uV]" figure into a current, and which sign of that figure means discharge. They live
// in a section of their own, so the sections and keys the rest of the tool writes stay exactly as
// they are; a file without the section gives the defaults.

#include <QString>

#include <cstdint>

class CIniFile;

class CAnalysisSetting {
public:
    double SenseResistor = 10.0;   // milliohms: current [mA] = Acurrent [uV] / SenseResistor [mOhm]
    int32_t DischargeNegative = 1; // 1: the figure is negative while the battery discharges
    int32_t TerminateVoltage = 3000; // mV: a discharge run of the accuracy report ends where the cell reaches it

    // Every key read from `ini`; a missing key gives its default. SenseResistor is read as a decimal
    // fraction (C runtime rules), so a damaged value reads as 0 and is refused where it is used.
    void Read(const CIniFile& ini);
    // Every key written into `ini` (other sections and keys untouched).
    void Write(CIniFile& ini) const;

    // The same through the file: Load keeps the defaults when the file is missing; Save keeps every
    // other line of the file and returns false when it could not be written.
    void Load(const QString& path);
    bool Save(const QString& path) const;

    bool operator==(const CAnalysisSetting&) const = default;
};

// The sense resistor's text as the settings file and the dialogs show it: the shortest decimal that
// reads back as the same number, "." as the separator ("10", "2.5").
QString SenseResistorText(double milliohms);

// True for a sense resistor the current can be computed with: a finite number above 0 and at most
// kMaxSenseResistorMohm.
inline constexpr double kMaxSenseResistorMohm = 1e6;
bool IsValidSenseResistor(double milliohms);

// The reason a sense resistor is refused, for messages: "The sense resistor must be above 0 mΩ and at
// most 1000000 mΩ (it is 0)."
QString InvalidSenseResistorText(double milliohms);
