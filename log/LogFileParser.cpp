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
    return static_cast<uint16_t>(StrToLong32Fast(Part(field, pos, n)));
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

// Field j (4 to 9) of a normal-mode line: the figure, and its mirrored item in extended mode.
void ApplyNormalInt(int j, int32_t v, bool extendedProgram, LOGDATA& r) {
    int item = -1;
    switch (j) {
    case 4:
        r.Ite = v;
        item = kItemIte;
        break;
    case 6:
        r.Acurrent = static_cast<int16_t>(v);
        v = r.Acurrent;
        item = kItemAcurrent;
        break;
    case 7:
        r.MaxCellVolt = v;
        item = kItemMaxCellVolt;
        break;
    case 8:
        r.MinCellVolt = v;
        item = kItemMinCellVolt;
        break;
    case 9:
        r.MinDcurrent = static_cast<int16_t>(v);
        v = r.MinDcurrent;
        item = kItemMinDcurrent;
        break;
    default:
        return; // fields 10 and up of a normal-mode line
    }
    if (extendedProgram) {
        r.Item[item] = Word(v);
    }
}

void ApplyNormalTemp2(double v, bool extendedProgram, LOGDATA& r) {
    r.Temp2 = v;
    if (extendedProgram) {
        r.Item[kItemTemp2] = Word(TempToRaw(v));
    }
}

void NormalField(int j, std::string_view f, bool extendedProgram, LOGDATA& r) {
    if (j == 5) {
        ApplyNormalTemp2(StrToDoubleFast(f), extendedProgram, r);
    } else {
        ApplyNormalInt(j, StrToLong32Fast(f), extendedProgram, r);
    }
}

// Field j (4 to 32) of an extended-mode line: item j - 4, and the figure it mirrors in every mode.
void ApplyItem(int j, int32_t v, bool extendedProgram, LOGDATA& r) {
    const int item = j - 4;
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

// One pass over a line exactly as the writer makes it: the date and time in their 19 characters, then
// plain numbers ("[-]digits", "[-]digits.digits", "0x" + hex digits), one per field, with nothing
// else. False at the first deviation; the rule-by-rule reading then takes the line (the values read
// here are the ones it would give, only faster).
class CCanonicalLine {
public:
    explicit CCanonicalLine(std::string_view line) : m_p(line.data()), m_end(line.data() + line.size()) {}

    bool AtEnd() const { return m_p == m_end; }

    bool DateTime(LOGDATA& r) {
        if (m_end - m_p < 19) {
            return false;
        }
        const char* s = m_p;
        for (int sep : {4, 7, 10, 13, 16}) {
            if (s[sep] == ',') {
                return false;
            }
        }
        unsigned v[6];
        if (!Digits(s, 4, v[0]) || !Digits(s + 5, 2, v[1]) || !Digits(s + 8, 2, v[2]) ||
            !Digits(s + 11, 2, v[3]) || !Digits(s + 14, 2, v[4]) || !Digits(s + 17, 2, v[5])) {
            return false;
        }
        m_p += 19;
        if (!EndField()) {
            return false;
        }
        r.Year = static_cast<uint16_t>(v[0]);
        r.Month = static_cast<uint16_t>(v[1]);
        r.Day = static_cast<uint16_t>(v[2]);
        r.Hour = static_cast<uint16_t>(v[3]);
        r.Minute = static_cast<uint16_t>(v[4]);
        r.Second = static_cast<uint16_t>(v[5]);
        return true;
    }

    // "[-]digits" with up to 9 digits.
    bool Int(int32_t& out) { return FinishInt(ScanInt(), out); }

    // "digits" with up to 9 digits.
    bool Unsigned(uint32_t& out) {
        if (m_p < m_end && *m_p == '-') {
            return false;
        }
        int32_t v = 0;
        if (!Int(v)) {
            return false;
        }
        out = static_cast<uint32_t>(v);
        return true;
    }

    // "[-]digits[.digits]" with up to 15 digits.
    bool Fixed(double& out) {
        static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const bool negative = m_p < m_end && *m_p == '-';
        const char* q = m_p + (negative ? 1 : 0);
        uint64_t mantissa = 0;
        const char* start = q;
        while (q < m_end && IsDigit(*q)) {
            mantissa = mantissa * 10 + static_cast<uint64_t>(*q - '0');
            ++q;
        }
        const auto intDigits = q - start;
        long fracDigits = 0;
        if (q < m_end && *q == '.') {
            ++q;
            const char* frac = q;
            while (q < m_end && IsDigit(*q)) {
                mantissa = mantissa * 10 + static_cast<uint64_t>(*q - '0');
                ++q;
            }
            fracDigits = q - frac;
            if (fracDigits == 0) {
                return false;
            }
        }
        if (intDigits == 0 || intDigits + fracDigits > 15) {
            return false;
        }
        m_p = q;
        if (!EndField()) {
            return false;
        }
        double v = static_cast<double>(mantissa);
        if (fracDigits > 0) {
            v /= kPow10[fracDigits];
        }
        out = negative ? -v : v;
        return true;
    }

    // An item field: what ParseLogValue gives for "0x" + 1 to 8 hex digits, a Fixed text or an Int text.
    bool Value(int32_t& out) {
        if (m_end - m_p >= 3 && m_p[0] == '0' && (m_p[1] == 'x' || m_p[1] == 'X')) {
            const char* q = m_p + 2;
            uint32_t v = 0;
            while (q < m_end && q - m_p < 10) {
                const unsigned d = HexValue(*q);
                if (d > 15) {
                    break;
                }
                v = v << 4 | d;
                ++q;
            }
            if (q == m_p + 2) {
                return false;
            }
            m_p = q;
            if (!EndField()) {
                return false;
            }
            out = static_cast<int32_t>(v);
            return true;
        }
        // "[-]digits." starts a temperature; anything else is an integer or no canonical field.
        const IntScan scan = ScanInt();
        if (scan.end < m_end && *scan.end == '.') {
            double celsius = 0;
            if (!Fixed(celsius)) {
                return false;
            }
            out = TempToRaw(celsius);
            return true;
        }
        return FinishInt(scan, out);
    }

private:
    static bool IsDigit(char c) { return static_cast<unsigned>(c - '0') <= 9; }

    struct IntScan {
        const char* digits; // first digit (after the sign)
        const char* end;    // first character after the digits
        uint32_t value;     // the digits' value, wrapped when there are too many
    };

    IntScan ScanInt() const {
        IntScan scan{m_p + (m_p < m_end && *m_p == '-' ? 1 : 0), nullptr, 0};
        const char* q = scan.digits;
        while (q < m_end && IsDigit(*q)) {
            scan.value = scan.value * 10 + static_cast<uint32_t>(*q - '0');
            ++q;
        }
        scan.end = q;
        return scan;
    }

    // The integer ScanInt found at the current field: up to 9 digits, then the end of the field.
    bool FinishInt(const IntScan& scan, int32_t& out) {
        if (scan.end == scan.digits || scan.end - scan.digits > 9) {
            return false;
        }
        const bool negative = scan.digits != m_p;
        m_p = scan.end;
        if (!EndField()) {
            return false;
        }
        out = negative ? -static_cast<int32_t>(scan.value) : static_cast<int32_t>(scan.value);
        return true;
    }

    static unsigned HexValue(char c) {
        if (IsDigit(c)) {
            return static_cast<unsigned>(c - '0');
        }
        const unsigned lower = static_cast<unsigned char>(c | 0x20);
        return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : 99;
    }

    static bool Digits(const char* s, int n, unsigned& out) {
        unsigned v = 0;
        for (int i = 0; i < n; ++i) {
            if (!IsDigit(s[i])) {
                return false;
            }
            v = v * 10 + static_cast<unsigned>(s[i] - '0');
        }
        out = v;
        return true;
    }

    // A field ends at a single "," before the next field, or at the end of the line.
    bool EndField() {
        if (m_p == m_end) {
            return true;
        }
        if (*m_p != ',' || m_p + 1 == m_end || m_p[1] == ',') {
            return false;
        }
        ++m_p;
        return true;
    }

    const char* m_p;
    const char* m_end;
};

bool ParseCanonical(std::string_view line, bool extendedFile, bool extendedProgram, LOGDATA& r) {
    CCanonicalLine in(line);
    if (!in.DateTime(r) || !in.Unsigned(r.Rsoc) || !in.Fixed(r.Temp)) {
        return false;
    }
    int32_t volt = 0;
    if (!in.Int(volt)) {
        return false;
    }
    r.Volt = static_cast<uint16_t>(volt);
    if (extendedFile) {
        for (int j = 4; j < kMaxFields; ++j) {
            int32_t v = 0;
            if (!in.Value(v)) {
                return false;
            }
            ApplyItem(j, v, extendedProgram, r);
        }
    } else {
        for (int j = 4; j < 10; ++j) {
            if (j == 5) {
                double temp2 = 0;
                if (!in.Fixed(temp2)) {
                    return false;
                }
                ApplyNormalTemp2(temp2, extendedProgram, r);
            } else {
                int32_t v = 0;
                if (!in.Int(v)) {
                    return false;
                }
                ApplyNormalInt(j, v, extendedProgram, r);
            }
        }
    }
    return in.AtEnd();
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
        return static_cast<int32_t>(StrToULong32HexFast(t));
    }
    if (t.find('.') != std::string_view::npos) {
        return TempToRaw(StrToDoubleFast(t));
    }
    return StrToLong32Fast(t);
}

void MirrorFiguresToItems(LOGDATA& r) {
    ApplyNormalInt(4, r.Ite, true, r);
    ApplyNormalTemp2(r.Temp2, true, r);
    ApplyNormalInt(6, r.Acurrent, true, r);
    ApplyNormalInt(7, r.MaxCellVolt, true, r);
    ApplyNormalInt(8, r.MinCellVolt, true, r);
    ApplyNormalInt(9, r.MinDcurrent, true, r);
}

void ParseLogDataLine(std::string_view line, bool extendedFile, bool extendedProgram, LOGDATA& r) {
    if (ParseCanonical(line, extendedFile, extendedProgram, r)) {
        return;
    }
    r = LOGDATA{};
    ParseLogDataLineByRules(line, extendedFile, extendedProgram, r);
}

void ParseLogDataLineByRules(std::string_view line, bool extendedFile, bool extendedProgram, LOGDATA& r) {
    // Fields are short: a plain scan beats a library search per field.
    const char* p = line.data();
    const char* const lineEnd = p + line.size();
    for (int j = 0; j < kMaxFields; ++j) {
        while (p < lineEnd && *p == ',') {
            ++p;
        }
        if (p >= lineEnd) {
            return;
        }
        const char* fieldEnd = p;
        while (fieldEnd < lineEnd && *fieldEnd != ',') {
            ++fieldEnd;
        }
        const std::string_view f(p, static_cast<size_t>(fieldEnd - p));
        p = fieldEnd;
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
            r.Rsoc = IsStandby(f) ? 4294967295u : StrToULong32Fast(f);
            break;
        case 2:
            r.Temp = StrToDoubleFast(f);
            break;
        case 3:
            r.Volt = static_cast<uint16_t>(StrToLong32Fast(f));
            break;
        default:
            if (extendedFile) {
                ApplyItem(j, ParseLogValue(f), extendedProgram, r);
            } else {
                NormalField(j, f, extendedProgram, r);
            }
            break;
        }
    }
}
