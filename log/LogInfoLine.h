#pragma once
// The information line at the top of a log file ("<<Information>> Detect IC : ..."), read back so that
// a converted file keeps the model, period, clock and communication type of the run it came from.
// The loader skips header lines, so this is read separately from the first lines of the file.

#include <QString>

#include <cstdint>
#include <optional>

struct LogInfo {
    QString modelName; // as written, possibly empty
    uint16_t receiveInterval = 0;
    std::optional<uint16_t> i2cClock; // none for a SOLO run
    uint16_t commType = 0;            // 0 I2C, 1 SOLO
    QString guiText;                  // the writing program's version text, "Version x.y.z.w"
};

// One line (without its line end); nothing when it is not an information line in the writer's form.
std::optional<LogInfo> ParseLogInfoLine(const QString& line);

// The information line among the first lines of a file; nothing when there is none or the file
// cannot be read.
std::optional<LogInfo> ReadLogInfo(const QString& path);
