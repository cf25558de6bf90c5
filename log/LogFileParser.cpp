#include "log/LogFileParser.h"

#include "common/CrtConvert.h"

#include <limits>

namespace {

constexpr int kMaxFields = 33;

// Characters [pos, pos + n) of `text`; the part beyond its end counts as absent.
std::string_view Part(std::string_view text, size_t pos, size_t n) {
    return pos < text.size() ? text.substr(pos, n) : std::string_view();
}

uint16_t DatePart(std::string_view field, size_t pos, size_t n) {
    return static_cast<uint16_t>(StrToLong32(Part(field, pos, n)));
}

bool IsStandby(std::string_view field) {
    constexpr std::string_view kStandby = "standby";
    field = TrimCSpace(field);
    if (field.size() != kStandby.size()) {
        return false;
    }
    for (size_t i = 0; i < field.size(); ++i) {
        const char c =
            field[i] >= 'A' && field[i] <= 'Z' ? static_cast<char>(field[i] - 'A' + 'a') : field[i];
        if (c != kStandby[i]) {
            return false;
        }
    }
    return true;
}

// Truncation toward zero as the x86 conversion instruction does it: NaN and values outside the int32
// range give INT32_MIN (where a plain cast would be undefined), which is 0 in the low 16 bits.
int32_t TruncToInt32Indefinite(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) { // false for NaN as well
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// A temperature in degrees C as a raw word in 0.1 K: trunc(value x 10 + 2732) as a signed 16-bit value.
int32_t TempToRaw(double celsius) {
    return static_cast<int16_t>(TruncToInt32Indefinite(celsius * 10.0 + 2732.0));
}

// A raw 0.1 K word as degrees C: (raw - 2732) in 16 bits, signed, / 10.
double RawToTemp(int32_t raw) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(raw) - 2732u)) / 10.0;
}

uint32_t Word(int32_t v) {
    return static_cast<uint32_t>(v);
}

void NormalField(int j, std::string_view f, bool extendedProgram, LOGDATA& r) {
    switch (j) {
    case 4:
        r.Ite = StrToLong32(f);
        if (extendedProgram) {
            r.Item[kItemIte] = Word(r.Ite);
        }
        break;
    case 5:
        r.Temp2 = StrToDouble(f);
        if (extendedProgram) {
            r.Item[kItemTemp2] = Word(TempToRaw(r.Temp2));
        }
        break;
    case 6:
        r.Acurrent = static_cast<int16_t>(StrToLong32(f));
        if (extendedProgram) {
            r.Item[kItemAcurrent] = Word(r.Acurrent);
        }
        break;
    case 7:
        r.MaxCellVolt = StrToLong32(f);
        if (extendedProgram) {
            r.Item[kItemMaxCellVolt] = Word(r.MaxCellVolt);
        }
        break;
    case 8:
        r.MinCellVolt = StrToLong32(f);
        if (extendedProgram) {
            r.Item[kItemMinCellVolt] = Word(r.MinCellVolt);
        }
        break;
    case 9:
        r.MinDcurrent = static_cast<int16_t>(StrToLong32(f));
        if (extendedProgram) {
            r.Item[kItemMinDcurrent] = Word(r.MinDcurrent);
        }
        break;
    default:
        break; // fields 10 and up of a normal-mode line
    }
}

void ExtendedField(int j, std::string_view f, bool extendedProgram, LOGDATA& r) {
    const int item = j - 4;
    const int32_t v = ParseLogValue(f);
    if (extendedProgram) {
        r.Item[item] = Word(v);
    }
    switch (item) {
    case kItemIte:
        r.Ite = v;
        break;
    case kItemTemp2:
        r.Temp2 = RawToTemp(v);
        break;
    case kItemAcurrent:
        r.Acurrent = static_cast<int16_t>(v);
        break;
    case kItemMaxCellVolt:
        r.MaxCellVolt = v;
        break;
    case kItemMinCellVolt:
        r.MinCellVolt = v;
        break;
    case kItemMinDcurrent:
        r.MinDcurrent = static_cast<int16_t>(v);
        break;
    default:
        break;
    }
}

} // namespace

LogLineKind ClassifyLogLine(std::string_view line) {
    if (line.empty()) {
        return LogLineKind::Empty;
    }
    if (line.front() == '<') {
        return line.find("Extended Mode LogData") != std::string_view::npos ||
                       line.find("DebugMode LogData") != std::string_view::npos
                   ? LogLineKind::Marker
                   : LogLineKind::Header;
    }
    return line.front() >= '0' && line.front() <= '9' ? LogLineKind::Data : LogLineKind::Other;
}

int32_t ParseLogValue(std::string_view field) {
    const std::string_view t = TrimCSpace(field);
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        return static_cast<int32_t>(StrToULong32Hex(t));
    }
    if (t.find('.') != std::string_view::npos) {
        return TempToRaw(StrToDouble(t));
    }
    return StrToLong32(t);
}

void ParseLogDataLine(std::string_view line, bool extendedFile, bool extendedProgram, LOGDATA& r) {
    size_t pos = 0;
    for (int j = 0; j < kMaxFields; ++j) {
        while (pos < line.size() && line[pos] == ',') {
            ++pos;
        }
        if (pos >= line.size()) {
            return;
        }
        size_t end = line.find(',', pos);
        if (end == std::string_view::npos) {
            end = line.size();
        }
        const std::string_view f = line.substr(pos, end - pos);
        pos = end;
        switch (j) {
        case 0:
            r.Year = DatePart(f, 0, 4);
            r.Month = DatePart(f, 5, 2);
            r.Day = DatePart(f, 8, 2);
            r.Hour = DatePart(f, 11, 2);
            r.Minute = DatePart(f, 14, 2);
            r.Second = DatePart(f, 17, 2);
            break;
        case 1:
            // Read unsigned, so that every "%u" the writer puts here (4294967295 included) reads back.
            r.Rsoc = IsStandby(f) ? 4294967295u : StrToULong32(f);
            break;
        case 2:
            r.Temp = StrToDouble(f);
            break;
        case 3:
            r.Volt = static_cast<uint16_t>(StrToLong32(f));
            break;
        default:
            if (extendedFile) {
                ExtendedField(j, f, extendedProgram, r);
            } else {
                NormalField(j, f, extendedProgram, r);
            }
            break;
        }
    }
}
