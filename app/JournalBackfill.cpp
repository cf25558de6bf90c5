#include "app/JournalBackfill.h"

#include <pthread.h>

#include <utility>
#include <vector>

namespace {

// The old records go out in writes of about this size; the thread looks at the cancel flag between them.
constexpr size_t kWriteBytes = 256 * 1024;

} // namespace

CJournalBackfill::CJournalBackfill(CLogFileStream& stream, const LogFileHeader& header,
                                   CLogRecordsSnapshot records, bool held)
    : m_stream(stream), m_header(header), m_records(std::move(records)), m_bHeld(held) {
    m_thread = std::thread(&CJournalBackfill::Run, this);
}

CJournalBackfill::~CJournalBackfill() {
    Cancel();
}

bool CJournalBackfill::Defer(const char* line, size_t size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bDone) {
        return false;
    }
    m_deferred.append(line, size);
    return true;
}

LogFileResult CJournalBackfill::Finish() {
    Release();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_result;
}

void CJournalBackfill::Cancel() {
    m_bCancel.store(true);
    Finish();
}

void CJournalBackfill::Release() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bHeld = false;
    }
    m_cvRelease.notify_all();
}

bool CJournalBackfill::Write(const char* data, size_t size) {
    if (m_bCancel.load()) {
        return false;
    }
    const LogFileResult written = m_stream.AppendLines(data, size);
    if (!written.ok) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_result = written;
        return false;
    }
    return true;
}

void CJournalBackfill::Run() {
    pthread_setname_np(pthread_self(), "JournalBackfill");
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cvRelease.wait(lock, [this] { return !m_bHeld; });
    }
    std::vector<char> buffer(kWriteBytes + kMaxLogLineBytes);
    char* end = buffer.data();
    bool ok = true;
    for (size_t i = 0; ok && i < m_records.size(); ++i) {
        end = AppendLogDataLine(end, m_records[i], m_header);
        if (static_cast<size_t>(end - buffer.data()) >= kWriteBytes) {
            ok = Write(buffer.data(), static_cast<size_t>(end - buffer.data()));
            end = buffer.data();
        }
    }
    if (ok && end != buffer.data()) {
        ok = Write(buffer.data(), static_cast<size_t>(end - buffer.data()));
    }
    // Then the lines of the records that came meanwhile; the stream goes back to the caller only
    // when none is left, under the lock Defer takes, so no line can slip in behind.
    std::string pending;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!ok || m_deferred.empty()) {
                m_bDone = true;
                return;
            }
            pending.swap(m_deferred);
            m_deferred.clear();
        }
        ok = Write(pending.data(), pending.size());
        pending.clear();
    }
}
