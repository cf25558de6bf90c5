#pragma once
// The requests the user ID and initial parameter dialogs make of their owner, the main window. They
// stand for the synchronous window messages 0x8065-0x8068: each call returns when the work is done.

#include <array>
#include <cstdint>

inline constexpr unsigned WM_USERID_READ = 0x8065;
inline constexpr unsigned WM_USERID_WRITE = 0x8066;
inline constexpr unsigned WM_INITIAL_READ = 0x8067;
inline constexpr unsigned WM_INITIAL_WRITE = 0x8068;

inline constexpr int kInitialParameterCount = 14;
// m_InitialParameters: one entry per initial parameter; only the low 16 bits carry a value.
using InitialParameterTable = std::array<uint32_t, kInitialParameterCount>;

class IUserIdRequests {
public:
    virtual ~IUserIdRequests() = default;
    // 0x8065: the 32-bit user ID read from the IC (0 when it could not be read).
    virtual uint32_t ReadUserId() = 0;
    // 0x8066: writes the user ID; 0 on success, -1 on failure.
    virtual int WriteUserId(uint32_t id) = 0;
};

class IInitialDataRequests {
public:
    virtual ~IInitialDataRequests() = default;
    // 0x8067: reads the 14 registers into the table.
    virtual void ReadInitialData() = 0;
    // 0x8068: writes the table as the initial data block; 0 on success, -1 on failure.
    virtual int WriteInitialData() = 0;
    // The table, which outlives the dialog.
    virtual InitialParameterTable& InitialParameters() = 0;
};
