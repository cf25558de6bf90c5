#pragma once
// The flash write with its guard, behind the window's "Flash write" button and voltaris-cli flash.
// Before the write a snapshot of the IC is taken and stored; the confirmation says how many writes the
// flash-write history holds for the IC's user ID; every attempt goes into the history (a refused one as
// "not started: ..."); and a write that succeeded is followed by a second snapshot. A snapshot that
// cannot be taken or stored stops the write unless the user chooses to go on without it.
//
// The transfer itself is the device operations' own (CFlashTransfer: its checks, questions, messages
// and results are unchanged). Its end reaches the guard through OnFlashWriteEnded, which the host
// connects to the transfer's end handler; the snapshot after the write runs reads of its own, so the
// host takes it once the report drain that ended the write is over (AfterSnapshotDue).

#include "snapshot/FlashHistory.h"
#include "snapshot/SnapshotStore.h"
#include "snapshot/SnapshotTaker.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class CDeviceOperations;
class CIniSetting;
class IPrompts;

struct FlashGuardOptions {
    // The window asks before the write. On the command line the command itself is the confirmation;
    // what the question would say goes to onNote instead.
    bool askConfirmation = true;
    // The answer to "go on without a snapshot?" when it is given in advance (a command-line option);
    // nothing: the user is asked.
    std::optional<bool> goOnWithoutSnapshot;
};

enum class FlashGuardStart {
    Started,               // the transfer runs
    NotPossible,           // no sub board, a demo mode, no image, a transfer under way: the transfer's checks said so
    SubBoardLost,          // the sub board went away during the snapshot
    NoSnapshot,            // no snapshot could be kept, and the user chose not to go on without one
    Cancelled,             // the user cancelled the snapshot before the write, and with it the write
    NotConfirmed,          // the user did not confirm the write
    IdChangeNotConfirmed,  // the transfer's own question about a changed ID was answered No
};

class CFlashWriteGuard {
public:
    CFlashWriteGuard(CDeviceOperations& ops, IPrompts& prompts, const CIniSetting& setting, QString settingsPath,
                     CSnapshotStore store, FlashGuardOptions options = {});

    // "Flash write": snapshot, confirmation, history line, then the transfer's OnFlashWrite.
    FlashGuardStart Start(ISnapshotProgress& progress);
    // How the last Start ended.
    FlashGuardStart LastStart() const { return m_lastStart; }
    // The transfer's end handler: the history line takes the result.
    void OnFlashWriteEnded(const QString& result);
    // A successful write still waits for its snapshot after the write.
    bool AfterSnapshotDue() const { return m_bAfterDue; }
    void TakeAfterSnapshot(ISnapshotProgress& progress);

    // News that needs no answer: where a snapshot was stored, how often the IC was written (the window
    // shows these in its questions; the command line prints them).
    std::function<void(const QString&)> onNote;
    // The clock of the history and the snapshots (tests replace it).
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    const CSnapshotStore& Store() const { return m_store; }
    // The snapshots stored for the last write; empty when none was.
    const QString& BeforePath() const { return m_strBeforePath; }
    const QString& AfterPath() const { return m_strAfterPath; }

private:
    void Note(const QString& text) const;
    void Record(const QString& result);
    void Update(const FlashHistoryEntry& changed);
    SnapshotTaking TakeSnapshot(ISnapshotProgress& progress);
    FlashGuardStart StartGuarded(ISnapshotProgress& progress);

    CDeviceOperations& m_ops;
    IPrompts& m_prompts;
    const CIniSetting& m_setting;
    QString m_settingsPath;
    CSnapshotStore m_store;
    CFlashHistory m_history;
    FlashGuardOptions m_options;

    FlashHistoryEntry m_entry; // the line of the write under way, as the file holds it
    bool m_bWriting = false;   // a write started here has not ended
    bool m_bAfterDue = false;
    FlashGuardStart m_lastStart = FlashGuardStart::NotPossible;
    QString m_strBeforePath;
    QString m_strAfterPath;
};
