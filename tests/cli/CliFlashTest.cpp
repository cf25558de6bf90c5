/*
 * Tests the CLI's flash-info and flash commands by running the real executable through CCliRig
 * against a simulated sub board. Each test builds flash text files with FlashFileText, runs the
 * command and compares the exit status, the stdout lines and the "voltaris-cli: "-prefixed stderr
 * lines. Write tests also read the simulator's record of HID reports to see what reached the
 * board. Stderr is filtered with WithoutGuardNotes first, so only the messages of the write itself
 * are compared.
 */
#include "tests/cli/CliRig.h"

#include <gtest/gtest.h>

namespace {

const QString kSim = QStringLiteral("--simulate");
// Profile IDs that FlashFileText puts in word 0 of the image; flash-info echoes them back as
// "Profile ID", and the simulated board's IC decides which of them it accepts.
constexpr uint16_t kQX81A = 337, kQX81B = 355, kQX81C = 376;

// stderr without the guard's notes (where the snapshots went, the history's count of writes), which
// the snapshot tests check; what is left is what the write itself says.
QStringList WithoutGuardNotes(const QStringList& lines) {
    // Keeps every line that starts with none of the three guard prefixes, in order; lines that
    // only contain a prefix further in are kept.
    QStringList rest;
    for (const QString& line : lines) {
        if (!line.startsWith(QStringLiteral("voltaris-cli: Snapshot before the write: ")) &&
            !line.startsWith(QStringLiteral("voltaris-cli: Snapshot after the write: ")) &&
            !line.startsWith(QStringLiteral("voltaris-cli: The flash-write history holds "))) {
            rest << line;
        }
    }
    return rest;
}

// Covers both accepted file kinds, two rejected kinds, a file whose line length is off and a file
// that does not exist; only the accepted ones print to stdout and return 0.
TEST(CliFlash, InfoOfEveryKindOfFile) {
    const CCliRig rig;
    const QString a = rig.File(QStringLiteral("a.txt"));
    // 62 blocks of 128 bytes give 7936 bytes, which is 15872 hex digits or 62 lines of 256 digits,
    // each ending in CRLF.
    WriteFile(a, FlashFileText(kQX81A, 62, 0x1234, 0x12345678));
    const QString c = rig.File(QStringLiteral("c.txt"));
    WriteFile(c, FlashFileText(kQX81C, 63, 0xBEEF, 0x00000000).toLower()); // lower case reads the same
    const QString n = rig.File(QStringLiteral("n.txt"));
    // One run of 3328 'A' characters with no line break; the CLI classes it as the 81N kind and
    // refuses it.
    WriteFile(n, QByteArray(3328, 'A'));
    const QString other = rig.File(QStringLiteral("other.txt"));
    // 0x0152 is 338, which is none of the three profile IDs, so the kind is shown as "---".
    WriteFile(other, FlashFileText(0x0152, 62, 1, 2));
    const QString size = rig.File(QStringLiteral("size.txt"));
    // Every line grows to 257 characters, which the size check rejects although the hex digits are
    // unchanged.
    WriteFile(size, FlashFileText(kQX81A, 62, 1, 2).replace("\r\n", " \r\n")); // a blank per line

    const struct {
        QString file;
        int status;
        QStringList out;
        const char* err;
    } cases[] = {
        {a,
         0,
         {QStringLiteral("File type: ID:0x1234 (81A)"), QStringLiteral("ID: 12345678"),
          QStringLiteral("Profile ID: 337")},
         ""},
        {c,
         0,
         {QStringLiteral("File type: ID:0xBEEF (81C)"), QStringLiteral("ID: 00000000"),
          QStringLiteral("Profile ID: 376")},
         ""},
        {n, 1, {}, "Not supported (81N)"},
        {other, 1, {}, "Not supported (---)"},
        {size, 1, {}, "File size error"},
        {rig.File(QStringLiteral("missing.txt")), 1, {}, "open file error"},
    };
    for (const auto& x : cases) {
        const CliResult r = rig.Run({QStringLiteral("flash-info"), x.file});
        EXPECT_EQ(r.status, x.status) << x.file.toStdString();
        EXPECT_EQ(r.OutLines(), x.out);
        // An empty err in a case means stderr must be empty; otherwise exactly one line is
        // expected.
        const QStringList err =
            *x.err ? QStringList{QStringLiteral("voltaris-cli: ") + QString::fromLatin1(x.err)}
                   : QStringList{};
        EXPECT_EQ(r.ErrLines(), err);
    }
}

TEST(CliFlash, WritesTheFileAndAConfirmedNewId) {
    const CCliRig rig;
    const QString a = rig.File(QStringLiteral("a.txt"));
    WriteFile(a, FlashFileText(kQX81A, 62, 0x1234, 0x00000000));
    // No --id is given, so the ID in the file (0) is written as is, no change is announced and no
    // --yes is needed.
    const CliResult plain = rig.Run({kSim, QStringLiteral("flash"), a});
    EXPECT_EQ(plain.status, 0) << plain.err.toStdString();
    EXPECT_EQ(plain.OutLines(), QStringList{QStringLiteral("Flash write success")});
    EXPECT_EQ(WithoutGuardNotes(plain.ErrLines()), QStringList{}) << plain.err.toStdString();

    const QString record = rig.File(QStringLiteral("record.txt"));
    // The record option puts every HID report sent to the simulated board into the record file,
    // one per line, which ReadRecord parses below.
    const CliResult changed =
        rig.Run({kSim, QStringLiteral("--simulate-record"), record, QStringLiteral("flash"), a,
                 QStringLiteral("--id"), QStringLiteral("0x1234ABCD"), QStringLiteral("--yes")});
    EXPECT_EQ(changed.status, 0) << changed.err.toStdString();
    EXPECT_EQ(changed.OutLines(), QStringList{QStringLiteral("Flash write success")});
    EXPECT_EQ(WithoutGuardNotes(changed.ErrLines()),
              QStringList{QStringLiteral(
                  "voltaris-cli: Detect an ID Change : [ 0x00000000 ] -> [ 0x1234abcd ] Flash Write OK?")});
    // The block written to flash 0x8180 starts with the new ID (image bytes 0x80-0x83), right after the
    // message's code and address.
    const std::vector<HidReport> reports = ReadRecord(record);
    const HidReport* block = nullptr;
    for (const HidReport& report : reports) {
        // Bytes 1 and 2 hold the address 0x8180 low byte first; the first write report with that
        // address is the block carrying words 64 and 65 of the image, where FlashFileText keeps
        // the ID.
        if (P(report, 0) == XFER_WRITE && P(report, 1) == 0x80 && P(report, 2) == 0x81) {
            block = &report;
            break;
        }
    }
    ASSERT_NE(block, nullptr);
    // These four bytes are how the written image carries 0x1234ABCD in its ID words; the raw image
    // bytes are what go out, not the ID's plain bytes.
    EXPECT_EQ(P(*block, 3), 0x23);
    EXPECT_EQ(P(*block, 4), 0x56);
    EXPECT_EQ(P(*block, 5), 0x8A);
    EXPECT_EQ(P(*block, 6), 0xBC);
}

// Every case must end with status 1, an empty stdout and, in the record, a last report that is a
// word read, so no transfer started.
TEST(CliFlash, TheWindowsChecksRefuseTheWrite) {
    const CCliRig rig;
    const QString a = rig.File(QStringLiteral("a.txt"));
    WriteFile(a, FlashFileText(kQX81A, 62, 0x1234, 0x12345678));
    const QString c = rig.File(QStringLiteral("c.txt"));
    WriteFile(c, FlashFileText(kQX81C, 63, 0x1234, 0x12345678));
    const QString n = rig.File(QStringLiteral("n.txt"));
    // Same length as the 81N file in the other test but made of '0' characters; it is still
    // refused as 81N.
    WriteFile(n, QByteArray(3328, '0'));
    const QString size = rig.File(QStringLiteral("size.txt"));
    // A single short line, so the file size check fails before anything is written.
    WriteFile(size, "A7AB\r\n");
    const QString record = rig.File(QStringLiteral("record.txt"));
    // All cases share one record file, and each run's last report must be CMD_READ_WORD.
    const QString recordOption = QStringLiteral("--simulate-record=") + record;

    const struct {
        QStringList args;
        QStringList err;
    } cases[] = {
        {{kSim, recordOption, QStringLiteral("flash"), a, QStringLiteral("--id=1234ABCD")},
         {QStringLiteral("Detect an ID Change : [ 0x12345678 ] -> [ 0x1234abcd ] Flash Write OK?"),
          QStringLiteral("Flash write not started: the ID change needs --yes")}},
        {{QStringLiteral("--simulate=QX81B"), recordOption, QStringLiteral("flash"), a},
         {QStringLiteral("Flash Write Disabled.  [ Detect IC : QX81B    Profile ID : 337 ]")}},
        {{QStringLiteral("--simulate=UNKNOWN"), recordOption, QStringLiteral("flash"), c},
         {QStringLiteral("Flash Write Disabled.  [ DetectIC : Unknown    Profile ID : 376 ]")}},
        {{kSim, recordOption, QStringLiteral("flash"), n}, {QStringLiteral("Not supported (81N)")}},
        {{kSim, recordOption, QStringLiteral("flash"), size}, {QStringLiteral("File size error")}},
        {{kSim, recordOption, QStringLiteral("flash"), rig.File(QStringLiteral("missing.txt"))},
         {QStringLiteral("open file error")}},
    };
    for (const auto& x : cases) {
        const CliResult r = rig.Run(x.args);
        EXPECT_EQ(r.status, 1) << r.err.toStdString();
        QStringList expected;
        for (const QString& line : x.err) {
            expected << QStringLiteral("voltaris-cli: ") + line;
        }
        EXPECT_EQ(WithoutGuardNotes(r.ErrLines()), expected);
        EXPECT_TRUE(r.out.isEmpty());
        // Nothing of a transfer went out: the commands stop at the detection read.
        const std::vector<HidReport> reports = ReadRecord(record);
        // ASSERT stops the whole test at the first case that leaves an empty record, so later
        // cases go unchecked.
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(P(reports.back(), 0), CMD_READ_WORD) << x.err[0].toStdString();
    }
}

// Each simulated fault maps to its own exit status (6 to 9), or to 0 when the write recovers and
// verifies.
TEST(CliFlash, EachEndOfAFailedWriteHasItsStatus) {
    const CCliRig rig;
    const QString a = rig.File(QStringLiteral("a.txt"));
    WriteFile(a, FlashFileText(kQX81A, 62, 0x1234, 0x12345678));
    const struct {
        const char* fault;
        int status;
        QStringList err;
        QStringList out;
    } cases[] = {
        {"verify",
         7,
         {QStringLiteral("Flash write verify error Please retry the flash write"),
          QStringLiteral("Verify error")},
         {}},
        {"step-silent",
         8,
         {QStringLiteral("Flash Write Communication Error!"), QStringLiteral("Flash write aborted.")},
         {}},
        // The I2C error stopped the transfer, so it names the failure, though the watchdog ended it.
        {"i2c",
         9,
         {QStringLiteral("I2C communication error"), QStringLiteral("Flash Write Communication Error!"),
          QStringLiteral("Flash write aborted.")},
         {}},
        // A write that went on after an I2C error and verified is a success; the error is still told.
        {"i2c-recover",
         0,
         {QStringLiteral("I2C communication error")},
         {QStringLiteral("Flash write success")}},
        {"unplug",
         6,
         {QStringLiteral("Disconnect the USB device"), QStringLiteral("USB communication error")},
         {}},
    };
    for (const auto& x : cases) {
        // The fault name goes straight into the simulator option; the file is a valid 81A file, so
        // the default simulated IC accepts it and only the fault decides the end.
        const CliResult r = rig.Run({kSim, QStringLiteral("--simulate-fault=") + QString::fromLatin1(x.fault),
                                     QStringLiteral("flash"), a});
        EXPECT_EQ(r.status, x.status) << x.fault << "\n" << r.err.toStdString();
        QStringList expected;
        for (const QString& line : x.err) {
            expected << QStringLiteral("voltaris-cli: ") + line;
        }
        EXPECT_EQ(WithoutGuardNotes(r.ErrLines()), expected) << x.fault;
        EXPECT_EQ(r.OutLines(), x.out) << x.fault;
    }
}

} // namespace
