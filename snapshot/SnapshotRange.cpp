/*
 * Reads the register range from the [Snapshot] section of an INI file and checks it. A value that
 * cannot be used does not fail the read: the whole 0x00-0xFF range is kept and the reason is left
 * in problem.
 */
#include "snapshot/SnapshotRange.h"

#include "common/StrictNumbers.h"
#include "settings/IniFile.h"

namespace {

const QString kSection = QStringLiteral("Snapshot");

} // namespace

SnapshotRangeSetting ReadSnapshotRange(const CIniFile& ini) {
    SnapshotRangeSetting setting;
    const std::optional<QString> first = ini.Value(kSection, QStringLiteral("FirstRegister"));
    const std::optional<QString> last = ini.Value(kSection, QStringLiteral("LastRegister"));
    // A missing key takes its default. A present one must parse as hexadecimal within 0xFF.
    const auto firstValue = first ? ParseHexValue(*first, 0xFF) : std::optional<uint32_t>(0x00);
    const auto lastValue = last ? ParseHexValue(*last, 0xFF) : std::optional<uint32_t>(0xFF);
    // Example: FirstRegister=40 and LastRegister=20 give 0x40 > 0x20, so the range stays 0x00-0xFF
    // with a problem text.
    if (!firstValue || !lastValue || *firstValue > *lastValue) {
        setting.problem = QStringLiteral("The register range in [Snapshot] of the settings file (FirstRegister=%1, "
                                         "LastRegister=%2) is not two hexadecimal addresses 00 to FF, the first "
                                         "not above the last; registers 0x00 to 0xFF are read.")
                              .arg(first.value_or(QStringLiteral("00")), last.value_or(QStringLiteral("FF")));
        return setting;
    }
    setting.range.first = static_cast<uint8_t>(*firstValue);
    setting.range.last = static_cast<uint8_t>(*lastValue);
    return setting;
}

SnapshotRangeSetting LoadSnapshotRange(const QString& path) {
    CIniFile ini;
    // Load's result is not checked here: whatever it leaves in ini goes through the same checks.
    ini.Load(path);
    return ReadSnapshotRange(ini);
}
