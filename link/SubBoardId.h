#pragma once
// The sub board's USB identity. The udev rule that gives users access to the board's hidraw node
// uses the same two numbers.
//
// 0x1209 is the pid.codes vendor ID and 0x0001 one of its test product IDs, fine for development
// boards; a production board takes the product ID allocated to it, changed here only.

#include <cstdint>
#include <string_view>

inline constexpr uint16_t kSubBoardVendorId = 0x1209;
inline constexpr uint16_t kSubBoardProductId = 0x0001;

// Matched, case-sensitively, against the identity "vid_%04x&pid_%04x" of every HID interface.
inline constexpr std::string_view kSubBoardIdentity = "vid_1209&pid_0001";
static_assert(kSubBoardIdentity.size() == 17);
