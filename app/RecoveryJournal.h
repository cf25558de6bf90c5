#pragma once
// The recovery journal: while a measurement runs, the log is also kept in a file of the log text
// format, its header first, then one line written through to the system per record, so a process
// that dies (killed, crashed, the session ended under it) leaves the log of its measurement behind.
// A normal stop or exit removes the file; a journal found at start is the log of an interrupted
// measurement.
//
// The records the log already holds when a journal begins are written by a thread of their own
// (CJournalBackfill), so the window thread pays only for the header and then for each new record,
// however long the log is; new records that come meanwhile are written after the old ones. A
// process that dies before that thread is through leaves the records written so far.
//
// One journal serves all instances of the program of one user. A lock file beside it, held from the
// first use until the object goes, keeps a second instance away from it: that instance neither
// offers another's live journal for recovery nor writes one of its own. A lock left by a process
// that has died is taken over.

#include "app/JournalBackfill.h"
#include "log/LogFileResult.h"
#include "log/LogFileWriter.h"
#include "log/LogRecords.h"

#include <QLockFile>
#include <QString>

#include <memory>

class CRecoveryJournal {
public:
    explicit CRecoveryJournal(QString path);
    ~CRecoveryJournal(); // completes and closes the file, keeps it, releases the lock
    CRecoveryJournal(const CRecoveryJournal&) = delete;
    CRecoveryJournal& operator=(const CRecoveryJournal&) = delete;

    // "Recovery.log" in the user's state folder ($XDG_STATE_HOME, else ~/.local/state) under "Voltaris".
    static QString DefaultPath();

    const QString& Path() const { return m_path; }
    // True when a journal left by an earlier run is there and this instance owns the journal.
    bool HasOrphan();
    // Cuts an orphan back to its last complete line: a process killed in the middle of a write leaves
    // a line that is not a record.
    void DropPartialLine();
    // Starts a journal holding `records` (the log as it stands) under `header`; an older journal is
    // replaced. Fails when another instance owns the journal or the file cannot be created; the
    // records themselves are written in the background, and a failure there ends the journal as a
    // failed Append does.
    LogFileResult Begin(const LogFileHeader& header, const CLogRecords& records);
    // Adds one record. A write that fails ends the journal (the file is removed): a half-written
    // journal is worth less than none, and the measurement itself goes on.
    void Append(const LOGDATA& record);
    // Ends the journal and removes the file (a normal stop or exit; also an orphan once dealt with).
    void Discard();
    bool IsActive() const { return m_bActive; }

    // Waits until the records Begin was given, and those appended since, are in the file (or the
    // journal has ended); false when it has ended.
    bool WaitWritten();
    // Test hook: the next Begin's background writer waits for WaitWritten (or the journal's end).
    void HoldNextBackfillForTest() { m_bHoldNextBackfill = true; }

private:
    bool Own();
    void EndBackfill(); // cancels a backfill that runs and takes the stream back

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_bOwned = false;
    bool m_bActive = false;
    bool m_bHoldNextBackfill = false;
    LogFileHeader m_header;
    CLogFileStream m_stream;
    std::unique_ptr<CJournalBackfill> m_pBackfill; // while the old records are written
};
