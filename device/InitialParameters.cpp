/*
 * Holds the fixed table of the 14 initial parameters and the helpers that the dialog and the
 * writer use on it. It finds an entry by register, turns a field's text into a value and its
 * normal text, checks a value against the entry's range, and packs the table into the 128-byte
 * block that is saved to file or written to flash. The table's order is the order of the block's
 * words and of the register reads.
 */
#include "device/InitialParameters.h"

#include "common/CrtConvert.h"
#include "common/SafeFileWrite.h"
#include "common/TextFormat.h"

namespace {

// clang-format off
const std::array<InitialField, kInitialParameterCount> kFields = {{
    {1129, "APA (HEX)", "( 0x0000 ~ 0xffff )", 0x0B, true, false, 0x0000, 0xFFFF,
     "Input Range Error :\n0x0000 <= APA <= 0xffff"},
    {1130, "APT", "( 0 ~ 65535 )", 0x0C, false, false, 0, 65535,
     "Input Range Error :\n0 <= APT <= 65535"},
    {1131, "TSENSE Themistor B", "( 0 ~ 65535 )", 0x06, false, false, 0, 65535,
     "Input Range Error :\n0 <= Tsense1 Termistor B <= 65535"},
    {1132, "Status Bit (HEX)", "( 0x0000 ~ 0x0003 )", 0x16, true, false, 0x0000, 0x0003,
     "Input Range Error :\n0x0000 <= Status Bit <= 0x0003\n(Bit0:TSense1 Bit1:TSense2)"},
    {1133, "Termination Current Rate", "( 2 ~ 30 )", 0x1C, false, false, 2, 30,
     "Input Range Error :\n2 <= Termination Current Rate <= 30\n(0.02C - 0.30C)"},
    {1134, "Empty Cell Voltage", "( 0 or 2500 ~ 5000 )", 0x1D, false, true, 2500, 5000,
     "Input Range Error :\nEmpty Cell Voltage = 0 or\n2500 <= Empty Cell Voltage <= 5000\n(0 : Disable or 2.5V - 5.0V)"},
    {1135, "ITE Offset", "( 0 ~ 1000 )", 0x1E, false, false, 0, 1000,
     "Input Range Error :\n0 <= ITE Offest <= 1000\n(0.0% - 100.0%)"},
    {1136, "Alarm Low RSOC", "( 0 ~ 100 )", 0x13, false, false, 0, 100,
     "Input Range Error :\n0 <= Alarm Low RSOC <= 100\n(Disable:0 or 1% - 100%)"},
    {1137, "Alarm Low Cell Voltage", "( 0 or 2500 ~ 5000 )", 0x14, false, true, 2500, 5000,
     "Input Range Error :\nAlarm Low Cell Voltage = 0 or\n2500 <= Alarm Low Cell Voltage <= 5000\n(Disable:0 or 2.5V - 5.0V)"},
    {1138, "Alarm High Cell Voltage", "( 0 or 2500 ~ 5000 )", 0x1F, false, true, 2500, 5000,
     "Input Range Error :\nAlarm High Cell Voltage = 0 or\n2500 <= Alarm High Cell Voltage <= 5000\n(Disable:0 or 2.5V - 5.0V)"},
    {1139, "Alarm Low Temperature", "( 0 or 2432 ~ 3532 )", 0x20, false, true, 2432, 3532,
     "Input Range Error :\nAlarm Low Temperature = 0 or\n2432 <= Alarm Low Temperature <= 3532\n(Disable:0 or -30\u2103 - 80\u2103)"},
    {1140, "Alarm High Temperature", "( 0 or 2432 ~ 3532 )", 0x21, false, true, 2432, 3532,
     "Input Range Error :\nAlarm High Temperature = 0 or\n2432 <= Alarm High Temperature <= 3532\n(Disable:0 or -30\u2103 - 80\u2103)"},
    {1141, "IC Power Mode (HEX)", "( 0x0001 or 0x0002 )", 0x15, true, false, 0x0001, 0x0002,
     "Input Range Error :\n1 <= IC Power Mode <= 2\n(Operation Mode:1  Sleep Mode:2)"},
    {1142, "Change Of The Parameter", "( 0 ~ 4 )", 0x12, false, false, 0, 4,
     "Input Range Error :\n0 <= Change Of The Parameter <= 4"},
}};
// clang-format on

} // namespace

const std::array<InitialField, kInitialParameterCount>& InitialFields() {
    return kFields;
}

// A linear search over the 14 entries, in which each register appears once. The parameter is 16
// bits but the table's registers are 8 bits, so a register above 0xFF never matches, and an
// unmatched register gives nothing, which leaves the table unchanged.
std::optional<int> InitialEntryForRegister(uint16_t reg) {
    for (int i = 0; i < kInitialParameterCount; ++i) {
        if (kFields[static_cast<size_t>(i)].reg == reg) {
            return i;
        }
    }
    return std::nullopt;
}

FieldValue ReadFieldText(const QString& text, bool hex) {
    const QByteArray raw = text.toLatin1();
    std::string_view trimmed = TrimCSpace(std::string_view(raw.constData(), static_cast<size_t>(raw.size())));
    FieldValue field{};
    if (hex) {
        std::string prefixed;
        // Only a leading "0x" or "0X" on the trimmed text counts as a prefix: " 0x1F " is
        // converted as "0x1F", and "1F" also becomes "0x1F".
        if (!(trimmed.size() >= 2 && trimmed[0] == '0' && (trimmed[1] == 'x' || trimmed[1] == 'X'))) {
            prefixed = "0x";
        }
        prefixed.append(trimmed);
        field.value = StrToULong32Hex(prefixed);
        // The normal text is zero-padded to at least four hex digits but never cut: 0x3 is written
        // back as "0x0003", and 0x12345 as "0x12345".
        field.normal = QFormat("0x%04x", field.value);
    } else {
        const int32_t value = StrToLong32(trimmed);
        // The signed result is kept as its bit pattern, so -5 becomes 0xFFFFFFFB. That is above
        // every max in the table (at most 65535), so InitialValueAccepted refuses it.
        field.value = static_cast<uint32_t>(value);
        field.normal = QFormat("%d", value);
    }
    return field;
}

bool InitialValueAccepted(int entry, uint32_t value) {
    const InitialField& f = kFields.at(static_cast<size_t>(entry));
    // For example, Empty Cell Voltage accepts 0 and 2500..5000, so 1000 is refused while 0 passes.
    // For APT the zero rule does not matter, because its min is already 0. kFields.at throws
    // std::out_of_range for an entry outside 0..13.
    return (f.zeroAllowed && value == 0) || (value >= f.min && value <= f.max);
}

InitialDataBlock BuildInitialDataBlock(const InitialParameterTable& table) {
    InitialDataBlock block{};
    for (size_t word = 0; word < kFlashBlockSize / 2; ++word) {
        // Words 0..13 take the low 16 bits of the table entries, and words 14..63 are 0. Every
        // word, zeros included, goes through the flash word encoding, so a 0 word is stored as the
        // bytes 0x56 0xAA and not as 0x00 0x00.
        const uint16_t value = word < table.size() ? static_cast<uint16_t>(table[word] & 0xFFFF) : 0;
        WriteFlashWord(block.data(), word, value);
    }
    return block;
}

bool SaveInitialDataFile(const QString& path, const InitialDataBlock& block, QString* error) {
    // The file holds exactly the 128 encoded bytes of the block, with nothing before or after
    // them.
    return WriteWholeFile(
        path, QByteArray(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size())),
        error);
}
