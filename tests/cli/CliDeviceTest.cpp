/*
 * Drives the device commands against the simulated sub board: detect, list, read-word, write-word,
 * user-id and initial. Options starting with --simulate pick the model, seed the user ID or
 * initial data, and make the board stay silent or fail verification. --simulate-record keeps the
 * reports sent, so ReadRecord and WithCode can check them byte by byte. In these cases the exit
 * status is 0 for success, 1 for a refused or failed operation, 3 when no sub board is found and 4
 * when it gives no answer. InitialFile builds the 128-byte files that the initial command reads,
 * writes and saves.
 */
#include "device/FlashWord.h"
#include "tests/cli/CliRig.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// On its own this picks the default simulated model; "=name" appended picks another model, as the
// cases below do.
const QString kSim = QStringLiteral("--simulate");

// An empty suffix prints the default model, lower-case names are accepted, and an unknown name
// still exits 0 and prints "Unknown IC".
TEST(CliDevice, DetectPrintsTheModel) {
    const CCliRig rig;
    const struct {
        const char* model;
        const char* printed;
    } cases[] = {
        {"", "QX81A"},       {"=QX81B", "QX81B"},        {"=QX81C", "QX81C"},
        {"=qx81a", "QX81A"}, {"=UNKNOWN", "Unknown IC"},
    };
    for (const auto& c : cases) {
        const CliResult r = rig.Run({kSim + QString::fromLatin1(c.model), QStringLiteral("detect")});
        EXPECT_EQ(r.status, 0) << c.model << r.err.toStdString();
        EXPECT_EQ(r.OutLines(), QStringList{QString::fromLatin1(c.printed)}) << c.model;
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
}

TEST(CliDevice, TheCommunicationSettingsComeFromTheFileOrTheCommandLineAndStayInTheFile) {
    const CCliRig rig;
    // Communication settings stored in the file: period 2, clock 400, type 0.
    WriteFile(rig.SettingsPath(), "[Comm]\r\nReceiveInterval=2\r\nI2cClock=400\r\nCommType=0\r\n");
    // Kept so the end of the test can show that running device commands does not rewrite the file.
    const QByteArray before = ReadFile(rig.SettingsPath());
    const struct {
        QStringList options;
        uint16_t period, clock;
        uint8_t type;
    } cases[] = {
        {{}, 2, 400, 0},
        {{QStringLiteral("--period"), QStringLiteral("300"), QStringLiteral("--type=solo"),
          QStringLiteral("--clock"), QStringLiteral("100")},
         300,
         100,
         1},
    };
    // The first case takes every value from the file; the second overrides all three on the
    // command line, where "solo" in lower case becomes type 1.
    for (const auto& c : cases) {
        const QString record = rig.File(QStringLiteral("record.txt"));
        const CliResult r =
            rig.Run(QStringList{kSim, QStringLiteral("--simulate-record"), record, QStringLiteral("detect")} +
                    c.options);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const std::vector<HidReport> reports = ReadRecord(record);
        // The settings go out first, three times, byte-identical; then the detection read.
        ASSERT_GE(reports.size(), 6u);
        const HidReport& set = reports[0];
        EXPECT_EQ(P(set, 0), CMD_SET_COMM);
        // The period and clock go out as words starting at bytes 18 and 20 of the report.
        EXPECT_EQ(Word(&set[18]), c.period); // P17-P18
        EXPECT_EQ(Word(&set[20]), c.clock);  // P19-P20
        EXPECT_EQ(P(set, 34), c.type);
        EXPECT_EQ(P(set, 35), 0); // normal mode
        // The settings report is sent three times and every copy is identical; the detection read
        // comes after them, at index 3.
        EXPECT_EQ(reports[1], set);
        EXPECT_EQ(reports[2], set);
        EXPECT_EQ(P(reports[3], 0), CMD_READ_WORD);
        EXPECT_EQ(P(reports[3], 1), kRegisterModel);
    }
    // Both cases, including the one with overrides, leave the file byte for byte as it was.
    EXPECT_EQ(ReadFile(rig.SettingsPath()), before); // only the settings command writes the file
}

// A device path that matches nothing gives status 3; a board that does not answer gives status 4.
TEST(CliDevice, NoSubBoardOrNoAnswer) {
    const CCliRig rig;
    const struct {
        QStringList args;
        int status;
        const char* reason;
    } cases[] = {
        {{kSim, QStringLiteral("--device"), QStringLiteral("/dev/hidraw99"), QStringLiteral("detect")},
         3,
         "Sub board was not found"},
        {{kSim, QStringLiteral("--device=SB-1"), QStringLiteral("user-id")}, 3, "Sub board was not found"},
        {{kSim, QStringLiteral("--simulate-fault=silent"), QStringLiteral("detect")},
         4,
         "No answer from the sub board"},
        {{kSim, QStringLiteral("--simulate-fault=silent"), QStringLiteral("write-word"), QStringLiteral("12"),
          QStringLiteral("1")},
         4,
         "No answer from the sub board"},
        {{kSim, QStringLiteral("--simulate-fault=silent-later"), QStringLiteral("read-word"),
          QStringLiteral("36")},
         4,
         "Register read error! No answer from the sub board for register 0x36."},
        {{kSim, QStringLiteral("--simulate-fault=silent-later"), QStringLiteral("user-id")},
         4,
         "Register read error! No answer from the sub board for register 0x37."},
        {{QStringLiteral("--simulate=QX81C"), QStringLiteral("--simulate-fault=silent-later"),
          QStringLiteral("initial"), QStringLiteral("--read")},
         4,
         "Register read error! No answer from the sub board for register 0x0B."},
    };
    // Exactly one error line, with the program prefix, and nothing on stdout in any case.
    for (const auto& c : cases) {
        const CliResult r = rig.Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.reason;
        // With silent the message is the plain no-answer text; with silent-later it is a register
        // read error naming a register: 0x36 for read-word, 0x37 for user-id and 0x0B for initial.
        EXPECT_EQ(r.ErrLines(),
                  QStringList{QStringLiteral("voltaris-cli: ") + QString::fromLatin1(c.reason)});
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    // The simulated board answers to its own path.
    const CliResult chosen = rig.Run({kSim, QStringLiteral("--device"),
                                      QStringLiteral("sim:vid_1209&pid_0001"), QStringLiteral("detect")});
    EXPECT_EQ(chosen.status, 0) << chosen.err.toStdString();
}

// Register numbers are read as hex with or without 0x and in either case: "1b", "0x1B" and "36".
TEST(CliDevice, RegisterWords) {
    const CCliRig rig;
    const struct {
        QStringList args;
        const char* value;
    } reads[] = {
        {{kSim, QStringLiteral("read-word"), QStringLiteral("1b")}, "0151"}, // the model register
        {{QStringLiteral("--simulate=QX81C"), QStringLiteral("read-word"), QStringLiteral("0x1B")}, "0178"},
        {{kSim, QStringLiteral("--simulate-user-id=ABCD1234"), QStringLiteral("read-word"),
          QStringLiteral("36")},
         "1234"},
        {{kSim, QStringLiteral("--simulate-user-id=ABCD1234"), QStringLiteral("read-word"),
          QStringLiteral("37")},
         "abcd"},
    };
    for (const auto& c : reads) {
        const CliResult r = rig.Run(c.args);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.OutLines(), QStringList{QString::fromLatin1(c.value)});
    }

    const QString record = rig.File(QStringLiteral("record.txt"));
    const CliResult w =
        rig.Run({kSim, QStringLiteral("--simulate-record=") + record, QStringLiteral("write-word"),
                 QStringLiteral("0x12"), QStringLiteral("abcd")});
    EXPECT_EQ(w.status, 0) << w.err.toStdString();
    EXPECT_TRUE(w.out.isEmpty());
    // Only the write reports are kept; the single write-word command sends the same report three
    // times.
    const std::vector<HidReport> writes = WithCode(ReadRecord(record), CMD_WRITE_WORD);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(P(writes[0], 1), 0x12);
    // The value "abcd" is read as hex 0xABCD and sent low byte first: 0xCD, then 0xAB, after
    // register 0x12.
    EXPECT_EQ(P(writes[0], 2), 0xCD);
    EXPECT_EQ(P(writes[0], 3), 0xAB);
    EXPECT_EQ(writes[1], writes[0]);
    EXPECT_EQ(writes[2], writes[0]);
}

TEST(CliDevice, UserIdReadAndWrite) {
    const CCliRig rig;
    const CliResult read =
        rig.Run({kSim, QStringLiteral("--simulate-user-id=12345678"), QStringLiteral("user-id")});
    EXPECT_EQ(read.status, 0) << read.err.toStdString();
    EXPECT_EQ(read.OutLines(), QStringList{QStringLiteral("12345678")});

    // The ID is read back after the write, as the dialog does.
    const CliResult write =
        rig.Run({kSim, QStringLiteral("user-id"), QStringLiteral("--write"), QStringLiteral("0xABCD1234")});
    EXPECT_EQ(write.status, 0) << write.err.toStdString();
    EXPECT_EQ(write.OutLines(),
              (QStringList{QStringLiteral("abcd1234"), QStringLiteral("User ID Changed.")}));

    const CliResult failed = rig.Run({kSim, QStringLiteral("--simulate-user-id=12345678"),
                                      QStringLiteral("--simulate-fault=verify"), QStringLiteral("user-id"),
                                      QStringLiteral("--write=ABCD1234")});
    // With a failed verification the status is 1; stdout shows the old ID read back and stderr
    // gives the failure message.
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.OutLines(), QStringList{QStringLiteral("12345678")}); // what the IC still holds
    EXPECT_EQ(failed.ErrLines(), QStringList{QStringLiteral("voltaris-cli: User ID Write Failed.")});
}

// 128 zero bytes filled as 64 words through WriteFlashWord: the first 14 from `values`, the rest
// 0. The byte order is whatever WriteFlashWord uses.
QByteArray InitialFile(std::array<uint16_t, 14> values) {
    QByteArray bytes(128, '\0');
    for (size_t i = 0; i < 64; ++i) {
        WriteFlashWord(reinterpret_cast<uint8_t*>(bytes.data()), i, i < values.size() ? values[i] : 0);
    }
    return bytes;
}

// Reads the initial data and saves it, writes another file, then seeds the board with that file
// and reads it back.
TEST(CliDevice, InitialParametersReadSaveAndWrite) {
    const CCliRig rig;
    const QString qx81c = QStringLiteral("--simulate=QX81C");
    const QString saved = rig.File(QStringLiteral("initial.bin"));
    const CliResult read = rig.Run(
        {qx81c, QStringLiteral("initial"), QStringLiteral("--read"), QStringLiteral("--save"), saved});
    ASSERT_EQ(read.status, 0) << read.err.toStdString();
    const QStringList lines = read.OutLines();
    // 14 parameter lines and one line for the save: words shown in hex are printed as 0x plus four
    // digits, the others in decimal.
    ASSERT_EQ(lines.size(), 15);
    EXPECT_EQ(lines[0], QStringLiteral("APA (HEX): 0x0030"));
    EXPECT_EQ(lines[1], QStringLiteral("APT: 1000"));
    EXPECT_EQ(lines[5], QStringLiteral("Empty Cell Voltage: 3000"));
    EXPECT_EQ(lines[12], QStringLiteral("IC Power Mode (HEX): 0x0001"));
    // The exact text, including its spelling and trailing space, is what the command prints.
    EXPECT_EQ(lines[14], QStringLiteral("Save Initila Data File. "));
    const QByteArray block = ReadFile(saved);
    ASSERT_EQ(block.size(), 128);
    // The saved file holds the same 14 words the lines printed, packed by the same WriteFlashWord
    // layout.
    EXPECT_EQ(block, InitialFile({0x0030, 1000, 3435, 1, 2, 3000, 0, 10, 0, 0, 0, 0, 1, 0}));

    // Another file goes into the flash; an IC that holds it reads back what it says.
    const QString changed = rig.File(QStringLiteral("changed.bin"));
    WriteFile(changed, InitialFile({0x3A0C, 2, 3380, 3, 30, 2500, 1000, 100, 5000, 4200, 2432, 3532, 2, 4}));
    const CliResult write = rig.Run({qx81c, QStringLiteral("initial"), QStringLiteral("--write"), changed});
    EXPECT_EQ(write.status, 0) << write.err.toStdString();
    EXPECT_EQ(write.OutLines(), QStringList{QStringLiteral("Flash Write Done.")});
    // --simulate-initial loads the written file into the board, so the read shows its values, with
    // hex in lower case such as 0x3a0c.
    const CliResult back = rig.Run({qx81c, QStringLiteral("--simulate-initial"), changed,
                                    QStringLiteral("initial"), QStringLiteral("--read")});
    ASSERT_EQ(back.status, 0) << back.err.toStdString();
    EXPECT_EQ(back.OutLines()[0], QStringLiteral("APA (HEX): 0x3a0c"));
    EXPECT_EQ(back.OutLines()[13], QStringLiteral("Change Of The Parameter: 4"));
}

// Bad initial files and the wrong model are refused with status 1 and one error line each.
TEST(CliDevice, InitialParametersAreCheckedAndNeedAQX81C) {
    const CCliRig rig;
    const QString qx81c = QStringLiteral("--simulate=QX81C");
    const QString badStatus = rig.File(QStringLiteral("status4.bin"));
    // The status word, at index 3, is 4, outside the allowed 0 to 3.
    WriteFile(badStatus, InitialFile({0, 0, 0, 4, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
    const QString badTwo = rig.File(QStringLiteral("two.bin"));
    // Index 4 is 31, one past the allowed maximum of 30.
    WriteFile(badTwo, InitialFile({0, 0, 0, 0, 31, 1, 0, 0, 0, 0, 0, 0, 1, 0}));
    const QString shortFile = rig.File(QStringLiteral("short.bin"));
    // One byte short of 128, so the size check refuses it.
    WriteFile(shortFile, QByteArray(127, '\x56'));
    const QString good = rig.File(QStringLiteral("good.bin"));
    // Passes every range check, so in its case the only failure is the simulated verify fault.
    WriteFile(good, InitialFile({0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
    const QString saved = rig.File(QStringLiteral("never.bin"));
    const QString record = rig.File(QStringLiteral("record.txt"));

    const struct {
        QStringList args;
        int status;
        const char* reason;
    } cases[] = {
        {{qx81c, QStringLiteral("--simulate-record=") + record, QStringLiteral("initial"),
          QStringLiteral("--write"), badStatus},
         1,
         "Input Range Error : 0x0000 <= Status Bit <= 0x0003 (Bit0:TSense1 Bit1:TSense2)"},
        // Only the first rejected parameter in table order is reported.
        {{qx81c, QStringLiteral("initial"), QStringLiteral("--write"), badTwo},
         1,
         "Input Range Error : 2 <= Termination Current Rate <= 30 (0.02C - 0.30C)"},
        {{qx81c, QStringLiteral("initial"), QStringLiteral("--write"), shortFile},
         1,
         "An initial data file holds 128 bytes: "},
        {{qx81c, QStringLiteral("--simulate-fault=verify"), QStringLiteral("initial"),
          QStringLiteral("--write"), good},
         1,
         "Flash Write Error!!!"},
        {{kSim, QStringLiteral("initial"), QStringLiteral("--write"), good},
         1,
         "Initial data needs a QX81C (detected: QX81A)"},
        // What the IC holds is checked before it is saved.
        {{qx81c, QStringLiteral("--simulate-initial"), badStatus, QStringLiteral("initial"),
          QStringLiteral("--read"), QStringLiteral("--save"), saved},
         1,
         "Input Range Error : 0x0000 <= Status Bit <= 0x0003 (Bit0:TSense1 Bit1:TSense2)"},
    };
    // Every case needs the status, a single error line and a message that starts with the program
    // prefix followed by the reason.
    for (const auto& c : cases) {
        const CliResult r = rig.Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.reason << r.err.toStdString();
        ASSERT_EQ(r.ErrLines().size(), 1) << r.err.toStdString();
        EXPECT_TRUE(
            r.ErrLines()[0].startsWith(QStringLiteral("voltaris-cli: ") + QString::fromLatin1(c.reason)))
            << r.ErrLines()[0].toStdString();
    }
    // A refused file is refused before any sub board is opened.
    EXPECT_TRUE(ReadRecord(record).empty());
    EXPECT_TRUE(QFile::exists(record));
    // The IC's data failed the range check, so --save wrote nothing.
    EXPECT_FALSE(QFile::exists(saved));
}

// list prints the simulated path and "-", separated by a tab.
TEST(CliDevice, ListShowsTheSimulatedBoard) {
    const CCliRig rig;
    const CliResult r = rig.Run({kSim, QStringLiteral("list")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.OutLines(), QStringList{QStringLiteral("sim:vid_1209&pid_0001\t-")});
}

} // namespace
