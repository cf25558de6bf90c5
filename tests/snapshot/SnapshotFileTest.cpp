// The snapshot file: what it says, that it reads back, and that a file edited into something else or
// cut short is refused with a message naming what is wrong.

#include "snapshot/Snapshot.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// A snapshot with every kind of value: a user ID, a three-register range 0x1A-0x1C whose middle
// register is unread (nullopt), and 14 initial parameters whose eighth is unread. kSampleText is
// its exact formatted form.
IcSnapshot Sample() {
    IcSnapshot s;
    s.time = QStringLiteral("2026-12-12T10:11:12+01:00");
    s.model = IC_QX81C;
    s.period = 2;
    s.commType = 0;
    s.i2cClock = 400;
    s.userId = 0x00C0FFEE;
    s.firstRegister = 0x1A;
    s.lastRegister = 0x1C;
    // There is one optional per address from firstRegister to lastRegister inclusive, so 0x1C -
    // 0x1A + 1 = 3 entries; nullopt is written as "unread".
    s.registers = {uint16_t{0x0003}, std::nullopt, uint16_t{0xABCD}};
    s.hasInitial = true;
    s.initial = {uint16_t{0x0030}, uint16_t{1000}, uint16_t{3435}, uint16_t{0x0001}, uint16_t{2},
                 uint16_t{3000},   uint16_t{0},    std::nullopt,    uint16_t{0},      uint16_t{0},
                 uint16_t{2432},   uint16_t{3532}, uint16_t{0x0002}, uint16_t{4}};
    return s;
}

// Lines end in CRLF. The end line counts the 24 lines above it that hold a name and a value, the
// first line included: 7 header lines, 3 registers and 14 initial parameters. commType 0 is
// written as "I2C" with the clock, and the period is written with " s".
const char kSampleText[] = "Voltaris IC snapshot = 1\r\n"
                           "time = 2026-12-12T10:11:12+01:00\r\n"
                           "model = QX81C\r\n"
                           "period = 2 s\r\n"
                           "communication = I2C 400 kHz\r\n"
                           "user id = 0x00C0FFEE\r\n"
                           "registers = 0x1A-0x1C\r\n"
                           "0x1A = 0x0003\r\n"
                           "0x1B = unread\r\n"
                           "0x1C = 0xABCD\r\n"
                           "APA (HEX) = 0x0030\r\n"
                           "APT = 1000\r\n"
                           "TSENSE Themistor B = 3435\r\n"
                           "Status Bit (HEX) = 0x0001\r\n"
                           "Termination Current Rate = 2\r\n"
                           "Empty Cell Voltage = 3000\r\n"
                           "ITE Offset = 0\r\n"
                           "Alarm Low RSOC = unread\r\n"
                           "Alarm Low Cell Voltage = 0\r\n"
                           "Alarm High Cell Voltage = 0\r\n"
                           "Alarm Low Temperature = 2432\r\n"
                           "Alarm High Temperature = 3532\r\n"
                           "IC Power Mode (HEX) = 0x0002\r\n"
                           "Change Of The Parameter = 4\r\n"
                           "end = 24\r\n";

// The text with its end line counting the value lines again (after a test removed or added some).
QByteArray Recounted(QByteArray text) {
    // Splitting on '\n' and trimming drops the CR, which is then written back, and empty lines are
    // dropped. For example, with "0x1B = unread" removed, the end line becomes "end = 23", so the
    // parser gets past the count and reports the rule that is really broken.
    QList<QByteArray> lines = text.split('\n');
    int values = 0;
    QByteArray out;
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.startsWith("end =")) {
            out += "end = " + QByteArray::number(values) + "\r\n";
        } else if (!line.isEmpty()) {
            // A line counts when it has '=' and is not a '#' comment. The first line counts too,
            // and the end line never reaches this branch.
            values += line.contains('=') && !line.startsWith('#') ? 1 : 0;
            out += line + "\r\n";
        }
    }
    return out;
}

// Each field is checked on its own, so a failure names the field that differs. The registers and
// the initial parameters are compared as whole containers, unread entries included.
void ExpectSame(const IcSnapshot& a, const IcSnapshot& b) {
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.model, b.model);
    EXPECT_EQ(a.period, b.period);
    EXPECT_EQ(a.commType, b.commType);
    EXPECT_EQ(a.i2cClock, b.i2cClock);
    EXPECT_EQ(a.userId, b.userId);
    EXPECT_EQ(a.firstRegister, b.firstRegister);
    EXPECT_EQ(a.lastRegister, b.lastRegister);
    EXPECT_EQ(a.registers, b.registers);
    EXPECT_EQ(a.hasInitial, b.hasInitial);
    EXPECT_EQ(a.initial, b.initial);
}

// Formatting must give kSampleText byte for byte, and parsing must give back Sample(). UnreadCount
// is 2: register 0x1B and Alarm Low RSOC.
TEST(SnapshotFile, OneNameAndValuePerLineThatReadsBack) {
    const QByteArray text = FormatSnapshot(Sample());
    EXPECT_EQ(text, QByteArray(kSampleText));
    const SnapshotParse parsed = ParseSnapshot(text);
    ASSERT_TRUE(parsed.snapshot) << parsed.error.toStdString();
    ExpectSame(*parsed.snapshot, Sample());
    EXPECT_EQ(parsed.snapshot->UnreadCount(), 2);

    // A QX81A without initial parameters, read over SOLO, its user ID unread.
    IcSnapshot solo = Sample();
    // commType 1 is SOLO; the reset userId is written as "unread", and hasInitial false leaves out
    // every parameter line.
    solo.model = IC_QX81A;
    solo.commType = 1;
    solo.userId.reset();
    solo.hasInitial = false;
    const QByteArray soloText = FormatSnapshot(solo);
    // For SOLO the communication line ends at the name, with no clock after it.
    EXPECT_TRUE(soloText.contains("communication = SOLO\r\nuser id = unread\r\n"));
    EXPECT_FALSE(soloText.contains("APT"));
    const SnapshotParse soloParsed = ParseSnapshot(soloText);
    ASSERT_TRUE(soloParsed.snapshot) << soloParsed.error.toStdString();
    EXPECT_EQ(soloParsed.snapshot->commType, 1);
    EXPECT_FALSE(soloParsed.snapshot->userId);
    EXPECT_FALSE(soloParsed.snapshot->hasInitial);
}

// These edits leave the count at 24: the comment and the blank line are not value lines, and APT
// still stands once.
TEST(SnapshotFile, HandEditsThatKeepTheFormatAreRead) {
    QByteArray text = kSampleText;
    text.replace("\r\n", "\n");                                   // LF line ends
    text.replace("0x1C = 0xABCD", "  0x1c   =   0xabcd  ");        // blanks, either case
    text.replace("APT = 1000", "# changed by hand\n\nAPT = 1200"); // a comment and a blank line
    const SnapshotParse parsed = ParseSnapshot(text);
    ASSERT_TRUE(parsed.snapshot) << parsed.error.toStdString();
    // Register looks a value up by address, so the lowercase name "0x1c" still fills 0x1C.
    EXPECT_EQ(parsed.snapshot->Register(0x1C), uint16_t{0xABCD});
    // initial[1] is APT, the second parameter in the file's order.
    EXPECT_EQ(parsed.snapshot->initial[1], uint16_t{1200});
}

TEST(SnapshotFile, AFileCutOrEditedIntoSomethingElseIsRefusedWithItsReason) {
    const QByteArray good = kSampleText;
    const struct {
        const char* what;
        QByteArray text;
        const char* error; // a regular expression the message must match
    } cases[] = {
        {"empty", "", "the file is empty"},
        {"another text", "Hello\r\n", "not an IC snapshot"},
        {"another format", QByteArray(good).replace("snapshot = 1", "snapshot = 2"), "format \"2\" is not known"},
        {"cut in a line", good.left(good.indexOf("0x1C") + 3), "cut short"},
        {"cut at a line end", good.left(good.indexOf("APT")), "cut short"},
        {"cut before its end line", good.left(good.indexOf("end =")), "cut short"},
        {"a line removed", QByteArray(good).replace("0x1B = unread\r\n", ""),
         "line 24: the end line counts 24 value lines, but 23 stand above it"},
        {"a register removed", Recounted(QByteArray(good).replace("0x1B = unread\r\n", "")),
         "register 0x1B is missing"},
        {"a register twice", Recounted(QByteArray(good).replace("0x1C = 0xABCD", "0x1C = 0xABCD\r\n0x1c = 0x0000")),
         "line 11: \"0x1c\" stands a second time \\(first on line 10\\)"},
        {"a register outside the range", Recounted(QByteArray(good).replace("0x1C = 0xABCD", "0x1C = 0xABCD\r\n0x1D = 0")),
         "line 11: register 0x1D lies outside the range 0x1A-0x1C"},
        {"a value too wide", QByteArray(good).replace("0xABCD", "0x1ABCD"),
         "line 10: the value of \"0x1C\" must be 0x0000 to 0xFFFF, or unread, not \"0x1ABCD\""},
        {"a decimal parameter too large", QByteArray(good).replace("APT = 1000", "APT = 70000"),
         "line 12: the value of \"APT\" must be 0 to 65535, or unread"},
        {"an unknown name", Recounted(QByteArray(good).replace("APT = 1000", "APT = 1000\r\nColour = red")),
         "line 13: \"Colour\" is not a name a snapshot holds"},
        {"no equals sign", QByteArray(good).replace("APT = 1000", "APT 1000"), "line 12: \"APT 1000\" is not"},
        {"a header line removed", Recounted(QByteArray(good).replace("model = QX81C\r\n", "")),
         "the \"model\" line is missing"},
        {"a time that is none", QByteArray(good).replace("2026-12-12T10:11:12+01:00", "yesterday"),
         "must be a date and time"},
        {"an unknown model", QByteArray(good).replace("model = QX81C", "model = QX99"), "QX81A, QX81B, QX81C"},
        {"initial parameters of another model", QByteArray(good).replace("model = QX81C", "model = QX81A"),
         "initial parameters are read from a QX81C only, and the model line says QX81A"},
        {"an initial parameter removed", Recounted(QByteArray(good).replace("APT = 1000\r\n", "")),
         "initial parameter \"APT\" is missing"},
        {"text after the end line", good + "0x1D = 0x0000\r\n", "line 26: text after the end line"},
        {"a range backwards", QByteArray(good).replace("0x1A-0x1C", "0x1C-0x1A"), "a range of addresses"},
    };
    // EXPECT rather than ASSERT, so every case is tried even after one fails; c.what names the
    // case in the failure.
    for (const auto& c : cases) {
        const SnapshotParse parsed = ParseSnapshot(c.text);
        EXPECT_FALSE(parsed.snapshot) << c.what;
        // The pattern only has to match somewhere in the message, so a case may give part of it;
        // literal parentheses are escaped because the text is a regular expression.
        EXPECT_TRUE(parsed.error.contains(QRegularExpression(QString::fromUtf8(c.error))))
            << c.what << ": " << parsed.error.toStdString();
    }
}

// Saving writes exactly kSampleText to disk, loading gives Sample() back, and every load error
// starts with the path followed by ": ".
TEST(SnapshotFile, FilesAreWrittenWholeAndReadWithTheirPathInEveryMessage) {
    CTestDir dir;
    const QString path = dir.File(QStringLiteral("a.txt"));
    QString error;
    ASSERT_TRUE(SaveSnapshotFile(path, Sample(), &error)) << error.toStdString();
    EXPECT_EQ(ReadFile(path), QByteArray(kSampleText));
    const SnapshotParse loaded = LoadSnapshotFile(path);
    ASSERT_TRUE(loaded.snapshot);
    ExpectSame(*loaded.snapshot, Sample());

    const QString missing = dir.File(QStringLiteral("missing.txt"));
    // For a missing file only the path prefix is checked, not the reason after it.
    EXPECT_TRUE(LoadSnapshotFile(missing).error.startsWith(missing + QStringLiteral(": ")));
    const QString cut = dir.File(QStringLiteral("cut.txt"));
    // The first 100 bytes stop well before the end line, so the whole message is the cut-short
    // one.
    WriteFile(cut, QByteArray(kSampleText).left(100));
    EXPECT_EQ(LoadSnapshotFile(cut).error, cut + QStringLiteral(": the file ends before its end line: it was cut short"));
    const QString huge = dir.File(QStringLiteral("huge.txt"));
    // 2 << 20 bytes is 2 MiB. The message is the size one, not "not an IC snapshot", so the size
    // is refused before the content is looked at.
    WriteFile(huge, QByteArray(2 << 20, 'x'));
    EXPECT_EQ(LoadSnapshotFile(huge).error, huge + QStringLiteral(": too large to be an IC snapshot"));
}

} // namespace
