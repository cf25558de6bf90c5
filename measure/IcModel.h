#pragma once
// The IC model code `m_nIcModel`, read from register 0x1B after the communication settings were
// acknowledged, and its texts.

#include <QString>

#include <cstdint>

enum IcModel : int { IC_NONE = 0, IC_QX81A = 1, IC_QX81B = 2, IC_QX81C = 3, IC_UNKNOWN = 4 };

inline constexpr uint16_t kModelValueQX81A = 0x0151; // 337
inline constexpr uint16_t kModelValueQX81B = 0x0163; // 355
inline constexpr uint16_t kModelValueQX81C = 0x0178; // 376

// The model for a register 0x1B value: any value other than the three known ones is IC_UNKNOWN.
IcModel ModelFromRegister(uint16_t value);

// Status pane 4: "Detect : QX81A", ..., " Unknown IC" (leading blank); empty for IC_NONE.
QString DetectedModelPaneText(IcModel model);

// The model name in log file headers: "QX81A", "QX81B", "QX81C", "Unknown IC"; empty for IC_NONE.
QString ModelName(IcModel model);
