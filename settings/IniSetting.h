#pragma once
// The tool's persistent settings: loaded once when the main window opens, shared by pointer with the
// dialogs that change them, and saved once when it closes. File "Voltaris.ini", sections "Initial",
// "Comm" and "LogItem".

#include <QString>

#include <array>
#include <cstdint>

inline constexpr int kLogItemCount = 29;

// Item modes: how a raw log item value is shown (any other value is shown as Dec).
enum LogItemMode : int32_t { kModeDec = 0, kModeHex16 = 1, kModeTemp = 2, kModeHex32 = 3 };

struct tagLOGITEM {
    QString ItemName;
    int32_t ItemMode = kModeDec;
};

class CIniSetting {
public:
    CIniSetting(); // every field at its default

    // Fills every field from the file; missing file, section or key gives the default.
    void Load(const QString& path);
    // Writes every field; keeps the file's other keys, sections and comments. Returns false when the
    // file could not be written (callers ignore it; a read-only file stays as it was).
    bool Save(const QString& path) const;

    // "Initial": read and written back unchanged.
    uint8_t AdjustmentPack8;
    uint8_t AdjustmentPackThermistor;
    int32_t HotStart;
    int32_t SleepMode;
    int32_t AutoMode;
    int32_t AlarmEnable;
    uint8_t AlarmLowBatteryVoltage;
    uint8_t AlarmLowBatteryPercent;
    uint16_t AdjustmentB;
    int32_t TemperatureEnable;
    uint16_t CellTemperature;
    uint16_t AdjustmentPack0;
    uint16_t AdjustmentPack1;
    uint16_t AdjustmentPack2;
    uint16_t AdjustmentPack3;
    uint16_t AdjustmentPack4;
    uint16_t AdjustmentPack5;

    // "Comm"
    uint16_t ReceiveInterval; // measurement period, seconds
    uint16_t I2cClock;        // kHz
    uint16_t CommType;        // 0 = I2C, any other value = SOLO

    // "LogItem": LogItem[k] is "ItemName<k+1>" / "ItemMode<k+1>".
    std::array<tagLOGITEM, kLogItemCount> LogItem;

    static const std::array<tagLOGITEM, kLogItemCount>& DefaultLogItems();
};

// Where the settings file lives: "Voltaris.ini" beside the program when it runs from a folder of its
// own (the build tree, a portable copy) that holds the file already or may be written; otherwise, and
// always for an installed program, "Voltaris/Voltaris.ini" in the user's configuration folder.
// Creates that folder.
QString GetIniFilePath();

// The settings file of an installed program, "Voltaris/Voltaris.ini" in the user's configuration
// folder, for front ends that are not a program of their own (the Python module). Creates nothing.
QString UserIniFilePath();

// The rule behind GetIniFilePath, without the environment: programDir is the running program's
// folder, installBinDir the bin folder of the prefix the build was configured for, configDir the
// user's configuration folder.
QString ChooseIniFilePath(const QString& programDir, const QString& installBinDir, const QString& configDir);

// True for a program that was installed rather than copied: it lives in a system bin folder, in
// installBinDir, in /opt/<name>/bin, or in a bin folder whose share/applications holds its desktop
// entry (an install into another prefix, such as ~/.local).
bool IsInstalledProgramDir(const QString& programDir, const QString& installBinDir);
