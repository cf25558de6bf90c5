/*
 * Turns log records into the text file format. BuildLogHeader encodes the header lines into a
 * string, and AppendLogDataLine formats each record straight into the caller's memory.
 * WriteLogFile builds the header first, then streams header and lines through a CChunkWriter into
 * a QSaveFile, stopping once a write fails; Finish decides whether the target is replaced.
 * CLogFileStream keeps a plain file open instead: Open truncates it and writes the header, and
 * Append and AppendLines go through WriteAll. With sync set, fdatasync follows each write, and any
 * failed write closes the file.
 */
#include "log/LogFileWriter.h"

#include "common/Cp1252.h"
#include "common/SafeFileWrite.h"
#include "common/TextFormat.h"
#include "log/LogFileOutput.h"
#include "log/LogItemFormat.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// Write in large pieces: one system call per this many bytes of lines.
constexpr size_t kWriteChunk = 1 << 20;

// The bytes are appended with no Windows-1252 check, so only plain ASCII literals are passed here.
void AppendAscii(std::string& out, const char* text) {
    out.append(text);
}

} // namespace

// Item names and modes are copied whether or not the file is extended; only the extended header
// and lines read them.
LogFileHeader MakeLogFileHeader(const CIniSetting& settings, bool extended, const QString& modelName,
                                const QString& versionText) {
    LogFileHeader h;
    h.extended = extended;
    h.modelName = modelName;
    h.receiveInterval = settings.ReceiveInterval;
    h.i2cClock = settings.I2cClock;
    h.commType = settings.CommType;
    h.versionText = versionText;
    for (int k = 0; k < kLogItemCount; ++k) {
        h.itemNames[k] = settings.LogItem[k].ItemName;
        h.itemModes[k] = settings.LogItem[k].ItemMode;
    }
    return h;
}

LogFileResult BuildLogHeader(const LogFileHeader& h, std::string& out) {
    // The lines are built in a local string and added to `out` only at the end, so any encoding
    // failure leaves `out` unchanged.
    std::string text;
    if (h.extended) {
        AppendAscii(text, "<<Extended Mode LogData>>\r\n");
    }
    AppendAscii(text, "<<Information>> Detect IC : ");
    if (LogFileResult r = AppendCp1252Text(text, h.modelName, QStringLiteral("the IC model name")); !r.ok) {
        return r;
    }
    AppendAscii(text, "    Period of measure : ");
    text += CFormat("%us", static_cast<unsigned>(h.receiveInterval));
    // A commType of 0 writes the I2C clock; any other value writes the SOLO text and no clock.
    // Example: commType 0 with i2cClock 100 gives "    I2C clock frequency : 100kHz".
    if (h.commType == 0) {
        text += CFormat("    I2C clock frequency : %ukHz", static_cast<unsigned>(h.i2cClock));
    } else {
        AppendAscii(text, "    CommType : SOLO");
    }
    AppendAscii(text, "    GUI : ");
    if (LogFileResult r = AppendCp1252Text(text, h.versionText, QStringLiteral("the version text")); !r.ok) {
        return r;
    }
    AppendAscii(text, "\r\n<<Title>> Date/Time,RSOC[%],Temp[C],Volt[mV]");
    if (h.extended) {
        for (const QString& name : h.itemNames) {
            text.push_back(',');
            // A name holding a character outside Windows-1252 fails the whole header, and the
            // message quotes that name.
            if (LogFileResult r =
                    AppendCp1252Text(text, name, QStringLiteral("the item name \"%1\"").arg(name));
                !r.ok) {
                return r;
            }
        }
    } else {
        // These six titles must stay in the same order as the six figures AppendLogDataLine writes
        // for a normal-mode line.
        AppendAscii(text,
                    ",ITE[(x10)%],Temp2[C],Acurrent[uV],MaxCellVolt[mV],MinCellVolt[mV],MinDcurrent[uV]");
    }
    AppendAscii(text, "\r\n");
    out += text;
    return LogFileResult::Success();
}

// There are no bounds checks, so `p` needs kMaxLogLineBytes of room. Fields are written in title
// order, because the reader maps them by position: date/time, RSOC, Temp, Volt, then either one
// field per item or the six normal figures.
char* AppendLogDataLine(char* p, const LOGDATA& r, const LogFileHeader& h) {
    p = AppendRecordDateTime(p, r, ' ');
    *p++ = ',';
    p = AppendU32(p, r.Rsoc);
    *p++ = ',';
    p = AppendTenths(p, r.Temp);
    *p++ = ',';
    p = AppendU32(p, r.Volt);
    if (h.extended) {
        for (int k = 0; k < kLogItemCount; ++k) {
            *p++ = ',';
            p = AppendLogItem(p, r, k, h.itemModes[k]);
        }
    } else {
        *p++ = ',';
        p = AppendI32(p, r.Ite);
        *p++ = ',';
        p = AppendTenths(p, r.Temp2);
        *p++ = ',';
        p = AppendI32(p, r.Acurrent);
        *p++ = ',';
        p = AppendI32(p, r.MaxCellVolt);
        *p++ = ',';
        p = AppendI32(p, r.MinCellVolt);
        *p++ = ',';
        p = AppendI32(p, r.MinDcurrent);
    }
    *p++ = '\r';
    *p++ = '\n';
    return p;
}

LogFileResult WriteLogFile(const QString& path, const CLogRecords& records, const LogFileHeader& header) {
    return WriteLogFile(path, records, header, WholeLog(records.size()));
}

LogFileResult WriteLogFile(const QString& path, const CLogRecords& records, const LogFileHeader& header,
                           RecordRange range) {
    // The range is limited to the records present first, so the callback's records[range.first +
    // i] stays within the records.
    range = LimitedRange(range, records.size());
    return WriteLogFile(
        path, range.count, [&records, range](size_t i) -> const LOGDATA& { return records[range.first + i]; },
        header);
}

LogFileResult WriteLogFile(const QString& path, size_t count, const std::function<const LOGDATA&(size_t)>& record,
                           const LogFileHeader& header) {
    std::string head;
    // The header is built before the file is opened, so an unencodable name fails before any file
    // is created.
    if (LogFileResult r = BuildLogHeader(header, head); !r.ok) {
        return LogFileResult::Failure(CannotWriteText(path, r.error));
    }
    QSaveFile file(path);
    if (!OpenForSafeWrite(file)) {
        return LogFileResult::Failure(CannotCreateText(path, file.errorString()));
    }
    // Lines are formatted directly into the writer's buffer; the kMaxLogLineBytes margin lets a
    // whole line fit behind any fill below one chunk.
    CChunkWriter out(file, kWriteChunk, kMaxLogLineBytes);
    out.Append(head.data(), head.size());
    // Formatting stops after the first failed write, since the writer would drop the output
    // anyway; Finish reports the error.
    for (size_t i = 0; i < count && out.Ok(); ++i) {
        out.Commit(AppendLogDataLine(out.Room(), record(i), header));
    }
    return out.Finish(path);
}

LogFileResult CLogFileStream::Open(const QString& path, const LogFileHeader& header) {
    Close();
    std::string head;
    if (LogFileResult r = BuildLogHeader(header, head); !r.ok) {
        return LogFileResult::Failure(CannotWriteText(path, r.error));
    }
    m_file.setFileName(path);
    // Unbuffered hands each write to the system at once, and Truncate discards any earlier content
    // of the file.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        return LogFileResult::Failure(CannotCreateText(path, m_file.errorString()));
    }
    m_header = header;
    // If the directory cannot be opened, the directory sync is skipped without an error.
    if (m_bSync) {
        // The directory entry of the new file reaches the disk too, or a power cut could lose the file.
        const QByteArray dir = QFileInfo(path).absolutePath().toLocal8Bit();
        if (const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    return WriteAll(head.data(), head.size());
}

LogFileResult CLogFileStream::Append(const LOGDATA& record) {
    if (!m_file.isOpen()) {
        return LogFileResult::Failure(QStringLiteral("The log file is not open."));
    }
    // This stack buffer is sized for the longest line AppendLogDataLine can produce.
    char line[kMaxLogLineBytes];
    const char* end = AppendLogDataLine(line, record, m_header);
    return WriteAll(line, static_cast<size_t>(end - line));
}

LogFileResult CLogFileStream::AppendLines(const char* data, size_t size) {
    if (!m_file.isOpen()) {
        return LogFileResult::Failure(QStringLiteral("The log file is not open."));
    }
    return WriteAll(data, size);
}

LogFileResult CLogFileStream::WriteAll(const char* data, size_t size) {
    // A short write counts as a failure; the file is closed, so later appends fail with the
    // not-open message.
    if (m_file.write(data, static_cast<qint64>(size)) != static_cast<qint64>(size)) {
        const QString reason = CannotWriteText(m_file.fileName(), m_file.errorString());
        m_file.close();
        return LogFileResult::Failure(reason);
    }
    // fdatasync sets errno, and strerror turns it into the reason reported with the path.
    if (m_bSync && ::fdatasync(m_file.handle()) != 0) {
        const QString reason =
            CannotWriteText(m_file.fileName(), QString::fromLocal8Bit(std::strerror(errno)));
        m_file.close();
        return LogFileResult::Failure(reason);
    }
    return LogFileResult::Success();
}

void CLogFileStream::Close() {
    // Open calls this first, so a stream that is opened again starts on a fresh file.
    if (m_file.isOpen()) {
        m_file.close();
    }
}
