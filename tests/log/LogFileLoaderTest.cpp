/*
 * Checks that CLogFileLoader turns a text log file into records. The tests cover which lines count
 * as data, how normal and extended files read into normal or extended programs, how the progress,
 * event and abort callbacks fire, and how an oversized line or a file shortened after opening ends
 * the load. Each test writes a file under a CTestDir, calls Open and then Load, and inspects the
 * appended records and the LogLoadResult. Cells renders records as a list shows them, so records
 * written and read back can be compared by their displayed text.
 */
#include "log/LogFileLoader.h"

#include "log/LogFileWriter.h"
#include "log/LogItemFormat.h"
#include "tests/log/LogTestData.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <string>
#include <vector>

namespace {

// A failed Open is reported as a test failure but Load still runs, so the caller sees an empty or
// error result instead of the test stopping here.
LogLoadResult LoadFile(const QString& path, CLogRecords& records, bool extended,
                       const LogLoadCallbacks& cb = {}, int messageRows = 0) {
    CLogFileLoader loader;
    const LogFileResult open = loader.Open(path);
    EXPECT_TRUE(open.ok) << open.error.toStdString();
    return loader.Load(records, messageRows, extended, cb);
}

LogFileHeader Header(bool extended) {
    CIniSetting settings;
    return MakeLogFileHeader(settings, extended, QStringLiteral("QX81A"), QStringLiteral("Version 1.0.0.0"));
}

// The texts a list shows for the record's figures and items (no dashes).
QStringList Cells(const LOGDATA& r, const LogFileHeader& h) {
    // Only ItemMode is copied from the header; the other tagLOGITEM fields stay zero-initialised,
    // so formatting depends on the header's item modes alone.
    std::array<tagLOGITEM, kLogItemCount> items{};
    for (int k = 0; k < kLogItemCount; ++k) {
        items[k].ItemMode = h.itemModes[k];
    }
    RowFormat format{h.extended, &items, ShownItemCells(items)};
    QStringList cells;
    // The column count depends on the header's mode, so a normal header yields fewer cells than an
    // extended one.
    for (int c = 0; c < (h.extended ? kExtendedColumnCount : kNormalColumnCount); ++c) {
        cells << RecordCellText(r, c, format, false);
    }
    return cells;
}

// Two normal lines come before the marker, the second with leading blanks. A "#" line and a
// non-numeric line are skipped. After the marker the lines are read as extended, a blank line is
// skipped, and a last line with no line end is still read, giving 4 data lines.
TEST(LogFileLoader, LinesMarkersAndLineEnds) {
    CTestDir dir;
    const QString path = dir.File(QStringLiteral("mixed.txt"));
    WriteFile(path,
              "\r\n"
              "<<Information>> Detect IC : QX81A    Period of measure : 2s\r\n"
              "<<Title>> Date/Time,RSOC[%]\n"
              "2021/03/04 05:06:07,85,25.3,3912,853,25.1,-120,3915,3909,-15\r\n" // normal: before the marker
              "   \t2021/03/04 05:06:08,86,25.3,3912,853,25.1,-120,3915,3909,-15  \r\n" // leading spaces
              "# 2021/03/04 05:06:09,87\r\n"                                            // ignored
              "Date 2021/03/04,88\n"                                                    // ignored
              "  <<Extended Mode LogData>>\n"
              "2021/03/04 05:06:10,89,25.3,3912,0x0010\r\n" // extended from here on
              "\n"
              "2021/03/04 05:06:11,90,25.3,3912,17"); // no line end at the end
    CLogRecords records;
    // With 2 message rows, ListRow runs 2, 3, 4, 5 for the four records.
    const LogLoadResult result = LoadFile(path, records, true, {}, 2);
    EXPECT_EQ(result.dataLines, 4u);
    EXPECT_TRUE(result.extendedFile);
    EXPECT_FALSE(result.aborted);
    EXPECT_FALSE(result.readError);
    ASSERT_EQ(records.size(), 4u);
    const uint32_t rsoc[] = {85, 86, 89, 90};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i].Rsoc, rsoc[i]);
        EXPECT_EQ(records[i].ListRow, static_cast<int>(i) + 2); // after the two message rows
    }
    // Field 7 of the normal line, -120, is also copied into its item because the program is
    // extended, and it is stored as the 32-bit two's complement.
    EXPECT_EQ(records[0].Item[kItemAcurrent], static_cast<uint32_t>(-120)); // normal line, mirrored
    EXPECT_EQ(records[2].Item[0], 16u);                                     // extended: "0x0010"
    // Item field 0 of an extended line also sets Ite, so "17" shows up in both places.
    EXPECT_EQ(records[3].Ite, 17);
}

TEST(LogFileLoader, EmptyAndHeaderOnlyFiles) {
    CTestDir dir;
    // An empty file, a file of marker and header lines only, and a file of bare line ends; none
    // yields a record.
    const std::string files[] = {"", "<<Extended Mode LogData>>\r\n<<Information>> x\r\n<<Title>> y\r\n",
                                 "\r\n\r\n"};
    for (const std::string& bytes : files) {
        const QString path = dir.File(QStringLiteral("h.txt"));
        WriteFile(path, QByteArray::fromStdString(bytes));
        CLogRecords records;
        const LogLoadResult result = LoadFile(path, records, true);
        EXPECT_EQ(result.dataLines, 0u);
        EXPECT_TRUE(records.empty());
    }
}

TEST(LogFileLoader, OpenFailureNamesThePath) {
    CTestDir dir;
    CLogFileLoader loader;
    const QString missing = dir.File(QStringLiteral("missing.txt"));
    const LogFileResult r = loader.Open(missing);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QDir::toNativeSeparators(missing))) << r.error.toStdString();
    // The error has text after the path's ": ", so it is more than the path alone.
    EXPECT_FALSE(r.error.endsWith(QStringLiteral(": "))); // carries the system's reason

    // Loading without an open file adds nothing.
    CLogRecords records;
    // Load after a failed Open sets readError rather than returning an empty success.
    const LogLoadResult load = loader.Load(records, 0, false);
    EXPECT_TRUE(load.readError);
    EXPECT_TRUE(records.empty());
}

TEST(LogFileLoader, RoundTripsInBothModesAndAcross) {
    CTestDir dir;
    std::mt19937 rng(2024);
    CLogRecords written;
    for (int i = 0; i < 500; ++i) {
        AppendRecord(written, RandomRecord(rng), i);
    }
    LOGDATA standby = ExampleRecord();
    // Rsoc 4294967295 is the value the parser gives for "Standby" or -1, so the text form is also
    // round-tripped.
    standby.Rsoc = 4294967295u;
    AppendRecord(written, standby, 500);

    // Each file mode is written once and read by both program modes, four combinations in all.
    for (bool fileExtended : {false, true}) {
        LogFileHeader h = Header(fileExtended);
        if (fileExtended) {
            // Non-default modes make the extended file hold Hex16, Hex32 and Temp texts, not only
            // decimal ones.
            h.itemModes[1] = kModeHex16;
            h.itemModes[7] = kModeHex32; // item 8 keeps its own field
            h.itemModes[9] = kModeTemp;
        }
        const QString path =
            dir.File(fileExtended ? QStringLiteral("ext.txt") : QStringLiteral("normal.txt"));
        ASSERT_TRUE(WriteLogFile(path, written, h).ok);

        for (bool programExtended : {false, true}) {
            SCOPED_TRACE(std::string(fileExtended ? "extended" : "normal") + " file, " +
                         (programExtended ? "extended" : "normal") + " program");
            CLogRecords loaded;
            const LogLoadResult result = LoadFile(path, loaded, programExtended);
            ASSERT_EQ(result.dataLines, written.size());
            EXPECT_EQ(result.extendedFile, fileExtended);
            ASSERT_EQ(loaded.size(), written.size());
            for (size_t i = 0; i < written.size(); ++i) {
                const LOGDATA& w = written[i];
                const LOGDATA& l = loaded[i];
                ASSERT_EQ(l.ListRow, static_cast<int>(i));
                // Date, time, RSOC, Temp and Volt are common to both forms.
                ASSERT_EQ(Cells(l, Header(false)).mid(0, 5), Cells(w, Header(false)).mid(0, 5)) << i;
                // The normal-mode figures survive every combination (the file holds them or their
                // mirrored items).
                ASSERT_EQ(l.Ite, w.Ite) << i;
                ASSERT_EQ(l.Temp2, w.Temp2) << i;
                ASSERT_EQ(l.Acurrent, w.Acurrent) << i;
                ASSERT_EQ(l.MaxCellVolt, w.MaxCellVolt) << i;
                ASSERT_EQ(l.MinCellVolt, w.MinCellVolt) << i;
                ASSERT_EQ(l.MinDcurrent, w.MinDcurrent) << i;
                // A normal program never fills items, even from an extended file.
                if (!programExtended) {
                    for (uint32_t item : l.Item) {
                        ASSERT_EQ(item, 0u);
                    }
                } else if (fileExtended) {
                    // The same file written again from the loaded records is byte for byte the same.
                    char a[kMaxLogLineBytes];
                    char b[kMaxLogLineBytes];
                    // AppendLogDataLine returns the length written into the buffer, so each string
                    // holds exactly one formatted line.
                    ASSERT_EQ(std::string(a, AppendLogDataLine(a, l, h)),
                              std::string(b, AppendLogDataLine(b, w, h)))
                        << i;
                    ASSERT_EQ(Cells(l, h), Cells(w, h)) << i;
                } else {
                    // A normal file holds only the six normal-mode figures, so only their mirrored
                    // items can come back; all others stay 0.
                    for (int k = 0; k < kLogItemCount; ++k) {
                        const bool mirrored = k == kItemIte || k == kItemTemp2 || k == kItemAcurrent ||
                                              k == kItemMaxCellVolt || k == kItemMinCellVolt ||
                                              k == kItemMinDcurrent;
                        ASSERT_EQ(l.Item[k], mirrored ? w.Item[k] : 0u) << i << " item " << k;
                    }
                }
            }
        }
    }
}

TEST(LogFileLoader, ProgressAbortAndEventSlices) {
    CTestDir dir;
    const QString path = dir.File(QStringLiteral("big.txt"));
    CLogRecords written;
    std::mt19937 rng(5);
    for (int i = 0; i < 20000; ++i) {
        AppendRecord(written, RandomRecord(rng), i);
    }
    ASSERT_TRUE(WriteLogFile(path, written, Header(false)).ok);

    // A clock that moves 1 ms each time it is read.
    class CSteppingTick final : public ITickSource {
    public:
        // The first read returns 1, and each later read is 1 higher.
        uint32_t Now() override { return m_now += 1; }

    private:
        uint32_t m_now = 0;
    } tick;

    std::vector<int> percents;
    size_t linesAtProgress = 0;
    int events = 0;
    size_t recordsAtAbortCheck = 0;
    CLogRecords loaded;
    LogLoadCallbacks cb;
    cb.progress = [&](int p) {
        percents.push_back(p);
        linesAtProgress = loaded.size();
        // Progress is reported only when the record count is a multiple of 10.
        EXPECT_EQ(linesAtProgress % 10, 0u);
    };
    cb.letEventsThrough = [&] { ++events; };
    cb.aborted = [&] {
        recordsAtAbortCheck = loaded.size();
        return false;
    };
    CLogFileLoader loader(&tick);
    ASSERT_TRUE(loader.Open(path).ok);
    EXPECT_GT(loader.FileLength(), 50000);
    const LogLoadResult full = loader.Load(loaded, 0, false, cb);
    EXPECT_EQ(full.dataLines, 20000u);
    // The last abort check sees all 20000 records, so aborted is also asked after the final line.
    EXPECT_EQ(recordsAtAbortCheck, 20000u);
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(std::adjacent_find(percents.begin(), percents.end()), percents.end()); // only changes
    EXPECT_EQ(percents.back(), 100);
    // Percents rise strictly from at most 0 to 100, so there can be no more than 101 reports.
    EXPECT_LE(percents.size(), 101u);
    // Time-sliced: the clock is read once per 64 lines, so with 1 ms per read a slice of 40 ms passes
    // every few thousand lines; never once per line.
    EXPECT_GT(events, 0);
    // 20000 / 64 is 312, the number of clock reads; fewer events than that shows events come per
    // time slice, not per read.
    EXPECT_LT(events, 20000 / 64);

    // Abort after the 25th data line: that record stays, no further line is read.
    CLogRecords partial;
    LogLoadCallbacks abortCb;
    // Returning true once the 25th record has been appended stops the load with that record kept.
    abortCb.aborted = [&] { return partial.size() == 25; };
    // Opening again on the same loader restarts reading from the top of the file.
    ASSERT_TRUE(loader.Open(path).ok);
    const LogLoadResult aborted = loader.Load(partial, 0, false, abortCb);
    EXPECT_TRUE(aborted.aborted);
    EXPECT_EQ(aborted.dataLines, 25u);
    ASSERT_EQ(partial.size(), 25u);
    EXPECT_EQ(partial[24].Rsoc, written[24].Rsoc);
    EXPECT_EQ(partial[24].Volt, written[24].Volt);
}

TEST(LogFileLoader, LongLinesAndAFileThatShrinks) {
    CTestDir dir;
    const std::string line = "2021/03/04 05:06:07,85,25.3,3912,853,25.1,-120,3915,3909,-15\r\n";
    // A 3 MB line of junk between two data lines: longer than one read block.
    const QString path = dir.File(QStringLiteral("long.txt"));
    // The junk line is a "#" followed by 3 << 20 = 3,145,728 'z' bytes, so it is skipped as
    // non-data and only the two real lines count.
    WriteFile(path, QByteArray::fromStdString(line + "#" + std::string(3 << 20, 'z') + "\r\n" + line));
    CLogRecords records;
    EXPECT_EQ(LoadFile(path, records, false).dataLines, 2u);

    // The file is cut to half its length after it was opened: the load ends with what is left.
    const QString cut = dir.File(QStringLiteral("cut.txt"));
    std::string bytes;
    for (int i = 0; i < 40000; ++i) {
        bytes += line;
    }
    WriteFile(cut, QByteArray::fromStdString(bytes));
    CLogFileLoader loader;
    ASSERT_TRUE(loader.Open(cut).ok);
    // Each line is 62 bytes, so the new length 1,240,010 keeps 20000 whole lines plus the 10 bytes
    // "2021/03/04" of the next.
    ASSERT_TRUE(QFile::resize(cut, static_cast<qint64>(line.size() * 20000 + 10)));
    CLogRecords partial;
    std::vector<int> percents;
    LogLoadCallbacks cb;
    cb.progress = [&](int p) { percents.push_back(p); };
    const LogLoadResult result = loader.Load(partial, 0, false, cb);
    // The 10-byte tail has no line end, yet it still classifies as a data line, giving 20001.
    EXPECT_EQ(result.dataLines, 20001u); // the last, cut line is still a data line
    EXPECT_FALSE(result.readError);
    // Progress stays within 100 even though the file became shorter than its length when it was
    // opened.
    EXPECT_LE(percents.back(), 100);
}

} // namespace
