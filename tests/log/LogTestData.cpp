/*
 * Builds the log records the log tests share: a fixed example record, and random records drawn
 * from a caller's generator. It also has helpers that append a record with its row number and that
 * turn UTF-8 literals into a QStringList. Both record builders set the figure fields first, then
 * write the same raw values into the mirrored Item words, with signed figures sign-extended to 32
 * bits, so the two views of a record agree.
 */
#include "tests/log/LogTestData.h"

#include <cmath>

namespace {

// Keeps the low 16 bits of `v` as a signed word and widens it with its sign: -120 becomes
// 0xFFFFFF88, and 0xFFFF also becomes 0xFFFFFFFF.
uint32_t SignExtend16(int v) {
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v)));
}

} // namespace

LOGDATA ExampleRecord() {
    LOGDATA r{};
    r.Year = 2021;
    r.Month = 3;
    r.Day = 4;
    r.Hour = 5;
    r.Minute = 6;
    r.Second = 7;
    r.Rsoc = 85;
    r.Temp = 25.3;
    r.Volt = 3912;
    r.Ite = 853;
    r.Temp2 = 25.1;
    r.Acurrent = -120;
    r.MaxCellVolt = 3915;
    r.MinCellVolt = 3909;
    r.MinDcurrent = -15;
    // Items without a mirrored figure get distinct filler values 100..128; the mirrored ones are
    // overwritten just below.
    for (int k = 0; k < 29; ++k) {
        r.Item[k] = static_cast<uint32_t>(100 + k);
    }
    r.Item[kItemIte] = 853;
    r.Item[kItemTemp2] = 2983; // 25.1 C in 0.1 K
    r.Item[kItemAcurrent] = SignExtend16(-120);
    r.Item[kItemMaxCellVolt] = 3915;
    r.Item[kItemMinCellVolt] = 3909;
    r.Item[kItemMinDcurrent] = SignExtend16(-15);
    return r;
}

LOGDATA RandomRecord(std::mt19937& rng) {
    auto in = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    LOGDATA r{};
    r.Year = static_cast<uint16_t>(in(2000, 2099));
    r.Month = static_cast<uint16_t>(in(1, 12));
    r.Day = static_cast<uint16_t>(in(1, 28));
    r.Hour = static_cast<uint16_t>(in(0, 23));
    r.Minute = static_cast<uint16_t>(in(0, 59));
    r.Second = static_cast<uint16_t>(in(0, 59));
    r.Rsoc = static_cast<uint32_t>(in(0, 100));
    // Subtracting 2732 turns 0.1 K into 0.1 C, so 2000..3500 covers -73.2 to 76.8 C.
    const int tempRaw = in(2000, 3500); // 0.1 K
    r.Temp = static_cast<int16_t>(tempRaw - 2732) / 10.0;
    r.Volt = static_cast<uint16_t>(in(0, 65535));
    const int temp2Raw = in(0, 30000); // reads back without a sign change
    // temp2Raw - 2732 lies in -2732..27268, which fits a signed 16-bit word, so the casts keep the
    // value: 2983 gives 25.1.
    r.Temp2 = static_cast<int16_t>(static_cast<uint16_t>(temp2Raw - 2732)) / 10.0;
    r.Acurrent = static_cast<int16_t>(in(-32768, 32767));
    r.MinDcurrent = static_cast<int16_t>(in(-32768, 32767));
    for (uint32_t& item : r.Item) {
        item = static_cast<uint32_t>(in(0, 65535));
    }
    r.Ite = in(-32768, 32767);
    r.MaxCellVolt = in(0, 65535);
    r.MinCellVolt = in(0, 65535);
    r.Item[kItemIte] = static_cast<uint32_t>(r.Ite);
    r.Item[kItemTemp2] = static_cast<uint32_t>(temp2Raw);
    r.Item[kItemAcurrent] = SignExtend16(r.Acurrent);
    r.Item[kItemMaxCellVolt] = static_cast<uint32_t>(r.MaxCellVolt);
    r.Item[kItemMinCellVolt] = static_cast<uint32_t>(r.MinCellVolt);
    r.Item[kItemMinDcurrent] = SignExtend16(r.MinDcurrent);
    return r;
}

void AppendRecord(CLogRecords& records, LOGDATA record, int row) {
    // The record is taken by value, so only the stored copy gets the row number.
    record.ListRow = row;
    records.push_back(record);
}

QStringList Texts(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts) {
        out << QString::fromUtf8(t);
    }
    return out;
}
