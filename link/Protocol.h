#pragma once
// The sub board's report protocol: 65-byte HID reports (byte 0 the report ID, bytes 1..64 the
// payload P0..P63 with the code in P0), 16-bit values little-endian. Pure functions only: builders
// for every command, the splitting of a 192-byte CommandBlock into three reports, and the decoders
// of the answers. Writing lives in CommandSender.h, reception in ReportReceiver.h.

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr size_t kReportSize = 65;  // report ID + 64 payload bytes
inline constexpr size_t kPayloadSize = 64; // P0..P63
inline constexpr size_t kCommandBlockSize = 192;

using HidReport = std::array<uint8_t, kReportSize>;
using ReportPayload = std::array<uint8_t, kPayloadSize>; // a queued input report: P0..P63
using CommandBlock = std::array<uint8_t, kCommandBlockSize>;

// Commands, PC to sub board (P0).
inline constexpr uint8_t CMD_STOP = 0x00;
inline constexpr uint8_t CMD_SET_COMM = 0x01;
inline constexpr uint8_t CMD_START = 0x03;
inline constexpr uint8_t CMD_READ_WORD = 0x06;
inline constexpr uint8_t CMD_WRITE_WORD = 0x07;
inline constexpr uint8_t kStopStartKey = 0x5A; // P1 of CMD_STOP and CMD_START

// Answers, sub board to PC (P0).
inline constexpr uint8_t ANS_COMM_ACK = 0x01;
inline constexpr uint8_t ANS_MEASURE = 0x03;
inline constexpr uint8_t ANS_COMM_ERROR = 0x05;
inline constexpr uint8_t ANS_WORD = 0x06;
inline constexpr uint8_t ANS_WRITE_DONE = 0x07; // after CMD_WRITE_WORD; dropped by the PC
inline constexpr uint8_t ANS_I2C_ERROR = 0x0E;

// Transfer steps: command and answer share the code.
inline constexpr uint8_t XFER_PREPARE = 0x08;
inline constexpr uint8_t XFER_WRITE = 0x09;
inline constexpr uint8_t XFER_RANGE = 0x0A;
inline constexpr uint8_t XFER_VERIFY_DATA = 0x0B;
inline constexpr uint8_t XFER_VERIFY_CHECK = 0x0C;
inline constexpr uint8_t XFER_END = 0x0D;

inline constexpr uint8_t kRegisterModel = 0x1B; // register holding the IC model

// Payload byte access: report byte n + 1 is Pn.
inline uint8_t& P(HidReport& r, size_t n) { return r[n + 1]; }
inline uint8_t P(const HidReport& r, size_t n) { return r[n + 1]; }
inline uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline void PutWord(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Command builders (zeroed report, byte 0 = 0, the fields of the command table).
HidReport MakeStopCommand();
HidReport MakeStartCommand();
HidReport MakeSetCommCommand(uint16_t periodSec, uint16_t i2cClockKhz, uint16_t commType, bool extended);
HidReport MakeReadWordCommand(uint8_t reg);
HidReport MakeWriteWordCommand(uint8_t reg, uint16_t value);

// The transfer preamble: bytes 0-3 are 0x00, 0x07, 0x15, 0x00, all others 0.
CommandBlock MakeTransferPreamble();
// A CommandBlock goes out as three reports carrying its bytes 0-63, 64-127 and 128-191.
std::array<HidReport, 3> SplitCommandBlock(const CommandBlock& block);

// Temperature words travel as 0.1 K: degrees C = (raw - 2732) read as signed 16 bits, / 10.
double DecodeTemperature(uint16_t raw);

// The measurement block of ANS_MEASURE, decoded from the payload P0..P63.
struct MeasurementBlock {
    uint8_t Rsoc;        // P1
    double Temp;         // P2-P3, degrees C
    uint16_t Volt;       // P4-P5, mV
    int16_t Ite;         // P6-P7
    double Temp2;        // P14-P15, degrees C
    int16_t Acurrent;    // P40-P41
    uint16_t MaxCellVolt; // P46-P47
    uint16_t MinCellVolt; // P48-P49
    int16_t MinDcurrent; // P50-P51
    // Item k (0..28) is the word at P(6+2k); sign-extended for k = 5, 6, 17, 22, zero-extended otherwise.
    std::array<uint32_t, 29> Item;
};
MeasurementBlock DecodeMeasurementBlock(const uint8_t* payload /* P0..P63 */);

// True for the items whose word is signed (Item6, Item7, Item18, Item23 of the dialogs).
constexpr bool IsSignedItem(int k) { return k == 5 || k == 6 || k == 17 || k == 22; }
