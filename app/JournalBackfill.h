#pragma once
// Writes the records a log already holds into a freshly opened recovery journal on a thread of its
// own, so starting a measurement with a long log costs the window thread only the header. Records
// that come in meanwhile are handed over as formatted lines and written after the old ones; once all
// are written the thread ends and the stream is the caller's again.

#include "log/LogFileResult.h"
#include "log/LogFileWriter.h"
#include "log/LogRecords.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class CJournalBackfill {
public:
    // Starts the thread. `stream` is open with `header` written and belongs to the thread until
    // Defer has returned false (or Finish / Cancel has returned).
    CJournalBackfill(CLogFileStream& stream, const LogFileHeader& header, CLogRecordsSnapshot records,
                     bool held = false);
    ~CJournalBackfill(); // Cancel
    CJournalBackfill(const CJournalBackfill&) = delete;
    CJournalBackfill& operator=(const CJournalBackfill&) = delete;

    // A new record's line, to be written after the old records. False once the thread has written
    // everything (or failed): the line was not taken and the stream is the caller's again.
    bool Defer(const char* line, size_t size);
    // Waits for everything handed over to be written and the thread to end; the write's outcome.
    LogFileResult Finish();
    // Stops the thread at its next step and waits for it; what was written stays.
    void Cancel();

    // Test hook: a backfill started held writes nothing until released (or cancelled).
    void Release();

private:
    void Run();
    bool Write(const char* data, size_t size); // thread; false after a failure or a cancel

    CLogFileStream& m_stream;
    const LogFileHeader m_header;
    const CLogRecordsSnapshot m_records;
    std::atomic<bool> m_bCancel{false};

    std::mutex m_mutex;
    std::condition_variable m_cvRelease;
    bool m_bHeld;
    std::string m_deferred; // lines of new records, in order
    bool m_bDone = false;   // the thread writes no more; the stream is the caller's
    LogFileResult m_result = LogFileResult::Success();

    std::thread m_thread; // last: started when everything above exists
};
