/*
 * Runs a flash write behind a snapshot, a confirmation and a history line. Start hands over to
 * StartGuarded, which fills m_entry with the attempt's details and takes and stores a snapshot
 * before the write. It then asks or notes, and calls the device operations' OnFlashWrite; past the
 * first checks, every way out appends one history line, "not started: ..." for a refusal and
 * "interrupted" once the transfer runs. m_entry mirrors that line as the file holds it, so
 * OnFlashWriteEnded and TakeAfterSnapshot can find it and replace it through Update.
 * TakeAfterSnapshot acts only after OnFlashWriteEnded has seen the exact success result.
 */
#include "snapshot/FlashWriteGuard.h"

#include "common/Prompts.h"
#include "common/TextFormat.h"
#include "device/DeviceOperations.h"

#include <QFileInfo>

namespace {

// Pins the time to its own current UTC offset, so the history text carries that offset along with
// the milliseconds.
QString HistoryTimeText(const QDateTime& time) {
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

} // namespace

// Members are built in declaration order, and m_store comes before m_history, so HistoryPath is
// read from the store already moved in.
CFlashWriteGuard::CFlashWriteGuard(CDeviceOperations& ops, IPrompts& prompts, const CIniSetting& setting,
                                   QString settingsPath, CSnapshotStore store, FlashGuardOptions options)
    : m_ops(ops), m_prompts(prompts), m_setting(setting), m_settingsPath(std::move(settingsPath)),
      m_store(std::move(store)), m_history(m_store.HistoryPath()), m_options(options) {}

// Without an onNote handler the text is dropped.
void CFlashWriteGuard::Note(const QString& text) const {
    if (onNote) {
        onNote(text);
    }
}

// A fresh taker for each snapshot, given the guard's clock, so snapshot times and history times
// come from the same `now`.
SnapshotTaking CFlashWriteGuard::TakeSnapshot(ISnapshotProgress& progress) {
    CSnapshotTaker taker(m_ops, m_prompts, m_setting, m_settingsPath);
    taker.now = now;
    return taker.Take(progress);
}

// m_entry takes the new line only when the append succeeded. After a failed append the file lacks
// the line; the later Replace then finds no equal line and adds one instead. The failure only
// warns, and the write is not stopped.
void CFlashWriteGuard::Record(const QString& result) {
    FlashHistoryEntry entry = m_entry;
    entry.result = result;
    QString error;
    if (!m_history.Append(entry, &error)) {
        m_prompts.Message(QStringLiteral("The flash-write history could not be written:\n%1").arg(error), QString(),
                          PromptIcon::Warning);
        return;
    }
    m_entry = entry;
}

// m_entry takes `changed` even when the replace fails. A later Update then looks for `changed`,
// does not find it, and adds a line.
void CFlashWriteGuard::Update(const FlashHistoryEntry& changed) {
    QString error;
    if (!m_history.Replace(m_entry, changed, &error)) {
        m_prompts.Message(QStringLiteral("The flash-write history could not be updated:\n%1").arg(error), QString(),
                          PromptIcon::Warning);
    }
    m_entry = changed;
}

FlashGuardStart CFlashWriteGuard::Start(ISnapshotProgress& progress) {
    m_lastStart = StartGuarded(progress);
    return m_lastStart;
}

FlashGuardStart CFlashWriteGuard::StartGuarded(ISnapshotProgress& progress) {
    DeviceContext& ctx = m_ops.Context();
    CFlashTransfer& transfer = m_ops.Transfer();
    // None of these cases gets a snapshot or a history line. m_bWriting stays false, so
    // OnFlashWriteEnded ignores whatever ends afterwards.
    if (ctx.demoMode || !ctx.SubBoardOpen() || !m_ops.HasFlashImage() || m_ops.IsFlashWriting() ||
        transfer.IsBlockWriting()) {
        // Nothing can reach an IC: the transfer's own checks say so ("Sub board was not found") or stay
        // silent, as they always have.
        m_ops.OnFlashWrite();
        // IsFlashWriting is read after the call, so Started means a transfer is now running.
        return m_ops.IsFlashWriting() ? FlashGuardStart::Started : FlashGuardStart::NotPossible;
    }
    // Clears the previous attempt, so BeforePath, AfterPath and AfterSnapshotDue describe only
    // this one.
    m_strBeforePath.clear();
    m_strAfterPath.clear();
    m_bAfterDue = false;
    m_entry = FlashHistoryEntry{};
    // Each column holds "unread" or "-" until its value is known.
    m_entry.time = HistoryTimeText(now());
    m_entry.model = SnapshotModelName(ctx.view.DetectedIcModel());
    m_entry.userId = QStringLiteral("unread");
    // Only the file's name goes into the history, without its folder.
    m_entry.file = QFileInfo(m_ops.FlashFile().FilePath()).fileName();
    m_entry.sha256 = m_ops.FlashFile().FileSha256();
    m_entry.idWritten = QStringLiteral("-");
    m_entry.before = QStringLiteral("-");
    m_entry.after = QStringLiteral("-");

    const SnapshotTaking before = TakeSnapshot(progress);
    const std::optional<uint32_t> userId = before.snapshot.userId; // read first, so known even if it stopped later
    if (userId) {
        m_entry.userId = UserIdText(*userId);
    }
    // The taker's reason, replaced below when the snapshot was taken but could not be stored.
    QString problem = before.reason;
    if (before.outcome == SnapshotOutcome::Taken) {
        QString error;
        // An empty path from Store means storing failed, and `error` says why.
        m_strBeforePath = m_store.Store(before.snapshot, QStringLiteral("before-flash"), &error);
        if (m_strBeforePath.isEmpty()) {
            problem = QStringLiteral("The snapshot could not be stored: %1").arg(error);
        } else {
            m_entry.before = QFileInfo(m_strBeforePath).fileName();
        }
    }
    // A missing or lost sub board stops the write outright: there is no question about going on
    // without a snapshot.
    if (before.outcome == SnapshotOutcome::NoSubBoard || before.outcome == SnapshotOutcome::SubBoardLost) {
        m_prompts.Message(QStringLiteral("Sub board was not found"), QStringLiteral("error"), PromptIcon::Warning);
        Record(QLatin1String(kHistoryNotStarted) + QStringLiteral("Sub board was not found"));
        return FlashGuardStart::SubBoardLost;
    }
    if (before.outcome == SnapshotOutcome::Cancelled) {
        Record(QLatin1String(kHistoryNotStarted) + QStringLiteral("snapshot cancelled"));
        return FlashGuardStart::Cancelled;
    }
    // Reached when the snapshot was not taken for a reason other than those above, or was taken
    // but not stored.
    if (m_strBeforePath.isEmpty()) {
        const QString question =
            QStringLiteral("No snapshot of the IC could be kept before the flash write:\n%1\n\n"
                           "Flash write without a snapshot?")
                .arg(problem);
        bool goOn = false;
        // An answer given in advance still shows the warning, but the user is not asked.
        if (m_options.goOnWithoutSnapshot) {
            m_prompts.Message(QStringLiteral("No snapshot of the IC could be kept before the flash write: %1")
                                  .arg(problem),
                              QString(), PromptIcon::Warning);
            goOn = *m_options.goOnWithoutSnapshot;
        } else {
            goOn = m_prompts.Message(question, QString(), PromptIcon::Warning, PromptButtons::YesNo) ==
                   PromptAnswer::Yes;
        }
        if (!goOn) {
            Record(QLatin1String(kHistoryNotStarted) + QStringLiteral("no snapshot"));
            return FlashGuardStart::NoSnapshot;
        }
    }

    // No line for this attempt has been appended yet, so the count covers earlier writes only. For
    // example, 1 gives the singular sentence and 0 or 3 the plural one.
    QString count;
    if (userId) {
        const int writes = m_history.CountWrites(*userId);
        count = writes == 1 ? QStringLiteral("The flash-write history holds 1 write for user ID %1.")
                                  .arg(UserIdText(*userId))
                            : QStringLiteral("The flash-write history holds %1 writes for user ID %2.")
                                  .arg(writes)
                                  .arg(UserIdText(*userId));
    } else {
        count = QStringLiteral("The user ID could not be read, so the flash-write history cannot tell how often "
                               "this IC was written.");
    }
    const QString kept = m_strBeforePath.isEmpty()
                             ? QStringLiteral("No snapshot was kept before the write.")
                             : QStringLiteral("Snapshot before the write: %1").arg(m_strBeforePath);
    // Without a question, both sentences go to onNote, the stored snapshot first.
    if (m_options.askConfirmation) {
        const QString question = QStringLiteral("Flash write into the IC?\n\n%1\n%2").arg(count, kept);
        if (m_prompts.Message(question, QString(), PromptIcon::Question, PromptButtons::YesNo) != PromptAnswer::Yes) {
            Record(QLatin1String(kHistoryNotStarted) + QStringLiteral("not confirmed"));
            return FlashGuardStart::NotConfirmed;
        }
    } else {
        Note(kept);
        Note(count);
    }

    m_ops.OnFlashWrite();
    if (!m_ops.IsFlashWriting()) {
        // The transfer asks only about a changed ID, and refuses only without a sub board.
        const bool open = ctx.SubBoardOpen();
        Record(QLatin1String(kHistoryNotStarted) +
               (open ? QStringLiteral("ID change not confirmed") : QStringLiteral("Sub board was not found")));
        return open ? FlashGuardStart::IdChangeNotConfirmed : FlashGuardStart::SubBoardLost;
    }
    // When the image gives no IDs, the column keeps "-".
    if (const std::optional<FlashImageIds> ids = transfer.ImageIds()) {
        m_entry.idWritten = UserIdText(ids->id);
    }
    // The "interrupted" line goes in only once the transfer runs. A program that dies mid-write
    // therefore leaves it behind, and OnFlashWriteEnded later gives it its result.
    m_bWriting = true;
    Record(QLatin1String(kHistoryInterrupted));
    return FlashGuardStart::Started;
}

void CFlashWriteGuard::OnFlashWriteEnded(const QString& result) {
    if (!m_bWriting) {
        return; // a write the guard did not start
    }
    m_bWriting = false;
    FlashHistoryEntry ended = m_entry;
    ended.result = result;
    Update(ended);
    // Only this exact result text makes the snapshot after the write due. Any other result, such
    // as "Verify error", leaves it undue.
    m_bAfterDue = result == QLatin1String("Flash write success");
}

void CFlashWriteGuard::TakeAfterSnapshot(ISnapshotProgress& progress) {
    if (!m_bAfterDue) {
        return;
    }
    // Cleared first, so a busy IC or a failed snapshot is not retried on a later call.
    m_bAfterDue = false;
    // A measurement or a new transfer would share the link with the snapshot's reads.
    if (m_ops.Context().link.m_bMeasuring.load() == 1 || m_ops.IsFlashWriting()) {
        m_prompts.Message(QStringLiteral("No snapshot of the IC was taken after the flash write: the IC was busy."),
                          QString(), PromptIcon::Warning);
        return;
    }
    const SnapshotTaking after = TakeSnapshot(progress);
    QString problem = after.reason;
    if (after.outcome == SnapshotOutcome::Taken) {
        QString error;
        m_strAfterPath = m_store.Store(after.snapshot, QStringLiteral("after-flash"), &error);
        if (!m_strAfterPath.isEmpty()) {
            // Writes the stored file's name into the "snapshot after" column of the same history
            // line.
            FlashHistoryEntry withAfter = m_entry;
            withAfter.after = QFileInfo(m_strAfterPath).fileName();
            Update(withAfter);
            Note(QStringLiteral("Snapshot after the write: %1").arg(m_strAfterPath));
            return;
        }
        problem = QStringLiteral("The snapshot could not be stored: %1").arg(error);
    }
    // The history line keeps "-" as its "snapshot after" column.
    m_prompts.Message(QStringLiteral("No snapshot of the IC could be kept after the flash write:\n%1").arg(problem),
                      QString(), PromptIcon::Warning);
}
