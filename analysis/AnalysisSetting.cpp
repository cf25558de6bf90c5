/*
 * Reads and writes the analysis settings in the settings file's "Analysis" section, and formats
 * and checks the sense resistor value the dialogs show.
 */
#include "analysis/AnalysisSetting.h"

#include "common/CrtConvert.h"
#include "settings/IniFile.h"

#include <charconv>
#include <cmath>

namespace {

const QString kSection = QStringLiteral("Analysis");
const QString kSenseResistor = QStringLiteral("SenseResistor");
const QString kDischargeNegative = QStringLiteral("DischargeNegative");
const QString kTerminateVoltage = QStringLiteral("TerminateVoltage");

} // namespace

void CAnalysisSetting::Read(const CIniFile& ini) {
    const CAnalysisSetting defaults;
    if (const std::optional<QString> text = ini.Value(kSection, kSenseResistor)) {
        // Read as text rather than through Int, so a fraction such as 2.5 keeps its decimals.
        SenseResistor = StrToDouble(text->toStdString());
    } else {
        SenseResistor = defaults.SenseResistor;
    }
    DischargeNegative = ini.Int(kSection, kDischargeNegative, defaults.DischargeNegative);
    TerminateVoltage = ini.Int(kSection, kTerminateVoltage, defaults.TerminateVoltage);
}

void CAnalysisSetting::Write(CIniFile& ini) const {
    ini.SetValue(kSection, kSenseResistor, SenseResistorText(SenseResistor));
    ini.SetValue(kSection, kDischargeNegative, QString::number(DischargeNegative));
    ini.SetValue(kSection, kTerminateVoltage, QString::number(TerminateVoltage));
}

void CAnalysisSetting::Load(const QString& path) {
    CIniFile ini;
    ini.Load(path);
    Read(ini);
}

bool CAnalysisSetting::Save(const QString& path) const {
    CIniFile ini;
    // The existing file is loaded first, so Save keeps its other sections and keys.
    ini.Load(path);
    Write(ini);
    return ini.Save(path);
}

QString SenseResistorText(double milliohms) {
    // Fixed notation (never "1e+06"); room for the longest fixed text of a double.
    char buf[400];
    // Fixed notation without a precision gives the shortest text that reads back, so 2.5 gives
    // "2.5" and 1e6 gives "1000000". A conversion failure reads "0".
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, milliohms, std::chars_format::fixed);
    if (ec != std::errc()) {
        return QStringLiteral("0");
    }
    return QString::fromLatin1(buf, static_cast<qsizetype>(end - buf));
}

bool IsValidSenseResistor(double milliohms) {
    // NaN and infinities fail isfinite before the comparisons. Zero and negative values are
    // refused.
    return std::isfinite(milliohms) && milliohms > 0 && milliohms <= kMaxSenseResistorMohm;
}

QString InvalidSenseResistorText(double milliohms) {
    return QStringLiteral("The sense resistor must be above 0 m\u03A9 and at most %1 m\u03A9 (it is %2).")
        .arg(SenseResistorText(kMaxSenseResistorMohm), SenseResistorText(milliohms));
}
