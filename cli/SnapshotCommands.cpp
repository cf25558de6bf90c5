// The commands of IC snapshots: snapshot, diff and restore. The guarded flash write is in
// DeviceCommands.cpp (flash).

#include "cli/CliContext.h"
#include "session/BoardSession.h"
#include "cli/ExitStatus.h"
#include "cli/SnapshotProgressLine.h"
#include "snapshot/SnapshotDiff.h"
#include "snapshot/SnapshotRestore.h"
#include "snapshot/SnapshotStore.h"
#include "snapshot/SnapshotTaker.h"

// --yes is set on the prompts before anything is read, so the taker's questions are answered by
// it; with it, a value that does not come is recorded as unread instead of stopping the snapshot.
int RunSnapshot(CliContext& c) {
    c.prompts.SetAssumeYes(c.args.Has("yes"));
    if (c.args.Has("out") && c.args.Value("out").isEmpty()) {
        return c.Fail(kExitUsage, QStringLiteral("--out needs a file name"));
    }
    CBoardSession s(*c.transport, c.setting, c.prompts, c.wakeup, false);
    if (const auto status = OpenSubBoard(c, s)) {
        return *status;
    }
    CSnapshotTaker taker(s.Operations(), c.prompts, c.setting, c.settingsPath);
    SnapshotTaking taking;
    {
        CCliSnapshotProgress progress(c.prompts);
        taking = taker.Take(progress);
    }
    switch (taking.outcome) {
    case SnapshotOutcome::Taken:
        break;
    case SnapshotOutcome::Cancelled:
        return c.Fail(kExitInterrupted, QStringLiteral("Interrupted"));
    case SnapshotOutcome::Stopped:
        return c.Fail(kExitNoAnswer,
                      QStringLiteral("Snapshot stopped: a value did not come (--yes records such values as unread "
                                     "and goes on)"));
    case SnapshotOutcome::Silent:
        return c.Fail(kExitNoAnswer, taking.reason);
    case SnapshotOutcome::NoSubBoard:
    case SnapshotOutcome::SubBoardLost:
        // The session's IsGone decides between the disconnected and the not-found status for both
        // of these outcomes.
        return c.Fail(s.IsGone() ? kExitDisconnected : kExitNotFound, taking.reason);
    }

    QString path;
    QString error;
    // With --out the snapshot goes to that file; otherwise the store chooses the path, and an
    // empty path means it failed.
    if (c.args.Has("out")) {
        path = c.args.Value("out");
        if (!SaveSnapshotFile(path, taking.snapshot, &error)) {
            return c.Fail(kExitFailed, QStringLiteral("%1: %2").arg(path, error));
        }
    } else {
        path = CSnapshotStore().Store(taking.snapshot, QStringLiteral("snapshot"), &error);
        if (path.isEmpty()) {
            return c.Fail(kExitFailed, error);
        }
    }
    // Unread values come only from a snapshot that went on past a missing value.
    if (const int unread = taking.snapshot.UnreadCount(); unread > 0) {
        c.prompts.Print(unread == 1 ? QStringLiteral("1 value is recorded as unread")
                                    : QStringLiteral("%1 values are recorded as unread").arg(unread));
    }
    // The path where the snapshot was saved is printed last, once the snapshot has been saved.
    PrintLine(path);
    return kExitOk;
}

// Both files must parse before anything is compared; either failing gives kExitDiffTrouble. Equal
// snapshots print nothing and give kExitOk; otherwise the differences go to stdout and the status
// is kExitDiffer.
int RunDiff(CliContext& c) {
    const QString pathA = c.args.operands[0];
    const QString pathB = c.args.operands[1];
    const SnapshotParse a = LoadSnapshotFile(pathA);
    if (!a.snapshot) {
        return c.Fail(kExitDiffTrouble, a.error);
    }
    const SnapshotParse b = LoadSnapshotFile(pathB);
    if (!b.snapshot) {
        return c.Fail(kExitDiffTrouble, b.error);
    }
    const std::vector<SnapshotDiffRow> rows = CompareSnapshots(*a.snapshot, *b.snapshot);
    if (CountDifferences(rows) == 0) {
        return kExitOk;
    }
    std::fputs(FormatDifference(rows, pathA, pathB).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    return kExitDiffer;
}

int RunRestore(CliContext& c) {
    // The file is parsed before the sub board is opened, so a bad snapshot never leads to a
    // connection.
    const SnapshotParse parsed = LoadSnapshotFile(c.args.operands[0]);
    if (!parsed.snapshot) {
        return c.Fail(kExitFailed, parsed.error + QStringLiteral(" (nothing was written)"));
    }
    CBoardSession s(*c.transport, c.setting, c.prompts, c.wakeup, false);
    if (const auto status = OpenSubBoard(c, s)) {
        return *status;
    }
    CSnapshotRestore restore(s.Operations(), c.prompts);
    const std::optional<RestorePlan> plan = restore.Plan(*parsed.snapshot);
    if (!plan) {
        // Plan has printed its reason already.
        return s.IsGone() ? kExitDisconnected : kExitFailed; // the reason has been printed
    }
    for (const QString& note : plan->notes) {
        c.prompts.Print(note);
    }
    if (plan->Empty()) {
        PrintLine(QStringLiteral("Nothing to restore: the IC holds the values the snapshot can give back."));
        return kExitOk;
    }
    for (const RestoreChange& change : plan->changes) {
        PrintLine(QStringLiteral("%1: %2 -> %3").arg(change.name, change.from, change.to));
    }
    // The plan is printed whether or not --yes is given, so a run without it shows what would
    // change and then fails without writing.
    if (!c.args.Has("yes")) {
        return c.Fail(kExitFailed, QStringLiteral("Nothing was written: writing the IC needs --yes"));
    }
    const CSnapshotRestore::Result result = restore.Execute(*plan);
    for (const QString& text : result.texts) {
        // On success the texts go to stdout through PrintLine; on failure they go through the
        // prompts.
        if (result.ok) {
            PrintLine(text);
        } else {
            c.prompts.Print(text);
        }
    }
    return result.ok ? kExitOk : (s.IsGone() ? kExitDisconnected : kExitFailed);
}
