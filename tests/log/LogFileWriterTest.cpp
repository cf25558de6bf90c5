/*
 * Checks how log records and their header become text files. BuildLogHeader appends the
 * information and title lines to a string, AppendLogDataLine writes one record line into a
 * caller's buffer and returns its length, WriteLogFile writes a whole record array at once, and
 * CLogFileStream writes the header on Open and then one line per Append. Expected file contents
 * are built from these same helpers, so every whole-file check compares against the header
 * followed by one formatted line per record. Extended mode adds a marker line and takes its title
 * from the item names, which must encode to Windows-1252.
 */
#include "log/LogFileWriter.h"

#include "tests/log/LogTestData.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <string>

namespace {

// Builds the header from a default CIniSetting, so item names and modes are the defaults unless a
// test overwrites them afterwards.
LogFileHeader Header(bool extended, const char* model = "QX81B") {
    CIniSetting settings;
    return MakeLogFileHeader(settings, extended, QString::fromLatin1(model),
                             QStringLiteral("Version 1.0.0.0"));
}

// AppendLogDataLine returns how many bytes it wrote into the kMaxLogLineBytes buffer, and that
// count becomes the string length, so nothing depends on a terminating zero.
std::string Line(const LOGDATA& r, const LogFileHeader& h) {
    char buf[kMaxLogLineBytes];
    return std::string(buf, AppendLogDataLine(buf, r, h));
}

// The normal-mode title is a fixed column list that ignores item settings, unlike the extended
// title, which is built from the item names.
const char* const kNormalTitle =
    "<<Title>> Date/Time,RSOC[%],Temp[C],Volt[mV],ITE[(x10)%],Temp2[C],Acurrent[uV],"
    "MaxCellVolt[mV],MinCellVolt[mV],MinDcurrent[uV]\r\n";

// Date and time share one field separated by a space, every later field is comma separated, and
// the line ends in CR LF; Acurrent comes out signed, as -120.
TEST(LogFileWriter, ExampleDataLine) {
    EXPECT_EQ(Line(ExampleRecord(), Header(false)),
              "2021/03/04 05:06:07,85,25.3,3912,853,25.1,-120,3915,3909,-15\r\n");
}

TEST(LogFileWriter, HeaderLines) {
    // The extended title is the four fixed columns followed by each default item name in order.
    std::string defaultTitle = "<<Title>> Date/Time,RSOC[%],Temp[C],Volt[mV]";
    for (const tagLOGITEM& item : CIniSetting::DefaultLogItems()) {
        defaultTitle += "," + item.ItemName.toStdString();
    }
    defaultTitle += "\r\n";

    struct Case {
        bool extended;
        const char* model;
        uint16_t interval;
        uint16_t clock;
        uint16_t commType;
        std::string expected;
    };
    // A commType of 0 prints the I2C clock, while both 1 and 65535 print SOLO and drop the clock,
    // so the 4464 of the third case never appears.
    const Case cases[] = {
        {false, "QX81B", 2, 100, 0,
         std::string(
             "<<Information>> Detect IC : QX81B    Period of measure : 2s    I2C clock frequency : 100kHz"
             "    GUI : Version 1.0.0.0\r\n") +
             kNormalTitle},
        // Before detection the model is empty; SOLO has no clock.
        {true, "", 300, 400, 1,
         "<<Extended Mode LogData>>\r\n<<Information>> Detect IC :     Period of measure : 300s    CommType "
         ": SOLO"
         "    GUI : Version 1.0.0.0\r\n" +
             defaultTitle},
        {false, "Unknown IC", 65535, 4464, 65535,
         std::string("<<Information>> Detect IC : Unknown IC    Period of measure : 65535s    CommType : SOLO"
                     "    GUI : Version 1.0.0.0\r\n") +
             kNormalTitle},
    };
    for (const Case& c : cases) {
        LogFileHeader h = Header(c.extended, c.model);
        h.receiveInterval = c.interval;
        h.i2cClock = c.clock;
        h.commType = c.commType;
        // Starting from non-empty text checks that BuildLogHeader appends to the string instead of
        // replacing it.
        std::string out = "kept:";
        ASSERT_TRUE(BuildLogHeader(h, out).ok);
        EXPECT_EQ(out, "kept:" + c.expected);
    }
}

TEST(LogFileWriter, ExtendedLineWritesEveryItemByItsOwnMode) {
    LogFileHeader h = Header(true);
    h.itemModes.fill(kModeDec);
    h.itemModes[1] = kModeHex16;
    h.itemModes[2] = kModeHex32; // takes item 3 as upper half; item 3 keeps its own field
    h.itemModes[3] = kModeHex16;
    h.itemModes[4] = kModeTemp;
    h.itemModes[28] = kModeHex32; // upper half 0
    h.itemModes[10] = 65535;      // unknown: Dec
    LOGDATA r = ExampleRecord();
    // Items 2 and 3 hold different halves so the Hex32 text shows which one is the upper half;
    // item 10's 0xFFFFFFFE shows that Dec output is signed.
    r.Item[2] = 0x1234;
    r.Item[3] = 0xABCD;
    r.Item[10] = 0xFFFFFFFE;

    // Items 0 to 4 give 853, 0x0065 (101 in Hex16), 0xabcd1234, 0xabcd and 25.1 (Temp); unlike the
    // list cells, the file still writes item 3 after item 2 has used it as its upper half.
    std::string expected = "2021/03/04 05:06:07,85,25.3,3912,853,0x0065,0xabcd1234,0xabcd,25.1";
    // Items 5 to 27 stay Dec and print as signed 32-bit values; item 28 follows as Hex32 with no
    // partner, so its upper half is zero.
    for (int k = 5; k < 28; ++k) {
        expected += "," + std::to_string(static_cast<int32_t>(r.Item[k]));
    }
    expected += ",0x00000080\r\n";
    EXPECT_EQ(Line(r, h), expected);
    // Confirms that item 10's unknown mode printed -2 and not 4294967294.
    EXPECT_NE(expected.find(",-2,"), std::string::npos);
}

TEST(LogFileWriter, WholeFileAndEmptyLog) {
    CTestDir dir;
    CLogRecords records;
    const LogFileHeader normal = Header(false);
    std::string head;
    // The header text is the expected start of every file written with this header.
    ASSERT_TRUE(BuildLogHeader(normal, head).ok);

    // An empty log gives the header lines only: two in normal mode, three in extended mode.
    ASSERT_TRUE(WriteLogFile(dir.File(QStringLiteral("empty.txt")), records, normal).ok);
    EXPECT_EQ(ReadFile(dir.File(QStringLiteral("empty.txt"))).toStdString(), head);
    ASSERT_TRUE(WriteLogFile(dir.File(QStringLiteral("empty-ext.txt")), records, Header(true)).ok);
    const std::string ext = ReadFile(dir.File(QStringLiteral("empty-ext.txt"))).toStdString();
    // The three lines are the marker, information and title lines; counting LF bytes shows that no
    // record line follows them.
    EXPECT_EQ(std::count(ext.begin(), ext.end(), '\n'), 3);

    // Records in array order; an existing file is replaced.
    const QString path = dir.File(QStringLiteral("log.txt"));
    // A longer existing file checks truncation, because any leftover x bytes after the new content
    // would break the comparison.
    WriteFile(path, QByteArray(100000, 'x'));
    // A fixed seed gives the same records on every run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::string expected = head;
    for (int i = 0; i < 3000; ++i) { // more than one write chunk
        LOGDATA r = RandomRecord(rng);
        AppendRecord(records, r, i);
        expected += Line(r, normal);
    }
    ASSERT_TRUE(WriteLogFile(path, records, normal).ok);
    EXPECT_EQ(ReadFile(path).toStdString(), expected);
}

TEST(LogFileWriter, ItemNamesInWindows1252) {
    LogFileHeader h = Header(true);
    h.itemNames[0] = QStringLiteral("T\u00b0C");   // degree sign: 0xB0
    h.itemNames[1] = QStringLiteral("\u20ac/kWh"); // euro sign: 0x80
    std::string out;
    ASSERT_TRUE(BuildLogHeader(h, out).ok);
    // The literal is split after \xb0 because the hex escape would otherwise also take the
    // following C as a hex digit.
    EXPECT_NE(out.find("Volt[mV],T\xb0"
                       "C,\x80/kWh,TimeToFull,"),
              std::string::npos);
}

TEST(LogFileWriter, FailuresKeepTheOlderFile) {
    CTestDir dir;
    const QString path = dir.File(QStringLiteral("old.txt"));
    WriteFile(path, "older log\r\n");
    CLogRecords records;
    AppendRecord(records, ExampleRecord(), 0);

    LogFileHeader h = Header(true);
    // U+2126 has no Windows-1252 byte, so the header is refused; the error has to name the item
    // text, the code point and the path with native separators, and the older file must stay byte
    // for byte.
    h.itemNames[6] = QStringLiteral("\u2126 load"); // Ohm sign: not in Windows-1252
    const LogFileResult bad = WriteLogFile(path, records, h);
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(bad.error.contains(QStringLiteral("\u2126 load"))) << bad.error.toStdString();
    EXPECT_TRUE(bad.error.contains(QStringLiteral("U+2126"))) << bad.error.toStdString();
    EXPECT_TRUE(bad.error.contains(QDir::toNativeSeparators(path))) << bad.error.toStdString();
    EXPECT_EQ(ReadFile(path).toStdString(), "older log\r\n");

    // A folder that does not exist makes the write fail, and the error still names the full path.
    const QString missing = dir.File(QStringLiteral("no/such/folder/log.txt"));
    const LogFileResult cannot = WriteLogFile(missing, records, Header(false));
    EXPECT_FALSE(cannot.ok);
    EXPECT_TRUE(cannot.error.contains(QDir::toNativeSeparators(missing))) << cannot.error.toStdString();

    // Nothing but the older file is left behind in the folder.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files), QStringList{QStringLiteral("old.txt")});
}

TEST(LogFileWriter, StreamWritesEachLineThrough) {
    for (const bool sync : {false, true}) { // with the lines also handed to the disk: the same bytes
        CTestDir dir;
        const QString path = dir.File(QStringLiteral("run.txt"));
        const LogFileHeader h = Header(false, "QX81A");
        std::string expected;
        ASSERT_TRUE(BuildLogHeader(h, expected).ok);

        CLogFileStream stream;
        stream.SetSyncEachLine(sync);
        // Open puts the header on disk at once, and each Append writes its line through, so the
        // file reads back complete after every record while the stream is still open.
        ASSERT_TRUE(stream.Open(path, h).ok);
        EXPECT_EQ(ReadFile(path).toStdString(), expected); // the header is on disk before the first record
        LOGDATA r = ExampleRecord();
        for (int i = 0; i < 3; ++i) {
            // Changing the second makes each line distinct, so a repeated or lost line shows in
            // the comparison.
            r.Second = static_cast<uint16_t>(i);
            ASSERT_TRUE(stream.Append(r).ok);
            expected += Line(r, h);
            EXPECT_EQ(ReadFile(path).toStdString(), expected) << "after record " << i << " sync " << sync;
        }
        // After Close, Append reports failure and adds nothing to the file.
        stream.Close();
        EXPECT_FALSE(stream.Append(r).ok);
        EXPECT_EQ(ReadFile(path).toStdString(), expected);
    }

    CTestDir dir;
    CLogFileStream stream;
    LogFileHeader bad = Header(true);
    // U+4E2D has no Windows-1252 byte, so Open fails without creating the file.
    bad.itemNames[0] = QStringLiteral("\u4e2d");
    EXPECT_FALSE(stream.Open(dir.File(QStringLiteral("bad.txt")), bad).ok);
    EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("bad.txt"))));
}

} // namespace
