/*
 * Picks the sub board out of the listed HID interfaces and reads what the system reports about
 * each one. Each entry's IDs become a lower-case text identity, and a match is any identity that
 * contains `wanted`. The other helpers parse a HID_ID property and scan a report descriptor for
 * report IDs.
 */
#include "link/HidEnumeration.h"

#include <charconv>
#include <cstdio>

std::string MakeHidIdentity(uint16_t vendorId, uint16_t productId) {
    // The longest text, for example "vid_1209&pid_0001", is 17 characters plus the terminator, so
    // 20 bytes always fit.
    char text[20];
    std::snprintf(text, sizeof text, "vid_%04x&pid_%04x", vendorId, productId);
    return text;
}

std::optional<std::string> SelectSubBoardPath(const std::vector<HidInterfaceEntry>& entries,
                                              std::string_view wanted) {
    std::optional<std::string> found;
    for (const HidInterfaceEntry& e : entries) {
        // This is a substring test, so "pid_0001" matches any vendor, and an empty `wanted`
        // matches every entry.
        if (MakeHidIdentity(e.VendorId, e.ProductId).find(wanted) != std::string::npos) {
            found = e.Path; // no early exit: with several matches the last one wins
        }
    }
    return found;
}

std::vector<HidInterfaceEntry> MatchingSubBoards(const std::vector<HidInterfaceEntry>& entries,
                                                 std::string_view wanted) {
    std::vector<HidInterfaceEntry> matches;
    for (const HidInterfaceEntry& e : entries) {
        if (MakeHidIdentity(e.VendorId, e.ProductId).find(wanted) != std::string::npos) {
            matches.push_back(e);
        }
    }
    return matches;
}

std::optional<std::string> SelectSubBoardPath(const std::vector<HidInterfaceEntry>& entries,
                                              std::string_view wanted, std::string_view choice) {
    if (choice.empty()) {
        return SelectSubBoardPath(entries, wanted);
    }
    std::optional<std::string> found;
    for (const HidInterfaceEntry& e : MatchingSubBoards(entries, wanted)) {
        // A choice may name either the node path or the serial number; as in the other overload,
        // the last match wins.
        if (e.Path == choice || (!e.Serial.empty() && e.Serial == choice)) {
            found = e.Path;
        }
    }
    return found;
}

namespace {

// Base-16 parsing accepts no "0x" prefix, and the whole field must be consumed; a value too large
// for 32 bits fails with result_out_of_range.
bool ParseHexField(std::string_view text, uint32_t& value) {
    if (text.empty()) {
        return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

bool ParseHidId(std::string_view hidId, uint16_t& vendorId, uint16_t& productId) {
    const size_t first = hidId.find(':');
    // When there is no first colon, `second` stays npos, so one check rejects both cases.
    const size_t second = first == std::string_view::npos ? first : hidId.find(':', first + 1);
    if (second == std::string_view::npos) {
        return false;
    }
    uint32_t bus = 0, vendor = 0, product = 0;
    // Example "0003:00001209:00000001" gives bus 3, vendor 0x1209 and product 1. The bus is
    // checked but discarded, and the outputs are written only on success.
    if (!ParseHexField(hidId.substr(0, first), bus) ||
        !ParseHexField(hidId.substr(first + 1, second - first - 1), vendor) ||
        !ParseHexField(hidId.substr(second + 1), product) || vendor > 0xFFFF || product > 0xFFFF) {
        return false;
    }
    vendorId = static_cast<uint16_t>(vendor);
    productId = static_cast<uint16_t>(product);
    return true;
}

bool DescriptorUsesReportIds(const uint8_t* descriptor, size_t size) {
    constexpr uint8_t kLongItem = 0xFE;
    constexpr uint8_t kReportIdTag = 0x84; // global item "Report ID", size bits cleared
    size_t i = 0;
    while (i < size) {
        const uint8_t prefix = descriptor[i];
        // Long item: prefix 0xFE, a data-size byte, a tag byte, then the data; a truncated header
        // ends the scan.
        if (prefix == kLongItem) {
            if (i + 1 >= size) {
                break;
            }
            i += 3 + descriptor[i + 1]; // prefix, data size, long tag, data
            continue;
        }
        // Short item: the low two bits give the size code 0, 1, 2 or 4 bytes, and the upper six
        // bits give the type and tag. For example, 0x85 0x01 (Report ID 1) matches 0x84, while
        // 0x75 0x08 skips 2 bytes.
        const size_t dataSize = (prefix & 0x03) == 3 ? 4 : (prefix & 0x03);
        if ((prefix & 0xFC) == kReportIdTag) {
            return true;
        }
        i += 1 + dataSize;
    }
    return false;
}
