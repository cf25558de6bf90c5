/*
 * Runs the snapshot menu items and the guarded flash write as synchronous calls that may open
 * modal dialogs. A counter, m_nBusy, is raised by CBusyScope for the length of a snapshot, a
 * restore or the guard's work. IsBusy reports this counter, and the IC-touching actions read it to
 * refuse a second job. IcInUse adds the device's own state: measuring, flash writing or block
 * writing. The end of a flash write arrives through the transfer's handler, which defers the
 * after-write snapshot to a later event-loop turn.
 */
#include "snapshot/ui/SnapshotActions.h"

#include "common/Prompts.h"
#include "device/DeviceOperations.h"
#include "snapshot/SnapshotRestore.h"
#include "snapshot/SnapshotTaker.h"
#include "snapshot/ui/CompareSnapshotsDlg.h"
#include "snapshot/ui/FlashHistoryDlg.h"
#include "snapshot/ui/SnapshotProgress.h"

#include <QDir>
#include <QTimer>

// Raises the counter on construction and lowers it on destruction, so every return path leaves it
// as found. It cannot be copied, so each increment gets exactly one decrement.
class CSnapshotActions::CBusyScope {
public:
    explicit CBusyScope(int& busy) : m_busy(busy) { ++m_busy; }
    ~CBusyScope() { --m_busy; }
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;

private:
    int& m_busy;
};

// m_guard receives m_store, which is declared, and so built, before m_guard.
CSnapshotActions::CSnapshotActions(const Setup& setup)
    : m_ops(setup.ops), m_prompts(setup.prompts), m_setting(setup.setting), m_strSettingsPath(setup.settingsPath),
      m_window(setup.window), m_store(setup.storeFolder),
      m_guard(setup.ops, setup.prompts, setup.setting, setup.settingsPath, m_store) {
    // The handler captures this, which is why the destructor clears it.
    m_ops.Transfer().SetFlashWriteEndedHandler([this](const QString& result) {
        m_guard.OnFlashWriteEnded(result);
        // m_window is a QPointer: with no window left, nothing is scheduled. Because the timer is
        // tied to the window, a pending call is dropped if the window goes first.
        if (m_guard.AfterSnapshotDue() && m_window) {
            // The end came in the middle of the report drain; the snapshot's reads need a drain of
            // their own, so it starts once this one is over.
            QTimer::singleShot(0, m_window.data(), [this] { TakeAfterSnapshot(); });
        }
    });
}

CSnapshotActions::~CSnapshotActions() {
    // Once cleared, the transfer can no longer call a lambda that holds a dangling this.
    m_ops.Transfer().SetFlashWriteEndedHandler({});
}

bool CSnapshotActions::IcFree() const {
    // Both our own counter and the device's state must be idle.
    return m_nBusy == 0 && !IcInUse();
}

bool CSnapshotActions::IcInUse() const {
    return m_ops.Context().link.m_bMeasuring.load() == 1 || m_ops.IsFlashWriting() || m_ops.Transfer().IsBlockWriting();
}

// Returns true when the caller must not start. It is silent when one of our jobs holds the
// counter, and shows an information message naming `what` when the device is busy. It returns
// false only when IcFree holds.
bool CSnapshotActions::RefuseWhileIcBusy(const QString& what) {
    if (m_nBusy > 0) {
        return true; // one of ours is under way and has its own window up
    }
    if (IcFree()) {
        return false;
    }
    m_prompts.Message(QStringLiteral("%1 is not possible while a measurement or a flash write runs.").arg(what),
                      QString(), PromptIcon::Information);
    return true;
}

// Only existing files are accepted. nullopt means the user cancelled.
std::optional<QString> CSnapshotActions::AskSnapshotFile(const QString& title) {
    FileDialogSpec request;
    request.title = title;
    request.filter = QStringLiteral("Snapshot Files (*.txt)|*.txt|All Files (*)|*||");
    request.mustExist = true;
    request.directory = m_store.Folder();
    QDir().mkpath(m_store.Folder()); // so the dialog can open there before the first snapshot
    return m_prompts.OpenFileName(request);
}

void CSnapshotActions::OnTakeSnapshot() {
    if (RefuseWhileIcBusy(QStringLiteral("An IC snapshot"))) {
        return;
    }
    // The scope is taken after the refusal check, so a refused call never counts as busy.
    const CBusyScope busy(m_nBusy);
    CSnapshotTaker taker(m_ops, m_prompts, m_setting, m_strSettingsPath);
    SnapshotTaking taking;
    {
        // The inner block destroys the progress window before any message box below appears.
        CSnapshotProgress progress(m_window.data(), QStringLiteral("IC snapshot"));
        taking = taker.Take(progress);
    }
    switch (taking.outcome) {
    case SnapshotOutcome::Taken:
        break;
    case SnapshotOutcome::NoSubBoard:
        m_prompts.Message(QStringLiteral("Sub board was not found"), QString(), PromptIcon::Warning);
        return;
    case SnapshotOutcome::Stopped:
    case SnapshotOutcome::Cancelled:
        return; // the user's own choice: nothing is saved
    // Every other outcome is a failure, reported with the taker's reason.
    default:
        m_prompts.Message(QStringLiteral("%1\nNothing was saved.").arg(taking.reason), QString(), PromptIcon::Warning);
        return;
    }
    QString error;
    // An empty path means the store failed, with the reason in error.
    const QString path = m_store.Store(taking.snapshot, QStringLiteral("snapshot"), &error);
    if (path.isEmpty()) {
        m_prompts.Message(QStringLiteral("The snapshot could not be saved:\n%1").arg(error), QString(),
                          PromptIcon::Warning);
        return;
    }
    QString text = QStringLiteral("IC snapshot saved:\n%1").arg(path);
    // For example, 3 unread values add "3 values are recorded as unread.".
    if (const int unread = taking.snapshot.UnreadCount(); unread > 0) {
        text += unread == 1 ? QStringLiteral("\n1 value is recorded as unread.")
                            : QStringLiteral("\n%1 values are recorded as unread.").arg(unread);
    }
    m_prompts.Message(text, QString(), PromptIcon::Information);
}

// Comparing reads only files, so it neither checks nor raises the busy counter.
void CSnapshotActions::OnCompareSnapshots() {
    const std::optional<QString> pathA = AskSnapshotFile(QStringLiteral("Compare snapshots: first snapshot (A)"));
    if (!pathA) {
        return;
    }
    // A is parsed before B is asked for, so a bad first file ends the action early.
    const SnapshotParse a = LoadSnapshotFile(*pathA);
    if (!a.snapshot) {
        m_prompts.Message(QStringLiteral("The file cannot be compared:\n%1").arg(a.error), QString(),
                          PromptIcon::Warning);
        return;
    }
    const std::optional<QString> pathB = AskSnapshotFile(QStringLiteral("Compare snapshots: second snapshot (B)"));
    if (!pathB) {
        return;
    }
    const SnapshotParse b = LoadSnapshotFile(*pathB);
    if (!b.snapshot) {
        m_prompts.Message(QStringLiteral("The file cannot be compared:\n%1").arg(b.error), QString(),
                          PromptIcon::Warning);
        return;
    }
    CCompareSnapshotsDlg dialog(*a.snapshot, *pathA, *b.snapshot, *pathB, &m_prompts, m_window.data());
    dialog.exec();
}

void CSnapshotActions::OnFlashWriteHistory() {
    // The history file comes from the store, and its snapshots lie beside it.
    CFlashHistoryDlg dialog(m_store.HistoryPath(), &m_prompts, m_window.data());
    dialog.exec();
}

void CSnapshotActions::OnRestoreSnapshot() {
    if (RefuseWhileIcBusy(QStringLiteral("A restore"))) {
        return;
    }
    // The counter is raised before the file dialog, so the window reports busy while the dialog is
    // open.
    const CBusyScope busy(m_nBusy);
    const std::optional<QString> path = AskSnapshotFile(QStringLiteral("Restore from snapshot"));
    if (!path) {
        return;
    }
    const SnapshotParse parsed = LoadSnapshotFile(*path);
    if (!parsed.snapshot) {
        m_prompts.Message(QStringLiteral("The snapshot cannot be used:\n%1\nNothing was written.").arg(parsed.error),
                          QString(), PromptIcon::Warning);
        return;
    }
    if (IcInUse()) { // a measurement may have been started while the file dialog was open
        return;
    }
    // The note lives until the end of the method, covering the whole Restore call. Its destructor
    // then gives the focus back.
    const CBusyNote note(m_window.data(), QStringLiteral("Restore from snapshot"),
                         QStringLiteral("Reading and writing the IC ..."));
    CSnapshotRestore(m_ops, m_prompts).Restore(*parsed.snapshot);
}

void CSnapshotActions::OnFlashWrite() {
    // Only our own counter is checked before the guard takes over. The counter and the progress
    // window stay up for the whole of m_guard.Start.
    if (m_nBusy > 0) {
        return;
    }
    const CBusyScope busy(m_nBusy);
    CSnapshotProgress progress(m_window.data(), QStringLiteral("IC snapshot before the flash write"));
    m_guard.Start(progress);
}

void CSnapshotActions::TakeAfterSnapshot() {
    // This runs later from the timer, so whether the snapshot is still due is checked again.
    if (!m_guard.AfterSnapshotDue()) {
        return;
    }
    const CBusyScope busy(m_nBusy);
    CSnapshotProgress progress(m_window.data(), QStringLiteral("IC snapshot after the flash write"));
    m_guard.TakeAfterSnapshot(progress);
}
