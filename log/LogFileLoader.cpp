/*
 * Loads a log text file into records, reading big blocks and cutting them into lines at each LF.
 * The block buffer carries an unfinished line over to the next read, and doubles whenever one line
 * fills it. A marker line sets extendedFile for every later data line. Each data line is taken
 * from the sink, parsed in place and handed back. Open must come before each Load, because Load
 * closes the file on every exit.
 */
#include "log/LogFileLoader.h"

#include "common/CrtConvert.h"
#include "log/LogFileOutput.h"
#include "log/LogFileParser.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

constexpr size_t kBlock = size_t{1} << 20;
// How many lines pass between two looks at the clock: cheap enough per line, fine enough for the slice.
constexpr unsigned kLinesPerClockCheck = 64;

// The record array as a sink: records are parsed in place, in its chunks.
class CRecordArraySink final : public ILogRecordSink {
public:
    CRecordArraySink(CLogRecords& records, int messageRows) : m_records(records), m_messageRows(messageRows) {}

    // The record lives in the record array itself, zero-filled, so the parser writes into its
    // final place.
    LOGDATA& NextRecord() override { return m_records.AppendZeroed(); }
    void RecordRead(LOGDATA& record, bool) override {
        // The index is the record's position once appended: with messageRows 3, the first record
        // (size 1) gets ListRow 3.
        record.ListRow = m_messageRows + static_cast<int>(m_records.size() - 1);
    }

private:
    CLogRecords& m_records;
    int m_messageRows;
};

} // namespace

CLogFileLoader::CLogFileLoader(ITickSource* tick) : m_tick(tick) {}

ITickSource& CLogFileLoader::Tick() {
    // Without an injected tick the member system clock is used.
    return m_tick ? *m_tick : m_systemTick;
}

LogFileResult CLogFileLoader::Open(const QString& path) {
    // A second Open drops the file opened before.
    if (m_file.isOpen()) {
        m_file.close();
    }
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        return LogFileResult::Failure(CannotOpenText(path, m_file.errorString()));
    }
    // The length is fixed here; a file that grows during the load is caught by the clamp below.
    m_length = m_file.size();
    return LogFileResult::Success();
}

LogLoadResult CLogFileLoader::Load(CLogRecords& records, int messageRows, bool extendedProgram,
                                   const LogLoadCallbacks& callbacks) {
    CRecordArraySink sink(records, messageRows);
    return Load(sink, extendedProgram, callbacks);
}

LogLoadResult CLogFileLoader::Load(ILogRecordSink& sink, bool extendedProgram, const LogLoadCallbacks& callbacks) {
    LogLoadResult result;
    // A Load without a successful Open, or a second Load after the first closed the file, ends
    // here.
    if (!m_file.isOpen()) {
        result.readError = true;
        result.error = QStringLiteral("The log file is not open.");
        return result;
    }

    size_t capacity = kBlock;
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    size_t have = 0;      // bytes in the buffer
    qint64 bufferPos = 0; // file position of buffer[0]
    bool atEnd = false;
    bool stop = false;
    int lastPercent = -1;
    unsigned linesSinceClock = 0;
    uint32_t sliceStart = Tick().Now();

    auto checkSlice = [&] {
        if (callbacks.letEventsThrough && Tick().Now() - sliceStart >= kEventSliceMs) {
            callbacks.letEventsThrough();
            sliceStart = Tick().Now();
        }
    };

    // One line without its LF; `endPos` is the file position just after it.
    auto handleLine = [&](std::string_view raw, qint64 endPos) {
        // The clock is looked at every 64th line of any kind, not only data lines.
        if (++linesSinceClock == kLinesPerClockCheck) {
            linesSinceClock = 0;
            checkSlice();
        }
        const std::string_view line = TrimCSpace(raw);
        // Lines that are neither marker nor data are skipped without a record.
        switch (ClassifyLogLine(line)) {
        case LogLineKind::Marker:
            result.extendedFile = true;
            return;
        case LogLineKind::Data:
            break;
        default:
            return;
        }
        LOGDATA& record = sink.NextRecord();
        // The extended flag is the state read so far: a marker after some data lines changes only
        // the lines that follow it.
        ParseLogDataLine(line, result.extendedFile, extendedProgram, record);
        sink.RecordRead(record, result.extendedFile);
        ++result.dataLines;
        if (result.dataLines % 10 == 0 && callbacks.progress) {
            const qint64 percent =
                m_length > 0 ? std::clamp<qint64>(endPos * 100 / m_length, 0, 100) : qint64{100};
            if (percent != lastPercent) {
                lastPercent = static_cast<int>(percent);
                callbacks.progress(lastPercent);
            }
        }
        // The abort is seen after the record is complete, so the record just read stays.
        if (callbacks.aborted && callbacks.aborted()) {
            result.aborted = true;
            stop = true;
        }
    };

    while (!stop) {
        // A full buffer means the last pass found no LF and consumed nothing: a line of 1 MiB
        // without one grows the buffer to 2 MiB.
        if (have == capacity) {
            // A line longer than the buffer: make room for the rest of it.
            capacity *= 2;
            auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
            std::memcpy(bigger.get(), buffer.get(), have);
            buffer = std::move(bigger);
        }
        const qint64 n = m_file.read(buffer.get() + have, static_cast<qint64>(capacity - have));
        if (n < 0) {
            result.readError = true;
            result.error = CannotReadText(m_file.fileName(), m_file.errorString());
            break;
        }
        // A read of 0 bytes marks the end of the file.
        atEnd = n == 0;
        have += static_cast<size_t>(n);

        const char* data = buffer.get();
        size_t start = 0;
        while (!stop && start < have) {
            const void* nl = std::memchr(data + start, '\n', have - start);
            if (!nl) {
                break;
            }
            const size_t end = static_cast<size_t>(static_cast<const char*>(nl) - data);
            handleLine(std::string_view(data + start, end - start), bufferPos + static_cast<qint64>(end + 1));
            start = end + 1;
        }
        // A final line without a LF is still handled, ending at the file position of the buffer's
        // end.
        if (atEnd && !stop && start < have) {
            // The last line has no line end.
            handleLine(std::string_view(data + start, have - start), bufferPos + static_cast<qint64>(have));
            start = have;
        }
        if (atEnd) {
            break;
        }
        // The unfinished tail moves to the front and bufferPos advances by the consumed bytes, so
        // end positions stay file offsets.
        std::memmove(buffer.get(), data + start, have - start);
        have -= start;
        bufferPos += static_cast<qint64>(start);
        if (!stop) {
            checkSlice();
        }
    }
    // The file is closed after an abort or a read error too, with the records read so far kept.
    m_file.close();
    return result;
}
