#pragma once
// The window's message numbers and system-menu commands. Messages travel as queued invocations
// (posted) or direct calls (sent); the numbers are kept as names for the record and for logs.

inline constexpr int WM_SUBBOARD_DATA = 0x464;        // posted by the receive thread per queued report
inline constexpr int WM_GRAPH_SETTING_APPLY = 0x8064; // sent by the graph setting dialogs
// 0x8065-0x8068, the requests of the user ID and initial parameter dialogs: device/DeviceRequests.h.

inline constexpr int IDM_ABOUTBOX = 0x10;
inline constexpr int IDM_LOADLOG = 0x20;
inline constexpr int IDM_LOGITEM = 0x30;
inline constexpr int IDM_USERID = 0x40;
inline constexpr int IDM_INITIAL = 0x50;
inline constexpr int IDM_SAVECSV = 0x60;
inline constexpr int IDM_ACCURACY = 0xA0;
// IC snapshots (snapshot/): far from the items above, so that those keep room for their own.
inline constexpr int IDM_SNAPSHOT = 0x200;      // "IC snapshot..."
inline constexpr int IDM_COMPARESNAPSHOTS = 0x210; // "Compare snapshots..."
inline constexpr int IDM_FLASHHISTORY = 0x220;  // "Flash write history..."
inline constexpr int IDM_RESTORESNAPSHOT = 0x230; // "Restore from snapshot..."
inline constexpr int IDM_CLOSE = 0xF060; // the platform's own Close item

inline constexpr int kTimerWatchdog = 1; // flash-write watchdog, 250 ms
inline constexpr int kTimerDemo = 2;     // demo samples, period x 1000 ms
