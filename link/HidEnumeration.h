#pragma once
// Finding the sub board among the HID interfaces, as pure functions over what the system lists, so
// that the choice can be checked without hardware.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One present HID interface: its USB IDs and the node to open.
struct HidInterfaceEntry {
    uint16_t VendorId = 0;
    uint16_t ProductId = 0;
    std::string Path;
    std::string Serial = {}; // the interface's serial number (udev HID_UNIQ); empty when it has none
};

// "vid_%04x&pid_%04x": lower-case hexadecimal, four digits each.
std::string MakeHidIdentity(uint16_t vendorId, uint16_t productId);

// The path of the last entry, in list order, whose identity contains `wanted` (case-sensitive); none
// when no entry matches.
std::optional<std::string> SelectSubBoardPath(const std::vector<HidInterfaceEntry>& entries,
                                              std::string_view wanted);

// Every entry whose identity contains `wanted`, in list order.
std::vector<HidInterfaceEntry> MatchingSubBoards(const std::vector<HidInterfaceEntry>& entries,
                                                 std::string_view wanted);

// As above, choosing among the matching entries: with an empty `choice` the last match wins; otherwise
// the last match whose path, or non-empty serial number, equals `choice`.
std::optional<std::string> SelectSubBoardPath(const std::vector<HidInterfaceEntry>& entries,
                                              std::string_view wanted, std::string_view choice);

// The HID_ID property of a hid device, "bus:vendor:product" in hexadecimal ("0003:00001209:00000001").
bool ParseHidId(std::string_view hidId, uint16_t& vendorId, uint16_t& productId);

// True when a report descriptor declares report IDs. Input reports of such a device arrive with their
// ID byte; those of a device without report IDs arrive without one.
bool DescriptorUsesReportIds(const uint8_t* descriptor, size_t size);
