/*
 * Turns record values into the texts that the printf formats named in the header would give. Each
 * Append function writes into a caller's buffer and returns the new end, so cell, file and export
 * texts need no temporaries. AppendLogItem picks the text for one item by its mode, and
 * FormatLogItem and FormatLogItemQ wrap that text in a fixed buffer or a QString. RecordCellText
 * maps a list column to a record field or item, following ShownItemCells and the dashes flag.
 */
#include "log/LogItemFormat.h"

#include "common/TextFormat.h"

#include <cmath>
#include <cstring>

namespace {

// "%.1f" of k / 10.0: the digits of k with a point before the last one.
char* AppendTenthsOf(char* p, int64_t k) {
    // The sign is written and removed first, so the integer part and the last digit come from a
    // non-negative value: -5 gives "-0.5" and -123 gives "-12.3".
    if (k < 0) {
        *p++ = '-';
        k = -k;
    }
    // 24 characters hold any int64_t in decimal.
    p = std::to_chars(p, p + 24, k / 10).ptr;
    *p++ = '.';
    *p++ = static_cast<char>('0' + k % 10);
    return p;
}

char* AppendTemp(char* p, uint32_t raw) {
    // The low 16 bits less 2732, wrapped to 16 bits and read as signed: raw 3000 gives 268,
    // printed "26.8"; raw 2000 gives -732, printed "-73.2".
    const auto t = static_cast<int16_t>(static_cast<uint16_t>((raw & 0xFFFF) - 2732));
    return AppendTenthsOf(p, t);
}

// Two digits, as "%02u" gives them for values below 100.
char* AppendTwoDigits(char* p, uint32_t v) {
    // Larger values go to the general zero-padded writer with width 2.
    if (v >= 100) {
        return AppendZeroPadded(p, v, 2);
    }
    *p++ = static_cast<char>('0' + v / 10);
    *p++ = static_cast<char>('0' + v % 10);
    return p;
}

QString Latin1(const char* begin, const char* end) {
    return QString::fromLatin1(begin, static_cast<qsizetype>(end - begin));
}

} // namespace

char* AppendLogItem(char* p, const LOGDATA& record, int i, int32_t mode) {
    const uint32_t value = record.Item[i];
    switch (mode) {
    case kModeHex16:
        *p++ = '0';
        *p++ = 'x';
        return AppendHex(p, value & 0xFFFF, 4, false);
    case kModeTemp:
        return AppendTemp(p, value);
    case kModeHex32: {
        // The next item supplies bits 16 to 31, so item 0x1234 with next item 0x0056 gives
        // "0x00561234"; the last item has no next item and takes 0.
        const uint32_t upper = i + 1 < kLogItemCount ? record.Item[i + 1] : 0;
        *p++ = '0';
        *p++ = 'x';
        return AppendHex(p, (upper << 16) | value, 8, false);
    }
    default:
        // Dec and any unknown mode print the 32-bit value as signed, so 0xFFFFFFFF reads "-1".
        return AppendI32(p, static_cast<int32_t>(value));
    }
}

LogItemText FormatLogItem(const LOGDATA& record, int i, int32_t mode) {
    LogItemText t{};
    char* end = AppendLogItem(t.text, record, i, mode);
    t.length = static_cast<int>(end - t.text);
    // Set under the same condition that made AppendLogItem read item i + 1.
    t.consumedNext = mode == kModeHex32 && i + 1 < kLogItemCount;
    return t;
}

QString FormatLogItemQ(const LOGDATA& record, int i, int32_t mode) {
    const LogItemText t = FormatLogItem(record, i, mode);
    return QString::fromLatin1(t.text, t.length);
}

std::array<bool, kLogItemCount> ShownItemCells(const std::array<tagLOGITEM, kLogItemCount>& items) {
    std::array<bool, kLogItemCount> shown{};
    for (int i = 0; i < kLogItemCount; ++i) {
        shown[i] = true;
        // Skipping i + 1 means a Hex32 mode on the consumed item is ignored: with items 0 and 1
        // both Hex32, cells 0 and 2 show and cell 1 stays empty.
        if (items[i].ItemMode == kModeHex32 && i + 1 < kLogItemCount) {
            shown[i + 1] = false;
            ++i;
        }
    }
    return shown;
}

char* AppendTenths(char* p, double value) {
    // Values that are k / 10 as a double (every temperature the tool measures or loads) print as the
    // digits of k: the double is within far less than 0.05 of k / 10, so "%.1f" rounds to exactly that.
    // Everything else (-0.0, other fractions, huge values, NaN) takes the general conversion.
    if (value > -1e12 && value < 1e12) {
        const auto k = static_cast<int64_t>(std::llround(value * 10.0));
        // The round trip rejects values that are not k / 10. The sign test keeps -0.0 off this
        // path, because k is 0 there and would print "0.0" where "%.1f" gives "-0.0".
        if (static_cast<double>(k) / 10.0 == value && !(k == 0 && std::signbit(value))) {
            return AppendTenthsOf(p, k);
        }
    }
    return AppendFixed(p, value, 1);
}

char* AppendRecordDate(char* p, const LOGDATA& r) {
    // Years of five or more digits print in full, with no padding.
    p = r.Year < 10000 ? AppendZeroPadded(p, r.Year, 4) : AppendU32(p, r.Year);
    *p++ = '/';
    p = AppendTwoDigits(p, r.Month);
    *p++ = '/';
    return AppendTwoDigits(p, r.Day);
}

char* AppendRecordTime(char* p, const LOGDATA& r) {
    p = AppendTwoDigits(p, r.Hour);
    *p++ = ':';
    p = AppendTwoDigits(p, r.Minute);
    *p++ = ':';
    return AppendTwoDigits(p, r.Second);
}

char* AppendRecordDateTime(char* p, const LOGDATA& r, char separator) {
    p = AppendRecordDate(p, r);
    *p++ = separator;
    return AppendRecordTime(p, r);
}

QString RecordDateText(const LOGDATA& r) {
    char buf[32];
    return Latin1(buf, AppendRecordDate(buf, r));
}

QString RecordTimeText(const LOGDATA& r) {
    char buf[32];
    return Latin1(buf, AppendRecordTime(buf, r));
}

QString RecordCellText(const LOGDATA& r, int column, const RowFormat& format, bool dashes) {
    char buf[kMaxFixedChars];
    char* end = buf;
    switch (column) {
    case 0:
        return RecordDateText(r);
    case 1:
        return RecordTimeText(r);
    case 2:
        end = AppendU32(buf, r.Rsoc);
        break;
    case 3:
        end = AppendTenths(buf, r.Temp);
        break;
    case 4:
        end = AppendU32(buf, r.Volt);
        break;
    default:
        if (format.extended) {
            const int item = column - kFirstItemColumn;
            // Columns out of range, a missing item table and cells consumed by a Hex32 neighbour
            // all give an empty text.
            if (item < 0 || item >= kLogItemCount || !format.items || !format.shown[item]) {
                return {};
            }
            if (item == kItemTemp2 && dashes) {
                return QString::fromLatin1(kDashes);
            }
            end = AppendLogItem(buf, r, item, (*format.items)[item].ItemMode);
            break;
        }
        // Normal mode: columns 5 to 10 are fixed record fields, and the Message column and beyond
        // have no record text.
        switch (column) {
        case 5:
            end = AppendI32(buf, r.Ite);
            break;
        case 6:
            if (dashes) {
                return QString::fromLatin1(kDashes);
            }
            end = AppendTenths(buf, r.Temp2);
            break;
        case 7:
            end = AppendI32(buf, r.Acurrent);
            break;
        case 8:
            end = AppendI32(buf, r.MaxCellVolt);
            break;
        case 9:
            end = AppendI32(buf, r.MinCellVolt);
            break;
        case 10:
            end = AppendI32(buf, r.MinDcurrent);
            break;
        default:
            return {};
        }
    }
    return Latin1(buf, end);
}
