// voltaris-cli snapshot, diff and restore, and the guard around flash, run as a script would run them
// against the simulated sub board. Each rig has its own data folder: the snapshots and the history.

#include "snapshot/FlashHistory.h"
#include "snapshot/Snapshot.h"
#include "tests/cli/CliRig.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

// Makes the simulated board a QX81C; runs that only need some board use plain --simulate.
const QString kSimC = QStringLiteral("--simulate=QX81C");
// The profile ID given to FlashFileText for the flash files of these tests; the history entries
// later name QX81A as the model of these writes.
constexpr uint16_t kQX81A = 337;

// A rig whose snapshots read the registers 0x30 to 0x41 only, so that each run is short.
class CSnapshotRig : public CCliRig {
public:
    // Replaces the settings written by the base rig, keeping the 1 s period and adding register
    // bounds. The bounds are read as hexadecimal, as the snapshot's firstRegister 0x30 and
    // lastRegister 0x41 show, and the lines end in CR LF.
    CSnapshotRig() {
        WriteFile(SettingsPath(), "[Comm]\r\nReceiveInterval=1\r\n[Snapshot]\r\nFirstRegister=30\r\nLastRegister=41\r\n");
    }
    // Names of the files in the snapshot folder that match a glob, sorted by name; QDir gives an
    // empty list when the folder does not exist.
    QStringList Stored(const QString& pattern) const {
        return QDir(SnapshotFolder()).entryList({pattern}, QDir::Files, QDir::Name);
    }
    // Parses the history file kept in the snapshot folder with the application's own reader, so
    // the test checks what the program would read back.
    std::vector<FlashHistoryEntry> History() const {
        return CFlashHistory(SnapshotFolder() + QStringLiteral("/flash-history.txt")).Read().entries;
    }
};

// Each stderr line carries the program's prefix; the expected lines are built from the bare
// messages.
QStringList Prefixed(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines) {
        out << QStringLiteral("voltaris-cli: ") + line;
    }
    return out;
}

TEST(CliSnapshot, ReadsTheIcIntoAFileOrTheSnapshotFolder) {
    const CSnapshotRig rig;
    const QString out = rig.File(QStringLiteral("ic.txt"));
    const CliResult toFile =
        rig.Run({kSimC, QStringLiteral("--simulate-user-id=C0FFEE"), QStringLiteral("snapshot"), QStringLiteral("--out"), out});
    ASSERT_EQ(toFile.status, 0) << toFile.err.toStdString();
    // With --out, the only stdout line is the path that was written.
    EXPECT_EQ(toFile.OutLines(), QStringList{out});
    EXPECT_TRUE(toFile.err.isEmpty()) << toFile.err.toStdString();
    const SnapshotParse parsed = LoadSnapshotFile(out);
    ASSERT_TRUE(parsed.snapshot) << parsed.error.toStdString();
    EXPECT_EQ(parsed.snapshot->model, IC_QX81C);
    EXPECT_EQ(parsed.snapshot->period, 1);
    EXPECT_EQ(parsed.snapshot->userId, 0x00C0FFEEu);
    EXPECT_EQ(parsed.snapshot->firstRegister, 0x30);
    EXPECT_EQ(parsed.snapshot->lastRegister, 0x41);
    EXPECT_EQ(parsed.snapshot->Register(0x36), uint16_t{0xFFEE});
    EXPECT_EQ(parsed.snapshot->initial[1], uint16_t{1000});

    // Without --out the snapshot is stored in the data folder under a generated name. The pattern
    // shows that the name carries the model and the board's default user ID and ends in
    // _snapshot.txt.
    const CliResult stored = rig.Run({kSimC, QStringLiteral("snapshot")});
    ASSERT_EQ(stored.status, 0) << stored.err.toStdString();
    ASSERT_EQ(stored.OutLines().size(), 1);
    EXPECT_EQ(QFileInfo(stored.OutLines()[0]).absolutePath(), QDir(rig.SnapshotFolder()).absolutePath());
    EXPECT_EQ(rig.Stored(QStringLiteral("*_QX81C_00000000_snapshot.txt")).size(), 1);
}

TEST(CliSnapshot, ARegisterWithoutAnswerStopsTheSnapshotUnlessYesRecordsItAsUnread) {
    const CSnapshotRig rig;
    const QString out = rig.File(QStringLiteral("ic.txt"));
    // Register 0x40 gets no answer, and it lies inside the configured range of 0x30 to 0x41.
    const QStringList args = {QStringLiteral("--simulate"), QStringLiteral("--simulate-unanswered=40"),
                              QStringLiteral("snapshot"), QStringLiteral("--out"), out};
    const CliResult stopped = rig.Run(args);
    // Without --yes the question counts as answered No: status 4, three stderr lines (the error,
    // the question, the reason) and no file.
    EXPECT_EQ(stopped.status, 4);
    EXPECT_EQ(stopped.ErrLines(),
              Prefixed({QStringLiteral("Register read error! No answer from the sub board for register 0x40."),
                        QStringLiteral("Register 0x40 is recorded as unread in the snapshot. Go on with the snapshot? "
                                       "Yes: go on; values that do not come later are recorded as unread without "
                                       "asking again. No: stop the snapshot."),
                        QStringLiteral("Snapshot stopped: a value did not come (--yes records such values as unread "
                                       "and goes on)")}));
    EXPECT_FALSE(QFileInfo::exists(out));

    // With --yes the run goes on. The silent register is stored as unread and the next one, 0x41,
    // still gets its value, so reading continued past the gap.
    const CliResult unread = rig.Run(args + QStringList{QStringLiteral("--yes")});
    ASSERT_EQ(unread.status, 0) << unread.err.toStdString();
    EXPECT_EQ(unread.ErrLines().back(), QStringLiteral("voltaris-cli: 1 value is recorded as unread"));
    EXPECT_TRUE(ReadFile(out).contains("\r\n0x40 = unread\r\n0x41 = 0x0000\r\n"));
}

TEST(CliSnapshot, DiffAnswersAsDiffDoes) {
    const CSnapshotRig rig;
    const QString a = rig.File(QStringLiteral("a.txt"));
    const QString b = rig.File(QStringLiteral("b.txt"));
    ASSERT_EQ(rig.Run({kSimC, QStringLiteral("snapshot"), QStringLiteral("--out"), a}).status, 0);
    ASSERT_EQ(rig.Run({kSimC, QStringLiteral("--simulate-user-id=12345678"), QStringLiteral("snapshot"),
                       QStringLiteral("--out"), b})
                  .status,
              0);

    // Like diff, comparing a file with itself gives status 0 and prints nothing.
    const CliResult same = rig.Run({QStringLiteral("diff"), a, a});
    EXPECT_EQ(same.status, 0);
    EXPECT_TRUE(same.out.isEmpty());
    EXPECT_TRUE(same.err.isEmpty());

    // Differences give status 1. The user ID differs, and so do registers 0x36 and 0x37, which
    // hold its low and high halves (0x5678 and 0x1234). Those are the three differences counted on
    // the last line.
    const CliResult differ = rig.Run({QStringLiteral("diff"), a, b});
    EXPECT_EQ(differ.status, 1);
    const QStringList lines = differ.OutLines();
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], QStringLiteral("IC snapshot difference"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("A: ") + a + QStringLiteral(" (taken ")));
    EXPECT_EQ(lines.mid(4, 4), (QStringList{QStringLiteral("name     A           B"),
                                            QStringLiteral("user id  0x00000000  0x12345678"),
                                            QStringLiteral("0x36     0x0000      0x5678"),
                                            QStringLiteral("0x37     0x0000      0x1234")}));
    EXPECT_EQ(lines.back(), QStringLiteral("3 differences."));

    const QString cut = rig.File(QStringLiteral("cut.txt"));
    // Only the first 200 bytes are kept, so the file has no end line. An unreadable input gives
    // status 2, one stderr line and nothing on stdout.
    WriteFile(cut, ReadFile(a).left(200));
    const struct {
        QString file;
        QString error;
    } troubles[] = {
        {cut, cut + QStringLiteral(": the file ends before its end line: it was cut short")},
        {rig.File(QStringLiteral("missing.txt")), rig.File(QStringLiteral("missing.txt")) + QStringLiteral(": ")},
    };
    for (const auto& t : troubles) {
        const CliResult r = rig.Run({QStringLiteral("diff"), a, t.file});
        EXPECT_EQ(r.status, 2);
        ASSERT_EQ(r.ErrLines().size(), 1);
        EXPECT_TRUE(r.ErrLines()[0].startsWith(QStringLiteral("voltaris-cli: ") + t.error)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST(CliSnapshot, FlashWritesKeepSnapshotsAndAHistoryThatCountsThem) {
    const CSnapshotRig rig;
    const QString profile = rig.File(QStringLiteral("profile.txt"));
    // A profile of 62 blocks with file ID 0x1234 and the 32-bit ID 0x00000000, the user ID the
    // history lines name for these writes.
    WriteFile(profile, FlashFileText(kQX81A, 62, 0x1234, 0x00000000));

    // Two plain writes must each succeed with one stdout line and three stderr lines: the snapshot
    // before, the history count, the snapshot after.
    for (int run = 0; run < 2; ++run) {
        const CliResult r = rig.Run({QStringLiteral("--simulate"), QStringLiteral("flash"), profile});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.OutLines(), QStringList{QStringLiteral("Flash write success")});
        const QStringList err = r.ErrLines();
        ASSERT_EQ(err.size(), 3) << r.err.toStdString();
        EXPECT_TRUE(err[0].startsWith(QStringLiteral("voltaris-cli: Snapshot before the write: ") + rig.SnapshotFolder()));
        // The count covers the writes recorded before this one: 0 on the first run, 1 on the
        // second.
        EXPECT_EQ(err[1], run == 0 ? QStringLiteral("voltaris-cli: The flash-write history holds 0 writes for user ID 0x00000000.")
                                   : QStringLiteral("voltaris-cli: The flash-write history holds 1 write for user ID 0x00000000."));
        EXPECT_TRUE(err[2].startsWith(QStringLiteral("voltaris-cli: Snapshot after the write: ") + rig.SnapshotFolder()));
    }
    // Each successful write keeps one snapshot before and one after, so two runs leave two of
    // each.
    EXPECT_EQ(rig.Stored(QStringLiteral("*_before-flash*.txt")).size(), 2);
    EXPECT_EQ(rig.Stored(QStringLiteral("*_after-flash*.txt")).size(), 2);

    // A refused and an aborted write are recorded too; only the aborted one counts as a write.
    const CliResult refused = rig.Run({QStringLiteral("--simulate"), QStringLiteral("flash"), profile,
                                       QStringLiteral("--id"), QStringLiteral("ABCD")});
    // --id ABCD asks for an ID change that is not confirmed, so the write is refused with status 1
    // before it starts.
    EXPECT_EQ(refused.status, 1);
    const CliResult aborted =
        rig.Run({QStringLiteral("--simulate"), QStringLiteral("--simulate-fault=step-silent"), QStringLiteral("flash"), profile});
    // The step-silent fault aborts the write with status 8. The count it prints is 2, so the
    // refusal recorded just before was not counted as a write.
    EXPECT_EQ(aborted.status, 8);
    EXPECT_TRUE(aborted.err.contains(QStringLiteral("holds 2 writes for user ID 0x00000000.")));

    const std::vector<FlashHistoryEntry> history = rig.History();
    // Four entries in run order: two successes, the refusal and the abort, each naming the file by
    // its bare name.
    ASSERT_EQ(history.size(), 4u);
    QStringList results;
    for (const FlashHistoryEntry& e : history) {
        results << e.result;
        EXPECT_EQ(e.file, QStringLiteral("profile.txt"));
        EXPECT_EQ(e.model, QStringLiteral("QX81A"));
    }
    EXPECT_EQ(results, (QStringList{QStringLiteral("Flash write success"), QStringLiteral("Flash write success"),
                                    QStringLiteral("not started: ID change not confirmed"),
                                    QStringLiteral("Flash write aborted.")}));
    EXPECT_EQ(history[0].idWritten, QStringLiteral("0x00000000"));
    // The after field holds a file name relative to the snapshot folder.
    EXPECT_TRUE(QFileInfo::exists(rig.SnapshotFolder() + QLatin1Char('/') + history[0].after));
}

TEST(CliSnapshot, AWriteWithoutASnapshotNeedsItsOption) {
    const CSnapshotRig rig;
    const QString profile = rig.File(QStringLiteral("profile.txt"));
    WriteFile(profile, FlashFileText(kQX81A, 62, 0x1234, 0x00000000));
    // Where the snapshot folder should be stands a file: nothing can be stored.
    ASSERT_TRUE(QDir().mkpath(rig.DataHome() + QStringLiteral("/Voltaris")));
    // A plain file standing at the snapshot folder's path makes storing any snapshot fail.
    WriteFile(rig.SnapshotFolder(), "in the way");
    const QString record = rig.File(QStringLiteral("record.txt"));

    // --simulate-record logs each report the simulated board receives, so the test can show that
    // no write command went out.
    const CliResult stopped = rig.Run({QStringLiteral("--simulate"), QStringLiteral("--simulate-record"), record,
                                       QStringLiteral("flash"), profile});
    EXPECT_EQ(stopped.status, 1);
    EXPECT_TRUE(stopped.out.isEmpty());
    EXPECT_TRUE(stopped.err.contains(QStringLiteral("No snapshot of the IC could be kept before the flash write: "
                                                    "The snapshot could not be stored: ")))
        << stopped.err.toStdString();
    EXPECT_EQ(stopped.ErrLines().back(),
              QStringLiteral("voltaris-cli: Flash write not started: no snapshot could be kept before it "
                             "(--go-on-without-snapshot writes without one)"));
    // No report carries XFER_WRITE: the write stopped before any flash data was sent.
    EXPECT_TRUE(WithCode(ReadRecord(record), XFER_WRITE).empty());

    // With --go-on-without-snapshot the same write runs without the snapshot before it.
    const CliResult wrote = rig.Run({QStringLiteral("--simulate"), QStringLiteral("flash"), profile,
                                     QStringLiteral("--go-on-without-snapshot")});
    EXPECT_EQ(wrote.status, 0) << wrote.err.toStdString();
    EXPECT_EQ(wrote.OutLines(), QStringList{QStringLiteral("Flash write success")});
}

TEST(CliSnapshot, RestoreListsTheChangesAndWritesThemWithYes) {
    const CSnapshotRig rig;
    const QString snapshot = rig.File(QStringLiteral("ic.txt"));
    ASSERT_EQ(rig.Run({kSimC, QStringLiteral("--simulate-user-id=C0FFEE"), QStringLiteral("snapshot"),
                       QStringLiteral("--out"), snapshot})
                  .status,
              0);
    const QString record = rig.File(QStringLiteral("record.txt"));
    // The board here has its default user ID while the snapshot holds 0x00C0FFEE, so the only
    // change restore finds is the user ID.
    const QStringList restore = {kSimC, QStringLiteral("--simulate-record"), record, QStringLiteral("restore"), snapshot};

    // Without --yes, restore lists the changes on stdout, exits with 1 and sends no write to the
    // board.
    const CliResult dry = rig.Run(restore);
    EXPECT_EQ(dry.status, 1);
    EXPECT_EQ(dry.OutLines(), QStringList{QStringLiteral("user id: 0x00000000 -> 0x00C0FFEE")});
    EXPECT_EQ(dry.ErrLines(), QStringList{QStringLiteral("voltaris-cli: Nothing was written: writing the IC needs --yes")});
    EXPECT_TRUE(WithCode(ReadRecord(record), XFER_WRITE).empty());

    // With --yes the same change is listed, written and confirmed.
    const CliResult done = rig.Run(restore + QStringList{QStringLiteral("--yes")});
    EXPECT_EQ(done.status, 0) << done.err.toStdString();
    EXPECT_EQ(done.OutLines(), (QStringList{QStringLiteral("user id: 0x00000000 -> 0x00C0FFEE"),
                                            QStringLiteral("User ID Changed.")}));
    const std::vector<HidReport> writes = WithCode(ReadRecord(record), XFER_WRITE);
    ASSERT_EQ(writes.size(), 1u); // one block, its first report carrying the code
    EXPECT_EQ(P(writes[0], 1), 0x80);
    EXPECT_EQ(P(writes[0], 2), 0x81);

    const QString cut = rig.File(QStringLiteral("cut.txt"));
    // Cut to 300 bytes, the snapshot has no end line; restore refuses with status 1 and adds
    // "(nothing was written)" to the message.
    WriteFile(cut, ReadFile(snapshot).left(300));
    const CliResult refused = rig.Run({kSimC, QStringLiteral("restore"), cut, QStringLiteral("--yes")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.ErrLines(),
              QStringList{QStringLiteral("voltaris-cli: ") + cut +
                          QStringLiteral(": the file ends before its end line: it was cut short (nothing was written)")});
}

} // namespace
