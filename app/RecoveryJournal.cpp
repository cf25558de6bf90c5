/*
 * Keeps the journal file in step with a running measurement. Own takes the lock file, and every
 * other step depends on it. Begin opens the stream and hands the old records to a
 * CJournalBackfill. Append either queues lines for that thread or, once the thread is done, takes
 * the stream back and writes directly. Discard cancels the thread before closing the stream, so
 * the two never write at once.
 */
#include "app/RecoveryJournal.h"

#include "common/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

CRecoveryJournal::CRecoveryJournal(QString path) : m_path(std::move(path)) {}

CRecoveryJournal::~CRecoveryJournal() {
    // Not a normal end: the journal is left for the next start, so it is made whole first.
    WaitWritten();
    m_stream.Close();
}

QString CRecoveryJournal::DefaultPath() {
    return UserStateFolder() + QStringLiteral("/Recovery.log");
}

bool CRecoveryJournal::Own() {
    if (m_bOwned) {
        return true;
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (!m_lock) {
        m_lock = std::make_unique<QLockFile>(m_path + QStringLiteral(".lock"));
        // Only a lock whose process is gone is stale, however old it is: a measurement may run for weeks.
        m_lock->setStaleLockTime(0);
    }
    // Zero timeout: a lock held by a live instance fails at once instead of waiting.
    m_bOwned = m_lock->tryLock(0);
    return m_bOwned;
}

bool CRecoveryJournal::HasOrphan() {
    return Own() && !IsActive() && QFileInfo::exists(m_path);
}

void CRecoveryJournal::DropPartialLine() {
    if (!Own() || IsActive()) {
        return;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadWrite)) {
        return;
    }
    const qint64 size = file.size();
    const qint64 tail = std::min<qint64>(size, static_cast<qint64>(kMaxLogLineBytes));
    if (tail == 0 || !file.seek(size - tail)) {
        return;
    }
    const QByteArray last = file.read(tail);
    if (last.endsWith('\n')) {
        return;
    }
    const qsizetype nl = last.lastIndexOf('\n');
    // Example, assuming the whole file fits in the tail: "ab\ncd" has size 5 and its last newline
    // at index 2, so it is cut to 5-5+2+1 = 3 bytes, "ab\n"; a tail with no newline is dropped
    // entirely.
    file.resize(nl < 0 ? size - tail : size - tail + nl + 1);
}

LogFileResult CRecoveryJournal::Begin(const LogFileHeader& header, const CLogRecords& records) {
    if (!Own()) {
        return LogFileResult::Failure(
            QStringLiteral("Another Voltaris keeps the recovery journal %1.").arg(m_path));
    }
    // A backfill from an earlier Begin is cancelled before the stream is reopened, because that
    // thread still writes to it.
    EndBackfill();
    const LogFileResult result = m_stream.Open(m_path, header);
    if (!result.ok) {
        // Since the lock is owned here, Discard also deletes the file, so a failed Begin leaves no
        // journal behind.
        Discard();
        return result;
    }
    m_bActive = true;
    m_header = header;
    if (!records.empty()) {
        // std::exchange applies the test hold once and clears it for later calls to Begin.
        m_pBackfill = std::make_unique<CJournalBackfill>(m_stream, header, records.Snapshot(),
                                                         std::exchange(m_bHoldNextBackfill, false));
    }
    return result;
}

void CRecoveryJournal::Append(const LOGDATA& record) {
    if (!m_bActive) {
        return;
    }
    if (m_pBackfill) {
        char line[kMaxLogLineBytes];
        const char* end = AppendLogDataLine(line, record, m_header);
        // While the thread still runs, the line joins its queue, and this thread must not touch
        // the stream.
        if (m_pBackfill->Defer(line, static_cast<size_t>(end - line))) {
            return;
        }
        // The old records are all written: the stream is this thread's again.
        const LogFileResult written = m_pBackfill->Finish();
        m_pBackfill.reset();
        if (!written.ok) {
            Discard();
            return;
        }
    }
    if (!m_stream.Append(record).ok) {
        Discard();
    }
}

bool CRecoveryJournal::WaitWritten() {
    if (m_pBackfill) {
        const LogFileResult written = m_pBackfill->Finish();
        m_pBackfill.reset();
        if (!written.ok) {
            Discard();
        }
    }
    return m_bActive;
}

void CRecoveryJournal::EndBackfill() {
    if (m_pBackfill) {
        m_pBackfill->Cancel();
        m_pBackfill.reset();
    }
}

void CRecoveryJournal::Discard() {
    EndBackfill();
    m_stream.Close();
    m_bActive = false;
    if (m_bOwned) {
        QFile::remove(m_path);
    }
}
