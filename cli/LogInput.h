#pragma once
// The log file a file command reads, and the stretch of it that --from and --to choose.

#include "log/LogFileLoader.h"
#include "log/LogRecords.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>

struct CliContext;

struct LogInput {
    CLogRecords records;
    bool extendedFile = false; // the file carried the extended-mode marker
};

// A log file read on a thread of its own, started before a command's slower start-up (the plot
// command's GUI application) so that the two overlap. Destroying it stops the read at the next line
// and waits for the thread.
class CLogPreload {
public:
    explicit CLogPreload(const QString& path);
    ~CLogPreload();
    CLogPreload(const CLogPreload&) = delete;
    CLogPreload& operator=(const CLogPreload&) = delete;

    const QString& Path() const { return m_path; }

    struct Outcome {
        LogFileResult opened;
        LogLoadResult loaded;
        LogInput log;
    };
    // Waits for the read to end and gives its outcome.
    Outcome& Wait();

private:
    QString m_path;
    std::atomic<bool> m_abort{false};
    Outcome m_outcome;
    std::thread m_thread;
};

// Loads `path` as the extended-mode window does: the normal-mode figures and the items both, from
// either kind of file (taking the preloaded outcome when the context holds one of this file).
// Returns an exit status (after printing why) when the file cannot be read.
std::optional<int> LoadLogInput(CliContext& c, const QString& path, LogInput& log);

// --from TIME and --to TIME ("YYYY/MM/DD HH:MM:SS" as in the log). The records they choose are
// RangeByTime(records, fromS, toS): from the first record stamped at or after --from to the last one
// stamped at or before --to; the whole log without them.
struct TimeBounds {
    std::optional<int64_t> fromS;
    std::optional<int64_t> toS;
};
// Returns a usage status (after printing why) for a malformed time.
std::optional<int> ParseTimeBounds(CliContext& c, TimeBounds& bounds);

// "no records between FROM and TO", for a warning when the options chose no record.
QString EmptyRangeText(const CliContext& c);
