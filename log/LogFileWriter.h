#pragma once
// The log text file: the header lines that describe the run and name the columns, then one
// comma-separated line per record, Windows-1252 with CR LF. The loader reads the same format back.
//
// Every item is written in its own field by its own mode (a Hex32 item's field holds the pair, and
// the partner still has its own field), and nothing of the list's display ("-----", empty cells)
// reaches the file.

#include "log/LogData.h"
#include "log/LogFileResult.h"
#include "log/LogRecords.h"
#include "settings/IniSetting.h"

#include <QFile>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// What the header lines and the data lines depend on, taken when the file is written.
struct LogFileHeader {
    bool extended = false;
    QString modelName;            // "QX81A", "QX81B", "QX81C", "Unknown IC"; empty before detection
    uint16_t receiveInterval = 2; // seconds
    uint16_t i2cClock = 100;      // kHz
    uint16_t commType = 0;        // 0 = I2C, any other value = SOLO
    QString versionText;          // GetVersionText(1): "Version x.y.z.w"
    std::array<QString, kLogItemCount> itemNames;
    std::array<int32_t, kLogItemCount> itemModes{};
};

LogFileHeader MakeLogFileHeader(const CIniSetting& settings, bool extended, const QString& modelName,
                                const QString& versionText);

// The header lines, each ending in CR LF, encoded in Windows-1252. Fails (leaving `out` unchanged)
// when an item name holds a character the code page cannot represent.
LogFileResult BuildLogHeader(const LogFileHeader& header, std::string& out);

// Room one data line needs at most, CR LF included (two doubles of up to 312 characters each are
// the worst case).
inline constexpr size_t kMaxLogLineBytes = 2048;

// Appends one data line with its CR LF at `p` (which has kMaxLogLineBytes of room) and returns the end.
char* AppendLogDataLine(char* p, const LOGDATA& record, const LogFileHeader& header);

// Writes the whole file: to a temporary file beside `path`, renamed over it only when everything was
// written, so a failed write leaves an older file as it was.
LogFileResult WriteLogFile(const QString& path, const CLogRecords& records, const LogFileHeader& header);
// The same file with the records of `range` only (cut to the log).
LogFileResult WriteLogFile(const QString& path, const CLogRecords& records, const LogFileHeader& header,
                           RecordRange range);
// The same for records kept elsewhere: `record(i)` gives record i of `count`; the reference need only
// last until the next call.
LogFileResult WriteLogFile(const QString& path, size_t count, const std::function<const LOGDATA&(size_t)>& record,
                           const LogFileHeader& header);

// The same file written as the records arrive (a measurement run from the command line): the header
// at Open, then each line written through to the system at once, so a killed process loses at most
// the line being written.
class CLogFileStream {
public:
    // Also hands every line to the disk before Append returns (and makes the new file's name durable
    // at Open), so a power cut, too, loses at most the line being written. Set before Open.
    void SetSyncEachLine(bool sync) { m_bSync = sync; }
    LogFileResult Open(const QString& path, const LogFileHeader& header);
    LogFileResult Append(const LOGDATA& record);
    // Data lines made with AppendLogDataLine by the same header, written as one piece.
    LogFileResult AppendLines(const char* data, size_t size);
    void Close();
    bool IsOpen() const { return m_file.isOpen(); }

private:
    LogFileResult WriteAll(const char* data, size_t size);

    QFile m_file;
    LogFileHeader m_header;
    bool m_bSync = false;
};
