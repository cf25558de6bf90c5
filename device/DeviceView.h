#pragma once
// What the device operations need from the window that drives them (the main window, or a
// command-line front end): the few controls they read and write, status pane 0, the watchdog timer,
// event pumping while they wait, and the host's IC detection and log. Every call comes on the window
// thread.

#include "measure/IcModel.h"

#include <QString>

// Control IDs of the main window that the device operations touch.
enum DeviceControlId : int {
    kIdStartMeasure = 1000,
    kIdStopMeasure = 1001,
    kIdClearLog = 1006,
    kIdStoreLog = 1007,
    kIdCommunicate = 1009,
    kIdReadWord = 1034,
    kIdWriteWord = 1035,
    kIdReadRegister = 1036,  // edit: register number to read
    kIdWriteRegister = 1037, // edit: register number to write
    kIdRegisterData = 1038,  // edit: the value read
    kIdWriteData = 1039,     // edit: the value to write
    kIdOpenFile = 1040,
    kIdFlashWrite = 1041,
    kIdProcessResult = 1042, // read-only edit: the flash write result
    kIdFileType = 1043,      // read-only edit: "File type"
    kIdFlashId = 1044,       // edit: "ID (32Bit HEX)", read-only unless Change was pressed
    kIdChangeId = 1062,
};

// The looks of the "Process result" field.
enum class ResultLook {
    Neutral, // the system's button face colour, black text
    Success, // green background RGB(0, 255, 0), black text
    Failure, // red background RGB(255, 0, 0), white text
};
inline constexpr unsigned kResultGreen = 0x00FF00; // 0xRRGGBB
inline constexpr unsigned kResultRed = 0xFF0000;
inline constexpr unsigned kResultWhite = 0xFFFFFF;
inline constexpr unsigned kResultBlack = 0x000000;

class IDeviceView {
public:
    virtual ~IDeviceView() = default;

    // Edits by control ID (1036-1039, 1043, 1044).
    virtual QString ControlText(int controlId) const = 0;
    virtual void SetControlText(int controlId, const QString& text) = 0;
    // Buttons by control ID.
    virtual void EnableControl(int controlId, bool enable) = 0;
    // The ID edit 1044.
    virtual void SetIdEditReadOnly(bool readOnly) = 0;
    // Focus into the ID edit, caret at the end of its text without a selection, scrolled into view.
    virtual void FocusIdEditAtEnd() = 0;

    // The "Process result" field 1042: text and looks, shown at once.
    virtual void SetResultField(const QString& text, ResultLook look) = 0;
    // Status-bar pane 0 (the flash-write ID check).
    virtual void SetStatusPane0(const QString& text) = 0;

    // Timer 1, the flash-write watchdog: the window calls OnWatchdogTimer on each tick.
    virtual void StartWatchdogTimer(int periodMs) = 0;
    virtual void StopWatchdogTimer() = 0;

    // Dispatches the window's pending events, so that queued answers are processed, and returns after
    // at most about `maxMs` milliseconds. Called in a loop by every wait for the sub board.
    virtual void PumpEvents(int maxMs) = 0;

    // The model found by the IC detection.
    virtual IcModel DetectedIcModel() const = 0;
    // Arms the IC detection: the next ANS_COMM_ACK makes the window read register 0x1B again.
    virtual void ArmIcDetection() = 0;
    // A blue message row in the log list.
    virtual void AddLogMessage(const QString& text) = 0;
};
