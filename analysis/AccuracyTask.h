#pragma once
// The accuracy analysis on a thread of its own, so a window stays responsive over a large log: it
// works on a snapshot of the records (the window goes on appending to, or clearing, the log), is asked
// for its progress and whether it is done, and can be cancelled at any time; the analysis looks at
// the cancel flag every 65536 records, so a cancel or the destructor waits only that long.

#include "analysis/Accuracy.h"
#include "log/LogRecords.h"

#include <atomic>
#include <thread>

class CAccuracyTask {
public:
    // Starts the analysis at once.
    CAccuracyTask(CLogRecordsSnapshot records, const AccuracyOptions& options);
    // Cancels a running analysis and waits for its thread.
    ~CAccuracyTask();
    CAccuracyTask(const CAccuracyTask&) = delete;
    CAccuracyTask& operator=(const CAccuracyTask&) = delete;

    double Progress() const { return m_progress.load(); } // 0..1
    bool Done() const { return m_done.load(); }
    void Cancel() { m_cancel.store(true); }
    // Waits for the thread (at once when Done()) and hands over the report; once only.
    AccuracyReport TakeReport();

private:
    void Run();

    CLogRecordsSnapshot m_records;
    AccuracyOptions m_options;
    AccuracyReport m_report; // written by the thread until m_done, read after the join
    std::atomic<double> m_progress{0};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread; // last: started when everything above exists
};
