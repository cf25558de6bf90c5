/*
 * Runs AnalyseAccuracy on its own thread from construction. The progress callback stores the
 * progress and reports the cancel flag, and TakeReport joins the thread before moving the report
 * out.
 */
#include "analysis/AccuracyTask.h"

#include <pthread.h>

CAccuracyTask::CAccuracyTask(CLogRecordsSnapshot records, const AccuracyOptions& options)
    : m_records(std::move(records)), m_options(options), m_thread(&CAccuracyTask::Run, this) {}

CAccuracyTask::~CAccuracyTask() {
    Cancel();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CAccuracyTask::Run() {
    pthread_setname_np(pthread_self(), "Accuracy");
    m_report = AnalyseAccuracy(m_records, m_options, [this](double done) {
        m_progress.store(done);
        return !m_cancel.load();
    });
    // Set even after a cancel, so Done() turns true either way.
    m_progress.store(1.0);
    m_done.store(true);
}

AccuracyReport CAccuracyTask::TakeReport() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
    return std::move(m_report);
}
