// The flash-write history file: lines added and updated in place, writes counted per user ID, and a
// file that is not all history lines.

#include "snapshot/FlashHistory.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// Only the time, the user ID and the result vary between the lines this builds. Every other field
// is fixed, and "after" is always "-", so the tests can tell the lines apart by those three values
// alone.
FlashHistoryEntry Entry(const char* time, const char* userId, const char* result) {
    FlashHistoryEntry e;
    e.time = QString::fromLatin1(time);
    e.model = QStringLiteral("QX81C");
    e.userId = QString::fromLatin1(userId);
    e.file = QStringLiteral("profile.txt");
    e.sha256 = QStringLiteral("ab12");
    e.idWritten = QStringLiteral("0x00C0FFEE");
    e.result = QString::fromLatin1(result);
    e.before = QStringLiteral("before.txt");
    e.after = QStringLiteral("-");
    return e;
}

TEST(FlashHistory, LinesAreAddedAndTakeTheirResultInPlace) {
    CTestDir dir;
    const CFlashHistory history(dir.File(QStringLiteral("flash-history.txt")));
    EXPECT_TRUE(history.Read().entries.empty()); // no file yet: an empty history
    EXPECT_TRUE(history.Read().error.isEmpty());

    QString error;
    // The first line is appended with kHistoryInterrupted, the result a write carries while it
    // runs. The later Replace finds this line by the whole of the old entry `first`, so `first`
    // must stay unchanged until then.
    const FlashHistoryEntry first = Entry("2026-12-12T10:00:00.000+01:00", "0x00C0FFEE", kHistoryInterrupted);
    ASSERT_TRUE(history.Append(first, &error)) << error.toStdString();
    ASSERT_TRUE(history.Append(Entry("2026-12-12T10:05:00.000+01:00", "0x00C0FFEE", "not started: not confirmed"),
                               &error));
    FlashHistoryEntry ended = first;
    ended.result = QStringLiteral("Flash write success");
    ended.after = QStringLiteral("after.txt");
    // The expected file below shows the updated line kept its place as the first entry, above the
    // line appended after it, instead of moving to the end.
    ASSERT_TRUE(history.Replace(first, ended, &error)) << error.toStdString();

    // A header of nine tab-separated column names comes first, written once when the file is
    // created. Each line ends in CRLF, and the fields follow the header's order.
    EXPECT_EQ(ReadFile(history.Path()),
              "time\tmodel\tuser id\tfile\tsha256\tid written\tresult\tsnapshot before\tsnapshot after\r\n"
              "2026-12-12T10:00:00.000+01:00\tQX81C\t0x00C0FFEE\tprofile.txt\tab12\t0x00C0FFEE\t"
              "Flash write success\tbefore.txt\tafter.txt\r\n"
              "2026-12-12T10:05:00.000+01:00\tQX81C\t0x00C0FFEE\tprofile.txt\tab12\t0x00C0FFEE\t"
              "not started: not confirmed\tbefore.txt\t-\r\n");
    const FlashHistoryContents contents = history.Read();
    ASSERT_EQ(contents.entries.size(), 2u);
    EXPECT_EQ(contents.entries[0].result, QStringLiteral("Flash write success"));
    // The second line's result begins with "not started:", and this test expects Started() to be
    // false for it.
    EXPECT_FALSE(contents.entries[1].Started());

    // The line to update is gone (its first write failed, or the file was edited): it is added.
    const FlashHistoryEntry lost = Entry("2026-12-12T11:00:00.000+01:00", "0x00C0FFEE", kHistoryInterrupted);
    FlashHistoryEntry lostEnded = lost;
    lostEnded.result = QStringLiteral("Verify error");
    // Replace still reports success when no line matches the old entry; the updated entry becomes
    // the last line, as back() shows.
    ASSERT_TRUE(history.Replace(lost, lostEnded, &error));
    EXPECT_EQ(history.Read().entries.back().result, QStringLiteral("Verify error"));
}

TEST(FlashHistory, WritesAreCountedPerUserIdWithoutTheAttemptsThatNeverStarted) {
    CTestDir dir;
    const CFlashHistory history(dir.File(QStringLiteral("flash-history.txt")));
    QString error;
    for (const auto& [id, result] : std::initializer_list<std::pair<const char*, const char*>>{
             {"0x00C0FFEE", "Flash write success"},
             {"0x00C0FFEE", "Verify error"},
             {"0x00C0FFEE", "interrupted"},
             {"0x00C0FFEE", "not started: not confirmed"},
             {"0x12345678", "Flash write success"},
             {"unread", "Flash write aborted."}}) {
        ASSERT_TRUE(history.Append(Entry("2026-12-12T10:00:00.000+01:00", id, result), &error));
    }
    // Of the four 0x00C0FFEE lines, the "not started" one is left out, so success, verify error
    // and interrupted give 3. No line carries ID 0, so that count is 0.
    EXPECT_EQ(history.CountWrites(0x00C0FFEE), 3);
    EXPECT_EQ(history.CountWrites(0x12345678), 1);
    EXPECT_EQ(history.CountWrites(0), 0);
}

TEST(FlashHistory, ForeignLinesAreSkippedAndValuesNeverBreakALine) {
    CTestDir dir;
    const QString path = dir.File(QStringLiteral("flash-history.txt"));
    // The file has a two-column header-like line, a hand-written line, an empty line and one
    // nine-field entry ending in a bare LF. Only one entry is read, and the test expects exactly
    // two lines counted as malformed.
    WriteFile(path, "time\tmodel\r\nwritten by hand\r\n\r\n"
                    "2026-12-12T10:00:00.000+01:00\tQX81C\t0x00C0FFEE\tp.txt\t-\t-\tFlash write success\t-\t-\n");
    const CFlashHistory history(path);
    FlashHistoryContents contents = history.Read();
    EXPECT_EQ(contents.entries.size(), 1u);
    EXPECT_EQ(contents.malformed, 2);

    FlashHistoryEntry odd = Entry("2026-12-12T12:00:00.000+01:00", "0x00C0FFEE", "Flash write success");
    // A tab or line break kept as is would split a field or the line. The read-back shows each of
    // \t, \r and \n becomes one space, so "\r\n" becomes two spaces, and an empty sha256 is
    // written as "-".
    odd.file = QStringLiteral("two\tparts\r\nand a line.txt");
    odd.sha256.clear();
    QString error;
    ASSERT_TRUE(history.Append(odd, &error));
    contents = history.Read();
    ASSERT_EQ(contents.entries.size(), 2u);
    EXPECT_EQ(contents.entries[1].file, QStringLiteral("two parts  and a line.txt"));
    EXPECT_EQ(contents.entries[1].sha256, QStringLiteral("-"));
}

TEST(FlashHistory, AFullDiskLeavesTheHistoryAsItWas) {
    CTestDir dir;
    const CFlashHistory history(dir.File(QStringLiteral("flash-history.txt")));
    QString error;
    ASSERT_TRUE(history.Append(Entry("2026-12-12T10:00:00.000+01:00", "0x00C0FFEE", "Flash write success"), &error));
    const QByteArray before = ReadFile(history.Path());
    {
        // The file size limit leaves 20 bytes beyond the current file, too little for a whole new
        // line. So Append has to fail and fill `error`.
        CFileSizeLimit limit(static_cast<rlim_t>(before.size() + 20)); // room for part of one more line
        EXPECT_FALSE(history.Append(Entry("2026-12-12T11:00:00.000+01:00", "0x00C0FFEE", kHistoryInterrupted), &error));
    }
    EXPECT_FALSE(error.isEmpty());
    // The file must be byte for byte as before the failed Append, and no other file, hidden ones
    // included, may be left in the folder.
    EXPECT_EQ(ReadFile(history.Path()), before);
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("flash-history.txt")});
}

} // namespace
