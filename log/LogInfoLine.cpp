/*
 * Rebuilds a LogInfo from the information line near the top of a log file. Field walks one line
 * left to right with a shared cursor, so the fields must come in a fixed order: model, period,
 * then either the SOLO marker or the I2C clock, then the version text. ReadLogInfo tries only the
 * first eight lines of the first 16 KiB and keeps the first line that parses.
 */
#include "log/LogInfoLine.h"

#include "common/Cp1252.h"
#include "common/StrictNumbers.h"

#include <QFile>

namespace {

constexpr qint64 kHeaderBytes = 16 * 1024; // the header lines sit well within this
constexpr int kHeaderLines = 8;

// The text between `prefix` at `from` and the next `end`; advances `from` past `end`.
std::optional<QString> Field(const QString& line, qsizetype& from, QLatin1String prefix, QLatin1String end) {
    // A failed match leaves `from` untouched, so the caller can try another prefix at the same
    // place.
    if (!QStringView(line).mid(from).startsWith(prefix)) {
        return std::nullopt;
    }
    const qsizetype start = from + prefix.size();
    const qsizetype stop = line.indexOf(end, start);
    if (stop < 0) {
        return std::nullopt;
    }
    from = stop + end.size();
    return line.mid(start, stop - start);
}

} // namespace

std::optional<LogInfo> ParseLogInfoLine(const QString& line) {
    LogInfo info;
    qsizetype at = 0;
    const auto model = Field(line, at, QLatin1String("<<Information>> Detect IC : "),
                             QLatin1String("    Period of measure : "));
    // The empty prefix always matches, so the period is whatever runs from the cursor to "s    ":
    // "10" from "...measure : 10s    CommType...".
    const auto period = model ? Field(line, at, QLatin1String(""), QLatin1String("s    ")) : std::nullopt;
    const auto periodValue = period ? ParseDecimal(*period, 0, 0xFFFF) : std::nullopt;
    if (!periodValue) {
        return std::nullopt;
    }
    info.modelName = *model;
    info.receiveInterval = static_cast<uint16_t>(*periodValue);
    // A SOLO run leaves i2cClock empty; otherwise the clock text ("400" from "I2C clock frequency
    // : 400kHz    GUI : ") must parse, or the whole line is rejected.
    if (Field(line, at, QLatin1String("CommType : "), QLatin1String("SOLO    GUI : "))) {
        info.commType = 1;
    } else {
        const auto clock =
            Field(line, at, QLatin1String("I2C clock frequency : "), QLatin1String("kHz    GUI : "));
        const auto clockValue = clock ? ParseDecimal(*clock, 0, 0xFFFF) : std::nullopt;
        if (!clockValue) {
            return std::nullopt;
        }
        info.i2cClock = static_cast<uint16_t>(*clockValue);
    }
    info.guiText = line.mid(at);
    return info;
}

std::optional<LogInfo> ReadLogInfo(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray head = file.read(kHeaderBytes);
    std::optional<LogInfo> found;
    int lines = 0;
    ForEachLine(std::string_view(head.constData(), static_cast<size_t>(head.size())),
                [&](std::string_view line) {
                    found = ParseLogInfoLine(DecodeCp1252(line).trimmed());
                    // Returning false stops the scan at the first parsed line or after the eighth
                    // line.
                    return !found && ++lines < kHeaderLines;
                });
    return found;
}
