#pragma once
// How 16-bit words sit in the IC's flash, in flash-write files, in the initial data file and in every
// block written to flash: little-endian, each stored as (value - 0x55AA) modulo 0x10000. So an erased
// pair 0xFF 0xFF reads as 0x55A9, and the stored bytes 0x56 0xAA read as 0x0000.

#include <cstddef>
#include <cstdint>

inline constexpr uint16_t kFlashWordBias = 0x55AA;
inline constexpr size_t kFlashBlockSize = 128; // bytes per flash block

constexpr uint16_t EncodeFlashWord(uint16_t value) {
    return static_cast<uint16_t>(value - kFlashWordBias);
}
constexpr uint16_t DecodeFlashWord(uint16_t stored) {
    return static_cast<uint16_t>(stored + kFlashWordBias);
}

// The value of word `index` of `bytes` (which must hold at least 2 * index + 2 bytes).
inline uint16_t ReadFlashWord(const uint8_t* bytes, size_t index) {
    const uint8_t* p = bytes + 2 * index;
    return DecodeFlashWord(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

// Stores `value` as word `index` of `bytes`.
inline void WriteFlashWord(uint8_t* bytes, size_t index, uint16_t value) {
    const uint16_t stored = EncodeFlashWord(value);
    bytes[2 * index] = static_cast<uint8_t>(stored & 0xFF);
    bytes[2 * index + 1] = static_cast<uint8_t>(stored >> 8);
}
