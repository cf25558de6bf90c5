// IC snapshots in the main window on the simulated sub board: the menu items, the progress with its
// Abort, the guarded Flash write with its history, the comparison and history dialogs, and the
// restore.

#include "tests/app/WindowFixture.h"

#include "log/ui/ProgressDlg.h"
#include "snapshot/FlashHistory.h"
#include "snapshot/ui/CompareSnapshotsDlg.h"
#include "snapshot/ui/FlashHistoryDlg.h"
#include "snapshot/ui/SnapshotActions.h"
#include "tests/device/DeviceRig.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTableWidget>
#include <QTimer>

namespace {

class WindowSnapshot : public WindowFixture {
protected:
    // A QX81C with a user ID, and snapshots of the registers 0x30 to 0x3F only (quick to take).
    void StartQX81C() {
        // Reads only registers 0x30 to 0x3F, 0x3F - 0x30 + 1 = 16 of them, which the first test
        // checks; the ASSERT on detection leaves only this helper, so the calling test goes on
        // after a failed detection.
        StartOptions o;
        o.sim.Model = kSimModelQX81C;
        o.sim.UserId = 0x00C0FFEE;
        o.settings = "[Comm]\r\nReceiveInterval=1\r\n[Snapshot]\r\nFirstRegister=30\r\nLastRegister=3F\r\n";
        Start(o);
        ASSERT_TRUE(WaitForDetection());
    }
    QStringList Stored(const QString& pattern) const {
        return QDir(SnapshotFolder()).entryList({pattern}, QDir::Files, QDir::Name);
    }
    // Expects exactly one new message from the menu command; on any other count it fails and
    // returns an empty path, so callers that read the file then fail too.
    QString TakeSnapshot() {
        const int before = static_cast<int>(prompts.Messages().size());
        dlg->MenuAction(IDM_SNAPSHOT)->trigger();
        if (static_cast<int>(prompts.Messages().size()) != before + 1) {
            ADD_FAILURE() << "no message after the snapshot";
            return {};
        }
        const QString text = prompts.Messages().back().text;
        // The path is the message's second line, e.g. "IC snapshot saved:\nC:/s/a.txt" gives
        // "C:/s/a.txt".
        return text.section(QLatin1Char('\n'), 1, 1); // "IC snapshot saved:\n<path>"
    }
    void OpenProfile(uint32_t id) {
        // Builds an image carrying the given user ID and writes its hex text in CRLF lines of 256
        // characters, the last one shorter, e.g. 600 characters give lines of 256, 256 and 88,
        // then picks that file through the queued prompt.
        const std::vector<uint8_t> image = MakeImage(62, 0x0178, 0x0042, id);
        const std::string hex = ImageToHex(image);
        const QString path = dir.File(QStringLiteral("profile.txt"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (size_t i = 0; i < hex.size(); i += 256) {
            f.write((hex.substr(i, 256) + "\r\n").c_str());
        }
        f.close();
        prompts.QueueFile(path);
        Click(1040);
    }
    // Reads the history file anew on each call, so the WaitFor polls below see entries written
    // after the call began.
    std::vector<FlashHistoryEntry> History() const {
        return CFlashHistory(SnapshotFolder() + QStringLiteral("/flash-history.txt")).Read().entries;
    }
};

TEST_F(WindowSnapshot, ASnapshotIsSavedInTheFolderButNotWhileMeasuring) {
    StartQX81C();
    const QString path = TakeSnapshot();
    EXPECT_EQ(prompts.Messages().back().icon, PromptIcon::Information);
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(SnapshotFolder()).absolutePath());
    const SnapshotParse parsed = LoadSnapshotFile(path);
    ASSERT_TRUE(parsed.snapshot) << parsed.error.toStdString();
    EXPECT_EQ(parsed.snapshot->userId, 0x00C0FFEEu);
    EXPECT_EQ(parsed.snapshot->model, IC_QX81C);
    EXPECT_EQ(parsed.snapshot->registers.size(), 16u);
    EXPECT_EQ(parsed.snapshot->initial[0], uint16_t{0x0030});

    // Click(1000) starts a measurement; the menu's enabled states are checked after aboutToShow,
    // which refreshes them.
    Click(1000);
    ASSERT_TRUE(dlg->IsMeasuring());
    emit dlg->SystemMenu()->aboutToShow();
    EXPECT_FALSE(dlg->MenuAction(IDM_SNAPSHOT)->isEnabled());
    EXPECT_FALSE(dlg->MenuAction(IDM_RESTORESNAPSHOT)->isEnabled());
    EXPECT_TRUE(dlg->MenuAction(IDM_COMPARESNAPSHOTS)->isEnabled());
    EXPECT_TRUE(dlg->MenuAction(IDM_FLASHHISTORY)->isEnabled());
    prompts.Clear();
    // Calling the handler directly shows that the refusal holds inside the command and not only in
    // the menu.
    dlg->Snapshots().OnTakeSnapshot(); // as a shortcut would, past the disabled item
    EXPECT_EQ(prompts.MessageTexts(),
              QStringList{QStringLiteral("An IC snapshot is not possible while a measurement or a flash write runs.")});
    // The one file is the snapshot taken before the measurement.
    EXPECT_EQ(Stored(QStringLiteral("*.txt")).size(), 1);
    // Stopping the measurement enables the snapshot item again.
    Click(1001);
    emit dlg->SystemMenu()->aboutToShow();
    EXPECT_TRUE(dlg->MenuAction(IDM_SNAPSHOT)->isEnabled());
}

TEST_F(WindowSnapshot, TheProgressIsModalAndAbortStopsTheSnapshotWithNothingSaved) {
    StartQX81C();
    bool seen = false;
    bool closeRefused = false;
    // The trigger below does not return while the progress is open, so this timer fires in that
    // nested event loop; without it nothing would press Abort. The seen flag makes the close
    // attempt and the Abort click happen once.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (auto* progress : dlg->findChildren<CProgressDlg*>()) {
            if (progress->isVisible() && !seen) {
                seen = true;
                EXPECT_EQ(progress->windowModality(), Qt::WindowModal);
                closeRefused = !dlg->close(); // the window stays while the sub board is read
                progress->AbortButton()->click();
            }
        }
    });
    poll.start();
    dlg->MenuAction(IDM_SNAPSHOT)->trigger();
    poll.stop();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(closeRefused);
    // An aborted snapshot shows no message, leaves no file and clears the busy state.
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_TRUE(Stored(QStringLiteral("*.txt")).isEmpty());
    EXPECT_FALSE(dlg->Snapshots().IsBusy());
}

TEST_F(WindowSnapshot, FlashWriteKeepsSnapshotsAndAHistoryTheHistoryDialogShows) {
    StartQX81C();
    OpenProfile(0x00C0FFEE);
    // The ID typed into edit 1044 is the one the history records as written, 0x1234ABCD.
    Click(1062);
    dlg->Edit(1044)->setText(QStringLiteral("1234ABCD"));
    Click(1041);
    // The first message asks to confirm the write and names the history count for this user ID and
    // the snapshot taken before it; the second reports the ID change.
    ASSERT_GE(prompts.Messages().size(), 2u);
    EXPECT_TRUE(prompts.Messages()[0].text.startsWith(
        QStringLiteral("Flash write into the IC?\n\nThe flash-write history holds 0 writes for user ID 0x00C0FFEE.\n"
                       "Snapshot before the write: ") + SnapshotFolder()));
    EXPECT_TRUE(prompts.Messages()[1].text.startsWith(QStringLiteral("Detect an ID Change")));
    ASSERT_TRUE(WaitFor([&] { return dlg->Edit(1042)->text() == QStringLiteral("Flash write success"); }, 20000));
    // The snapshot after the write follows once the write has ended.
    ASSERT_TRUE(WaitFor([&] { return !History().empty() && History()[0].after != QStringLiteral("-"); }));
    const FlashHistoryEntry entry = History()[0];
    EXPECT_EQ(entry.userId, QStringLiteral("0x00C0FFEE"));
    EXPECT_EQ(entry.idWritten, QStringLiteral("0x1234ABCD"));
    EXPECT_EQ(entry.result, QStringLiteral("Flash write success"));
    EXPECT_EQ(entry.file, QStringLiteral("profile.txt"));

    bool shown = false;
    // The history dialog is opened by the menu command below and holds its own event loop, so this
    // zero timer runs inside it; the inner timer is queued before the Compare click and so runs
    // inside the comparison dialog's loop. An ASSERT in these lambdas leaves only the lambda, and
    // the shown flag then stays false for the check at the end.
    QTimer::singleShot(0, [&] {
        auto* history = dlg->findChild<CFlashHistoryDlg*>();
        ASSERT_NE(history, nullptr);
        ASSERT_EQ(history->Table()->rowCount(), 1);
        EXPECT_EQ(history->Table()->item(0, 6)->text(), QStringLiteral("Flash write success"));
        ASSERT_TRUE(history->CompareButton()->isEnabled());
        QTimer::singleShot(0, [&] {
            auto* compare = history->findChild<CCompareSnapshotsDlg*>();
            ASSERT_NE(compare, nullptr);
            QStringList differing;
            for (const SnapshotDiffRow& r : compare->Rows()) {
                if (r.differs) {
                    differing << r.name;
                }
            }
            // The user ID spans registers 0x36 and 0x37, so a new ID makes three rows differ; the
            // restore test shows 0x00C0FFEE held as 0xFFEE in 0x36 and 0x00C0 in 0x37.
            EXPECT_EQ(differing, (QStringList{QStringLiteral("user id"), QStringLiteral("0x36"), QStringLiteral("0x37")}));
            shown = true;
            compare->reject();
        });
        history->CompareButton()->click();
        history->reject();
    });
    dlg->MenuAction(IDM_FLASHHISTORY)->trigger();
    EXPECT_TRUE(shown);
}

TEST_F(WindowSnapshot, CompareShowsBothSideBySideHighlightsWhatDiffersAndSavesIt) {
    StartQX81C();
    const QString a = TakeSnapshot();
    // The device call returns 0 on success here; the second snapshot then holds the new ID.
    ASSERT_EQ(dlg->Device().WriteUserId(0x00001111), 0);
    const QString b = TakeSnapshot();
    // The two queued files are picked in turn as sides A and B.
    prompts.QueueFile(a);
    prompts.QueueFile(b);
    const QString saved = dir.File(QStringLiteral("difference.txt"));
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* compare = dlg->findChild<CCompareSnapshotsDlg*>();
        ASSERT_NE(compare, nullptr);
        QTableWidget* table = compare->Table();
        ASSERT_EQ(table->rowCount(), static_cast<int>(compare->Rows().size()));
        int highlighted = 0;
        for (int row = 0; row < table->rowCount(); ++row) {
            const bool differs = compare->Rows()[static_cast<size_t>(row)].differs;
            // Only column 1 is checked for the highlight colour, and it must match each row's
            // differs flag.
            const bool marked = table->item(row, 1)->background().color() == CCompareSnapshotsDlg::DifferenceColor();
            EXPECT_EQ(marked, differs) << table->item(row, 0)->text().toStdString();
            highlighted += marked ? 1 : 0;
        }
        EXPECT_EQ(highlighted, 3); // the user ID and its two registers
        // With this box checked only the three differing rows stay visible.
        compare->findChild<QCheckBox*>(QStringLiteral("1305"))->setChecked(true);
        int visible = 0;
        for (int row = 0; row < table->rowCount(); ++row) {
            visible += table->isRowHidden(row) ? 0 : 1;
        }
        EXPECT_EQ(visible, 3);
        prompts.QueueFile(saved);
        compare->OnSaveDifference();
        // A path in a folder that does not exist makes the second save fail; its message is
        // checked after the dialog closes.
        prompts.QueueFile(dir.File(QStringLiteral("no/such/folder/d.txt")));
        compare->OnSaveDifference();
        checked = true;
        compare->reject();
    });
    dlg->MenuAction(IDM_COMPARESNAPSHOTS)->trigger();
    ASSERT_TRUE(checked);
    const QByteArray text = ReadFile(saved);
    // The saved text names side A's path first and ends with the count of differences.
    EXPECT_TRUE(text.startsWith("IC snapshot difference\r\nA: " + a.toUtf8())) << text.toStdString();
    EXPECT_TRUE(text.contains("\r\nuser id  0x00C0FFEE  0x00001111\r\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\r\n3 differences.\r\n"));
    EXPECT_TRUE(prompts.MessageTexts().back().startsWith(QStringLiteral("The difference could not be saved:\n")));

    // A file that is no snapshot is refused before anything is shown.
    const QString cut = dir.File(QStringLiteral("cut.txt"));
    // The first 120 bytes of a snapshot end before its end line, so the file is refused with the
    // parse error and no table is shown.
    WriteFile(cut, ReadFile(a).left(120));
    prompts.QueueFile(cut);
    dlg->MenuAction(IDM_COMPARESNAPSHOTS)->trigger();
    EXPECT_EQ(prompts.MessageTexts().back(),
              QStringLiteral("The file cannot be compared:\n%1: the file ends before its end line: it was cut short").arg(cut));
}

TEST_F(WindowSnapshot, RestoreWritesBackWhatChangedAndACutFileWritesNothing) {
    StartQX81C();
    const QString snapshot = TakeSnapshot();
    ASSERT_EQ(dlg->Device().WriteUserId(0x00001111), 0);
    prompts.Clear();
    prompts.QueueFile(snapshot);
    dlg->MenuAction(IDM_RESTORESNAPSHOT)->trigger();
    // Only the user ID differs between the IC and the snapshot, so the confirmation lists that one
    // change before the success message.
    EXPECT_EQ(prompts.MessageTexts(),
              (QStringList{QStringLiteral("Restore the IC from the snapshot?\n\nThese values of the IC change:\n"
                                          "user id: 0x00001111 -> 0x00C0FFEE"),
                           QStringLiteral("User ID Changed.")}));
    EXPECT_EQ(sim->Register(0x36), 0xFFEE);
    EXPECT_EQ(sim->Register(0x37), 0x00C0);

    const QString cut = dir.File(QStringLiteral("cut.txt"));
    // A snapshot cut at 200 bytes fails to parse; register 0x36 still holding 0x2222, the low half
    // of 0x00002222, shows that nothing was written.
    WriteFile(cut, ReadFile(snapshot).left(200));
    ASSERT_EQ(dlg->Device().WriteUserId(0x00002222), 0);
    prompts.Clear();
    prompts.QueueFile(cut);
    dlg->MenuAction(IDM_RESTORESNAPSHOT)->trigger();
    EXPECT_EQ(prompts.MessageTexts(),
              QStringList{QStringLiteral("The snapshot cannot be used:\n%1: the file ends before its end line: it "
                                         "was cut short\nNothing was written.")
                              .arg(cut)});
    EXPECT_EQ(sim->Register(0x36), 0x2222);
}

} // namespace
