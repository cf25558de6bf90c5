#pragma once
// Loading a log text file of either mode into the record array.
//
// Opening and loading are separate steps: the window clears the current log only after Open()
// succeeded, so a file that cannot be read never costs the user the log on screen. The load reads
// big blocks and parses them in place; it calls back for progress, for the abort flag and, time-sliced,
// to let the window process its events.

#include "common/Tick.h"
#include "log/LogFileResult.h"
#include "log/LogRecords.h"

#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

struct LogLoadCallbacks {
    // The percentage of the file read (by bytes), offered every 10th data line and only when it changed.
    std::function<void(int percent)> progress;
    // Asked after each data line; true stops the load (the record just read stays).
    std::function<bool()> aborted;
    // Called about every kEventSliceMs of loading (never per line), so that the window can repaint
    // and the Abort button gets through.
    std::function<void()> letEventsThrough;
};

// Where the loader puts the records it reads: the record array, or another front end's own storage.
class ILogRecordSink {
public:
    virtual ~ILogRecordSink() = default;
    // A zero-filled record for the next data line to be parsed into.
    virtual LOGDATA& NextRecord() = 0;
    // The record NextRecord returned is filled. `extendedFile`: an extended-mode marker has been
    // read so far (a marker may stand after data lines in a damaged file).
    virtual void RecordRead(LOGDATA& record, bool extendedFile) = 0;
};

struct LogLoadResult {
    size_t dataLines = 0; // records appended (the graph cursor counts these)
    bool aborted = false;
    bool extendedFile = false; // the file carried the extended-mode marker
    bool readError = false;    // the file failed mid-read; the records read before it stay
    QString error;             // the reason, when readError
};

class CLogFileLoader {
public:
    static constexpr uint32_t kEventSliceMs = 40;

    // `tick` (not owned) times the event slices; nullptr uses the system clock.
    explicit CLogFileLoader(ITickSource* tick = nullptr);

    // Opens the file for reading; on failure the reason names the path.
    LogFileResult Open(const QString& path);
    // The length of the opened file in bytes, taken at Open (progress is measured against it).
    qint64 FileLength() const { return m_length; }

    // Reads the opened file to its end (or until aborted, or a read error) and closes it. Each data
    // line becomes a record appended to `records` with ListRow = messageRows + its index, i.e. the row
    // count of a list that holds `messageRows` message rows and one row per record.
    // `extendedProgram`: fill the log items too (the program runs in extended mode).
    LogLoadResult Load(CLogRecords& records, int messageRows, bool extendedProgram,
                       const LogLoadCallbacks& callbacks = {});
    // The same, with each record handed to `sink`.
    LogLoadResult Load(ILogRecordSink& sink, bool extendedProgram, const LogLoadCallbacks& callbacks = {});

private:
    ITickSource& Tick();

    ITickSource* m_tick;
    CSystemTick m_systemTick;
    QFile m_file;
    qint64 m_length = 0;
};
