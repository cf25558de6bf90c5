#pragma once
// The 14 initial parameters of the IC: their dialog fields, registers, accepted ranges and messages,
// how a field's text is read, and the 128-byte initial data block (flash 0xA000-0xA07F, also the
// ".bin" file): words 0-13 the parameters, words 14-63 zero, all in the flash word encoding.

#include "device/DeviceRequests.h"
#include "device/FlashWord.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

struct InitialField {
    int fieldId;       // dialog edit 1129..1142
    const char* label; // "APA (HEX)", ...
    const char* hint;  // "( 0x0000 ~ 0xffff )", ...
    uint8_t reg;       // register read into the entry
    bool hex;          // hex field ("0x%04x") or decimal ("%d")
    bool zeroAllowed;  // 0 is accepted besides [min, max]
    uint32_t min;      // unsigned bounds: negative decimal input is never accepted
    uint32_t max;
    const char* message; // shown when the value is rejected
};

const std::array<InitialField, kInitialParameterCount>& InitialFields();

// The entry of a register, or nothing when no parameter is read from it.
std::optional<int> InitialEntryForRegister(uint16_t reg);

// A field's text as the dialog reads it: white space trimmed; a hex field gets "0x" put in front
// unless it has one and is converted base 16, a decimal field base 10 with a sign; both by the 32-bit C
// runtime's rules. `normal` is the text written back into the field ("0x%04x" or "%d").
struct FieldValue {
    uint32_t value; // decimal values as their 32-bit pattern (-5 is 0xFFFFFFFB)
    QString normal;
};
FieldValue ReadFieldText(const QString& text, bool hex);

bool InitialValueAccepted(int entry, uint32_t value);

using InitialDataBlock = std::array<uint8_t, kFlashBlockSize>;
InitialDataBlock BuildInitialDataBlock(const InitialParameterTable& table);

// Writes the block to `path` through a temporary file renamed over the target, so a failed write
// leaves an older file untouched. On failure returns false with the reason in *error.
bool SaveInitialDataFile(const QString& path, const InitialDataBlock& block, QString* error);
