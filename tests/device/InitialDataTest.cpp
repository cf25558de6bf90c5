/*
 * Checks the initial-parameter support: field texts parsed into values and their normal display
 * forms, range acceptance per entry, the field table's IDs, registers and error messages, and the
 * 128-byte flash block built from the table and saved to a file. The CDeviceRig tests then drive
 * ReadInitialData and WriteInitialData against a scripted board. They check that fourteen register
 * reads go out in table order, that a silent board stops the reading after one report and zeroes
 * the table, and that a write lands as one block at flash address 0xA000.
 */
#include "device/InitialParameters.h"
#include "tests/device/DeviceRig.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Hex texts ignore case, surrounding spaces and an optional 0x prefix, and normalise to lowercase
// with at least four digits. Empty or unparsable text gives 0, and nine hex digits saturate at
// 0xFFFFFFFF. Decimal texts are signed: " -5" keeps its sign in the normal form while the value is
// its 32-bit two's complement. "12ab" stops at the first non-digit, and overflow clamps to
// 2147483647.
TEST(InitialParameters, FieldTextsAndTheirNormalForms) {
    struct Case {
        const char* text;
        bool hex;
        uint32_t value;
        const char* normal;
    } cases[] = {
        {"3a0c", true, 0x3A0C, "0x3a0c"},
        {"0X3A0C", true, 0x3A0C, "0x3a0c"},
        {" 0x3a0c ", true, 0x3A0C, "0x3a0c"},
        {"10000", true, 0x10000, "0x10000"},
        {"", true, 0, "0x0000"},
        {"zz", true, 0, "0x0000"},
        {"123456789", true, 0xFFFFFFFF, "0xffffffff"},
        {"42", false, 42, "42"},
        {" -5", false, 0xFFFFFFFB, "-5"},
        {"", false, 0, "0"},
        {"12ab", false, 12, "12"},
        {"+7", false, 7, "7"},
        {"99999999999", false, 0x7FFFFFFF, "2147483647"},
    };
    for (const Case& c : cases) {
        const FieldValue f = ReadFieldText(QString::fromLatin1(c.text), c.hex);
        EXPECT_EQ(f.value, c.value) << c.text;
        EXPECT_EQ(f.normal, QString::fromLatin1(c.normal)) << c.text;
    }
}

// Each range is checked at its edges. For entry 5, 0 is accepted as a separate value next to
// 2500..5000, so 1 and 2499 fail, and a negative number stored as uint32_t(-5) is rejected rather
// than wrapping into range.
TEST(InitialParameters, AcceptedRanges) {
    struct Case {
        int entry;
        uint32_t value;
        bool accepted;
    } cases[] = {
        {0, 0xFFFF, true},
        {0, 0x10000, false},
        {1, 0, true},
        {1, 65535, true},
        {1, 65536, false},
        {3, 3, true},
        {3, 4, false},
        {4, 1, false},
        {4, 2, true},
        {4, 30, true},
        {4, 31, false},
        {4, 0, false},
        {5, 0, true},
        {5, 2500, true},
        {5, 5000, true},
        {5, 1, false},
        {5, 2499, false},
        {5, 5001, false},
        {5, uint32_t(-5), false},
        {6, 1000, true},
        {6, 1001, false},
        {7, 100, true},
        {7, 101, false},
        {10, 0, true},
        {10, 2432, true},
        {10, 2431, false},
        {11, 3532, true},
        {11, 3533, false},
        {12, 0, false},
        {12, 1, true},
        {12, 2, true},
        {12, 3, false},
        {13, 4, true},
        {13, 5, false},
        {2, uint32_t(-1), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InitialValueAccepted(c.entry, c.value), c.accepted) << c.entry << " " << c.value;
    }
    // Field IDs, registers and the messages' first lines.
    const auto& fields = InitialFields();
    // Expected register for each of the fourteen entries, in table order; the read test below
    // expects the same sequence on the wire.
    const uint8_t regs[] = {0x0B, 0x0C, 0x06, 0x16, 0x1C, 0x1D, 0x1E,
                            0x13, 0x14, 0x1F, 0x20, 0x21, 0x15, 0x12};
    for (int i = 0; i < kInitialParameterCount; ++i) {
        // Field IDs run consecutively from 1129, so entry i has ID 1129 + i.
        EXPECT_EQ(fields[size_t(i)].fieldId, 1129 + i);
        EXPECT_EQ(fields[size_t(i)].reg, regs[i]);
        EXPECT_TRUE(
            QString::fromUtf8(fields[size_t(i)].message).startsWith(QStringLiteral("Input Range Error :\n")));
        // The register lookup is the inverse of the table, and a register outside it, such as
        // 0x36, yields no entry.
        EXPECT_EQ(InitialEntryForRegister(regs[i]), i);
    }
    EXPECT_EQ(InitialEntryForRegister(0x36), std::nullopt);
    // Entry 10's message is compared in full, because its range has the extra value 0 next to
    // 2432..3532.
    EXPECT_EQ(
        QString::fromUtf8(fields[10].message),
        QStringLiteral("Input Range Error :\nAlarm Low Temperature = 0 or\n2432 <= Alarm Low Temperature <= "
                       "3532\n(Disable:0 or -30\u2103 - 80\u2103)"));
}

TEST(InitialParameters, DataBlockAndFile) {
    InitialParameterTable table{};
    // With only entry 1 set to 2, every other word stays 0, which makes the stored bytes easy to
    // predict.
    table[1] = 2;
    const InitialDataBlock block = BuildInitialDataBlock(table);
    // Each word is stored as value - 0x55AA, low byte first. So 2 - 0x55AA wraps to 0xAA58, giving
    // 0x58, 0xAA at bytes 2 and 3, and a zero entry gives 0xAA56, hence 0x56, 0xAA.
    EXPECT_EQ(block[0], 0x56);
    EXPECT_EQ(block[1], 0xAA);
    EXPECT_EQ(block[2], 0x58);
    EXPECT_EQ(block[3], 0xAA);
    // Fourteen entries fill bytes 0..27, and the rest of the 128 bytes repeats the same pattern as
    // a zero word.
    for (size_t i = 28; i < 128; i += 2) {
        EXPECT_EQ(block[i], 0x56);
        EXPECT_EQ(block[i + 1], 0xAA);
    }
    table[0] = 0x12345;                               // only the low 16 bits count
    EXPECT_EQ(BuildInitialDataBlock(table)[0], 0x9B); // 0x2345 - 0x55AA = 0xCD9B
    EXPECT_EQ(BuildInitialDataBlock(table)[1], 0xCD);

    CTestDir dir;
    const QString path = dir.File(QStringLiteral("init.bin"));
    QString error;
    ASSERT_TRUE(SaveInitialDataFile(path, block, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file holds exactly the 128 block bytes, with nothing before or after them.
    EXPECT_EQ(bytes.size(), 128);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), reinterpret_cast<const uint8_t*>(bytes.constData())));

    // A missing folder makes the save fail and fill the error text instead of creating the path.
    EXPECT_FALSE(SaveInitialDataFile(dir.File(QStringLiteral("no/such/folder/x.bin")), block, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(InitialDataAccess, ReadsFourteenRegistersInTableOrder) {
    CDeviceRig rig;
    for (const InitialField& f : InitialFields()) {
        // Seeding each register with 0x100 plus its own number lets every read-back value show
        // which register it came from.
        rig.board.registers[f.reg] = static_cast<uint16_t>(0x100 + f.reg);
    }
    // Pre-filling with 0xDEAD makes any entry that a read did not overwrite stand out.
    rig.ops.InitialParameters().fill(0xDEAD);
    rig.ops.ReadInitialData();
    std::vector<uint8_t> asked;
    for (const WrittenMessage& m : rig.board.Messages()) {
        ASSERT_EQ(m.Code(), CMD_READ_WORD);
        asked.push_back(P(m.report, 1));
    }
    EXPECT_EQ(asked, (std::vector<uint8_t>{0x0B, 0x0C, 0x06, 0x16, 0x1C, 0x1D, 0x1E, 0x13, 0x14, 0x1F, 0x20,
                                           0x21, 0x15, 0x12}));
    for (int i = 0; i < kInitialParameterCount; ++i) {
        EXPECT_EQ(rig.ops.InitialParameters()[size_t(i)], 0x100u + InitialFields()[size_t(i)].reg);
    }
    // One 100 ms pause per register; a wait count of 14 with depth 0 means every wait that was
    // opened was also closed.
    EXPECT_EQ(rig.pauses, std::vector<int>(14, 100));
    EXPECT_EQ(rig.prompts.WaitCount(), 14);
    EXPECT_EQ(rig.prompts.WaitDepth(), 0);
    EXPECT_TRUE(rig.prompts.Messages().empty());
}

TEST(InitialDataAccess, ASilentBoardIsReportedOnceAndTheReadingEnds) {
    CDeviceRig rig;
    rig.board.silentCodes = {CMD_READ_WORD};
    rig.ops.InitialParameters().fill(7);
    rig.ops.ReadInitialData();
    // Only the first read goes out: the reading stops at register 0x0B instead of trying the other
    // thirteen.
    EXPECT_EQ(rig.board.Messages().size(), 1u);
    EXPECT_EQ(
        rig.prompts.MessageTexts(),
        QStringList{QStringLiteral("Register read error!\nNo answer from the sub board for register 0x0B.")});
    EXPECT_EQ(rig.prompts.Messages()[0].icon, PromptIcon::Warning);
    // On failure the whole table is reset to 0, not left holding the earlier 7s.
    for (const uint32_t v : rig.ops.InitialParameters()) {
        EXPECT_EQ(v, 0u);
    }
    // The wait for the missing answer is bounded by a fixed number of pumps.
    EXPECT_LE(rig.view.pumps, 21);
    EXPECT_EQ(rig.prompts.WaitDepth(), 0);

    // With no sub board the reading ends without waiting.
    CDeviceRig closed(false, false);
    closed.ops.ReadInitialData();
    EXPECT_EQ(closed.view.pumps, 0);
    EXPECT_EQ(closed.prompts.Messages().size(), 1u);
}

TEST(InitialDataAccess, WritesTheTableAtA000) {
    CDeviceRig rig;
    rig.ops.InitialParameters() = {0x3A0C, 2, 3435, 1, 10, 3000, 0, 5, 0, 4200, 2732, 3232, 1, 4};
    EXPECT_EQ(rig.ops.WriteInitialData(), 0);
    ASSERT_EQ(rig.board.flash.count(0xA000), 1u);
    // The stored block is compared with BuildInitialDataBlock of the same table, tying the write
    // to the encoding checked above.
    const InitialDataBlock expected = BuildInitialDataBlock(rig.ops.InitialParameters());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), rig.board.flash[0xA000].begin()));

    CDeviceRig closed(false, false);
    // Without an open sub board the write returns -1 and tells the user once.
    EXPECT_EQ(closed.ops.WriteInitialData(), -1);
    EXPECT_EQ(closed.prompts.MessageTexts(), QStringList{QStringLiteral("Sub board was not found")});
}

} // namespace
