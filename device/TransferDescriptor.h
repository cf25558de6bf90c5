#pragma once
// The state of one flash transfer. A transfer is six phases, each one or more CommandBlocks that the
// sub board acknowledges with an answer of the same code:
//   1 prepare (0x08), 2 write every block (0x09), 3 announce the range (0x0A),
//   4 send every block again for verification (0x0B), 5 ask for the verify result (0x0C), 6 end (0x0D).
// Advance is the only thing that moves a descriptor; it does not know where the data comes from.

#include <cstdint>

struct TransferDescriptor {
    uint8_t Phase = 0;      // 0 idle, 1..6 as above
    uint32_t StepIndex = 0; // index of the current message within the phase
    uint32_t StepCount = 0; // messages in the phase: 1, or BlockCount in phases 2 and 4
    uint8_t Command = 0;    // code of the current message, 0 when idle
    uint32_t Address = 0;   // flash address of the current message (low 16 bits go on the wire)
    uint32_t Offset = 0;    // byte offset of the current block in the data source
    uint32_t BaseAddress = 0;
    uint32_t BlockCount = 0;

    void Advance();
    // Zeroes the moving fields, sets the range and advances once: phase 1, command 0x08.
    void Start(uint32_t baseAddress, uint32_t blockCount);
};

// Flash addresses of the three writers.
inline constexpr uint32_t kFlashImageBase = 0x8100;
inline constexpr uint32_t kInitialDataBase = 0xA000;
inline constexpr uint32_t kUserIdBase = 0x8180;
