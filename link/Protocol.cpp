/*
 * Fills command reports from a zeroed HidReport, which keeps the report ID in byte 0 at zero and
 * puts the code in P0. It also spreads a 192-byte CommandBlock over three reports and turns
 * measurement payloads into typed values.
 */
#include "link/Protocol.h"

namespace {

HidReport WithCode(uint8_t code) {
    HidReport r{};
    P(r, 0) = code;
    return r;
}

} // namespace

HidReport MakeStopCommand() {
    HidReport r = WithCode(CMD_STOP);
    P(r, 1) = kStopStartKey;
    return r;
}

HidReport MakeStartCommand() {
    HidReport r = WithCode(CMD_START);
    P(r, 1) = kStopStartKey;
    return r;
}

// The period goes into P17-P18 and the clock into P19-P20, little-endian, so a 1 s period gives
// P17 = 0x01 and P18 = 0x00. Only the low byte of commType is sent.
HidReport MakeSetCommCommand(uint16_t periodSec, uint16_t i2cClockKhz, uint16_t commType, bool extended) {
    HidReport r = WithCode(CMD_SET_COMM);
    PutWord(&P(r, 17), periodSec);
    PutWord(&P(r, 19), i2cClockKhz);
    P(r, 33) = 0;
    P(r, 34) = static_cast<uint8_t>(commType & 0xFF);
    P(r, 35) = extended ? 1 : 0;
    return r;
}

HidReport MakeReadWordCommand(uint8_t reg) {
    HidReport r = WithCode(CMD_READ_WORD);
    P(r, 1) = reg;
    return r;
}

HidReport MakeWriteWordCommand(uint8_t reg, uint16_t value) {
    HidReport r = WithCode(CMD_WRITE_WORD);
    P(r, 1) = reg;
    PutWord(&P(r, 2), value);
    return r;
}

CommandBlock MakeTransferPreamble() {
    CommandBlock b{};
    b[0] = 0x00;
    b[1] = 0x07;
    b[2] = 0x15;
    b[3] = 0x00;
    return b;
}

// Byte 0 of each report stays 0 as its report ID. Block byte part*64+i lands in Pi of report
// `part`, so block byte 70 becomes P6 of the second report.
std::array<HidReport, 3> SplitCommandBlock(const CommandBlock& block) {
    std::array<HidReport, 3> reports{};
    for (size_t part = 0; part < 3; ++part) {
        for (size_t i = 0; i < kPayloadSize; ++i) {
            reports[part][i + 1] = block[part * kPayloadSize + i];
        }
    }
    return reports;
}

double DecodeTemperature(uint16_t raw) {
    // The subtraction wraps in 16 bits and is read back as signed. Raw 2982 gives 250 (25.0 °C),
    // and raw 2700 gives -32 (-3.2 °C).
    const auto t = static_cast<int16_t>(static_cast<uint16_t>(raw - 2732));
    return t / 10.0;
}

// `p` must point at all 64 payload bytes, because Item 28 reads P62-P63.
MeasurementBlock DecodeMeasurementBlock(const uint8_t* p) {
    MeasurementBlock m{};
    m.Rsoc = p[1];
    m.Temp = DecodeTemperature(Word(p + 2));
    m.Volt = Word(p + 4);
    m.Ite = static_cast<int16_t>(Word(p + 6));
    m.Temp2 = DecodeTemperature(Word(p + 14));
    m.Acurrent = static_cast<int16_t>(Word(p + 40));
    m.MaxCellVolt = Word(p + 46);
    m.MinCellVolt = Word(p + 48);
    m.MinDcurrent = static_cast<int16_t>(Word(p + 50));
    // The items overlap the named fields: Item 0 is Ite, Item 17 is Acurrent and Item 22 is
    // MinDcurrent. Signed words are sign-extended, so 0xFFFF becomes 0xFFFFFFFF.
    for (int k = 0; k < 29; ++k) {
        const uint16_t w = Word(p + 6 + 2 * k);
        m.Item[k] = IsSignedItem(k) ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(w)))
                                    : static_cast<uint32_t>(w);
    }
    return m;
}
