/*
 * Tests the flash-file side of the device operations. ParseFlashText and LoadFlashFile turn hex
 * text into an image, and these tests pin which lengths are accepted, how each pair converts and
 * how line ends are handled. The ID and profile helpers turn image bytes into the texts the window
 * shows, and CheckProfileAgainstModel decides whether Flash write may be enabled for the detected
 * IC. FlashFileLoaderTest then drives OnOpenFile through a CDeviceRig, with CScriptedPrompts
 * answering the file dialog, and checks which texts, buttons and held image survive each kind of
 * failure. Expected images come from MakeImage and ImageToHex, so each expectation is derived from
 * the same image that was written.
 */
#include "device/FlashFile.h"
#include "device/FlashWord.h"
#include "tests/device/DeviceRig.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

namespace {

// Splits text into chunks of perLine characters and puts eol after each one, including a shorter
// last chunk; empty text gives an empty result.
std::string Lines(const std::string& text, size_t perLine, const char* eol) {
    std::string out;
    for (size_t i = 0; i < text.size(); i += perLine) {
        out += text.substr(i, perLine);
        out += eol;
    }
    return out;
}

// Writes the bytes into the test directory through the two-argument WriteFile and returns the
// path, ready for LoadFlashFile or the dialog queue.
QString WriteFile(const CTestDir& dir, const QString& name, const std::string& bytes) {
    const QString path = dir.File(name);
    WriteFile(path, QByteArray::fromStdString(bytes));
    return path;
}

// 62 blocks give the 7936 bytes shown in the next test, so the hex has twice that many characters.
// Lines of 256 characters give 62 lines and lines of 32 give 496; every layout, lower-case hex
// included, must parse to the identical image.
TEST(FlashFile, LineSplitsAndCaseGiveTheSameImage) {
    const std::vector<uint8_t> image = MakeImage(62, kProfileQX81B, 0x1234, 0x89ABCDEF);
    const std::string hex = ImageToHex(image);
    ASSERT_EQ(hex.size(), kFlashChars62Blocks);
    CTestDir dir;
    const std::pair<const char*, std::string> files[] = {
        {"62x256.txt", Lines(hex, 256, "\r\n")},
        {"496x32.txt", Lines(hex, 32, "\n")},
        {"one.txt", hex},
        {"lower.txt", Lines(ImageToHex(image, true), 256, "\r\n")},
    };
    for (const auto& [name, content] : files) {
        const FlashFileResult r = LoadFlashFile(WriteFile(dir, QString::fromLatin1(name), content));
        EXPECT_EQ(r.outcome, FlashFileOutcome::Parsed) << name;
        EXPECT_EQ(r.image, image) << name;
    }
}

// Only the character count decides the outcome. The full 63-block text parses, and so do its first
// 62 blocks. Any text of exactly kFlashChars81N characters gives the 81N outcome. One character
// short, one pair too many or an empty text is a size error with no bytes.
TEST(FlashFile, LengthDecidesTheOutcome) {
    const std::string hex63 = ImageToHex(MakeImage(63, kProfileQX81C, 1, 2));
    struct Case {
        std::string text;
        FlashFileOutcome outcome;
        size_t bytes;
    } cases[] = {
        {hex63, FlashFileOutcome::Parsed, 8064},
        {hex63.substr(0, kFlashChars62Blocks), FlashFileOutcome::Parsed, 7936},
        {std::string(kFlashChars81N, 'A'), FlashFileOutcome::NotSupported81N, 0},
        {hex63.substr(0, kFlashChars62Blocks - 1), FlashFileOutcome::SizeError, 0},
        {hex63 + "00", FlashFileOutcome::SizeError, 0},
        {std::string(), FlashFileOutcome::SizeError, 0},
    };
    for (const Case& c : cases) {
        const FlashFileResult r = ParseFlashText(c.text);
        EXPECT_EQ(r.outcome, c.outcome) << c.text.size();
        EXPECT_EQ(r.image.size(), c.bytes) << c.text.size();
    }
    // A blank between the bytes of every line makes the file too long.
    CTestDir dir;
    // The CRLF follows the pair at i % 32 == 30, so each 32-character line becomes 16 pairs, 15
    // blanks and a CRLF; the blanks push the count past every accepted length.
    std::string spaced;
    for (size_t i = 0; i < kFlashChars62Blocks; i += 2) {
        spaced += hex63.substr(i, 2) + (i % 32 == 30 ? "\r\n" : " ");
    }
    EXPECT_EQ(LoadFlashFile(WriteFile(dir, QStringLiteral("spaced.txt"), spaced)).outcome,
              FlashFileOutcome::SizeError);
    // A path that was never written gives OpenError, not SizeError.
    EXPECT_EQ(LoadFlashFile(dir.File(QStringLiteral("missing.txt"))).outcome, FlashFileOutcome::OpenError);
}

// Each case replaces one pair at the start of an all-zero text of accepted length, so only pair
// conversion is tested. Conversion stops at the first non-hex character, skips leading blanks and
// honours a sign, with a minus wrapping into the byte; it gives 0 when no digit is read.
TEST(FlashFile, PairsConvertLikeStrtoul) {
    const std::string base(kFlashChars62Blocks, '0');
    const std::pair<const char*, uint8_t> pairs[] = {
        {"1G", 0x01}, {"G1", 0x00}, {"ff", 0xFF}, {"aB", 0xAB},   {" 7", 0x07},
        {"-1", 0xFF}, {"0x", 0x00}, {"+9", 0x09}, {"\t\t", 0x00}, {"Z9", 0x00},
    };
    std::string text = base;
    for (size_t i = 0; i < std::size(pairs); ++i) {
        text.replace(2 * i, 2, pairs[i].first);
    }
    const FlashFileResult r = ParseFlashText(text);
    ASSERT_EQ(r.outcome, FlashFileOutcome::Parsed);
    for (size_t i = 0; i < std::size(pairs); ++i) {
        EXPECT_EQ(r.image[i], pairs[i].second) << pairs[i].first;
    }
    // A CR that does not end a line counts as a character.
    CTestDir dir;
    // Putting CR in place of the first character keeps the length, so the file parses only if the
    // lone CR counts as a character and only the final CRLF is taken as a line end.
    const std::string withCr = "\r" + base.substr(1);
    EXPECT_EQ(LoadFlashFile(WriteFile(dir, QStringLiteral("cr.txt"), withCr + "\r\n")).outcome,
              FlashFileOutcome::Parsed);
}

TEST(FlashFile, IdsAndTexts) {
    // The image starts as erased flash, all 0xFF, and the ID is read from offset 0x80.
    std::vector<uint8_t> image(256, 0xFF);
    const uint8_t zeroId[] = {0x56, 0xAA, 0x56, 0xAA};
    const uint8_t someId[] = {0x78, 0x56, 0x34, 0x12};
    std::copy(std::begin(zeroId), std::end(zeroId), image.begin() + 0x80);
    // The ID is stored in an encoded form, so these four bytes read as the given texts and not as
    // plain little-endian values.
    EXPECT_EQ(IdText(ReadImageId(image.data())), QStringLiteral("00000000"));
    std::copy(std::begin(someId), std::end(someId), image.begin() + 0x80);
    EXPECT_EQ(IdText(ReadImageId(image.data())), QStringLiteral("67DEAC22")); // no carry between halves
    EXPECT_EQ(DecodeImageIds(image.data()).profileId, 0x55A9);                // an erased word

    // WriteImageId writes the encoded form at the same offset; each stored byte is checked on its
    // own.
    WriteImageId(image.data(), 0x1234ABCD);
    EXPECT_EQ(image[0x80], 0x23);
    EXPECT_EQ(image[0x81], 0x56);
    EXPECT_EQ(image[0x82], 0x8A);
    EXPECT_EQ(image[0x83], 0xBC);

    // The first argument is the profile ID and the second the file ID. Each supported profile gets
    // its model suffix, and any other profile is shown as not supported.
    EXPECT_EQ(FileTypeText(337, 0x00AB), QStringLiteral("ID:0x00AB (81A)"));
    EXPECT_EQ(FileTypeText(355, 0xBEEF), QStringLiteral("ID:0xBEEF (81B)"));
    EXPECT_EQ(FileTypeText(376, 0x0001), QStringLiteral("ID:0x0001 (81C)"));
    EXPECT_EQ(FileTypeText(0x55A9, 1), QStringLiteral("Not supported (---)"));
    // The first four characters of each kind of profile file.
    EXPECT_EQ(ImageToHex(MakeImage(2, kProfileQX81A, 0, 0)).substr(0, 4), "A7AB");
    // Here the ID and file ID are zero, so the first characters depend on the profile alone.
    EXPECT_EQ(ImageToHex(MakeImage(2, kProfileQX81B, 0, 0)).substr(0, 4), "B9AB");
    EXPECT_EQ(ImageToHex(MakeImage(2, kProfileQX81C, 0, 0)).substr(0, 4), "CEAB");
}

// Each supported model matches one profile. Any other pairing disables writing and names the
// detected IC and the profile in the pane text, with the exact spacing pinned. Profile 0 gives an
// empty text.
TEST(FlashFile, ProfileCheckTexts) {
    struct Case {
        IcModel model;
        uint16_t profile;
        bool enabled;
        const char* text;
    } cases[] = {
        {IC_QX81A, 337, true, "ID Match!!  Flash Write Enabled."},
        {IC_QX81B, 355, true, "ID Match!!  Flash Write Enabled."},
        {IC_QX81C, 376, true, "ID Match!!  Flash Write Enabled."},
        {IC_QX81A, 376, false, "Flash Write Disabled.  [ Detect IC : QX81A    Profile ID : 376 ]"},
        {IC_QX81B, 337, false, "Flash Write Disabled.  [ Detect IC : QX81B    Profile ID : 337 ]"},
        {IC_QX81C, 355, false, "Flash Write Disabled.  [ Detect IC : QX81C    Profile ID : 355 ]"},
        {IC_UNKNOWN, 376, false, "Flash Write Disabled.  [ DetectIC : Unknown    Profile ID : 376 ]"},
        {IC_NONE, 337, false, "Flash Write Disabled.  [ Detect IC : No communication    Profile ID : 337 ]"},
        {IC_QX81C, 0, false, ""},
    };
    for (const Case& c : cases) {
        const ProfileCheck check = CheckProfileAgainstModel(c.profile, c.model);
        EXPECT_EQ(check.enabled, c.enabled) << c.text;
        EXPECT_EQ(check.paneText, QString::fromLatin1(c.text));
    }
}

// The fixture holds one test directory and one rig; Open stands for the user choosing a file in
// the dialog.
class FlashFileLoaderTest : public ::testing::Test {
protected:
    QString Write(const QString& name, const std::string& text) { return WriteFile(dir, name, text); }
    void Open(const QString& path) {
        rig.prompts.QueueFile(path);
        rig.ops.OnOpenFile();
    }
    // Both Flash write and Change ID must be enabled, since in these tests the two buttons follow
    // the same rule.
    bool FlashWriteEnabled() const {
        return rig.view.IsEnabled(kIdFlashWrite) && rig.view.IsEnabled(kIdChangeId);
    }

    CTestDir dir;
    CDeviceRig rig;
};

// The file is loaded while a QX81C is detected, so the profile matches and both buttons enable
// while the ID edit stays read-only.
TEST_F(FlashFileLoaderTest, MatchingAndMismatchingModels) {
    const std::vector<uint8_t> image = MakeImage(63, kProfileQX81C, 0x0042, 0x0BADF00D);
    const QString path = Write(QStringLiteral("c.txt"), Lines(ImageToHex(image), 256, "\r\n"));
    rig.view.model = IC_QX81C;
    Open(path);
    EXPECT_EQ(rig.view.texts[kIdFileType], QStringLiteral("ID:0x0042 (81C)"));
    EXPECT_EQ(rig.view.texts[kIdFlashId], QStringLiteral("0BADF00D"));
    EXPECT_EQ(rig.view.pane0, QStringLiteral("ID Match!!  Flash Write Enabled."));
    EXPECT_TRUE(FlashWriteEnabled());
    EXPECT_TRUE(rig.view.idReadOnly);
    EXPECT_EQ(rig.ops.Transfer().ImageBytes(), image);
    ASSERT_EQ(rig.prompts.FileDialogs().size(), 1u);
    EXPECT_EQ(rig.prompts.FileDialogs()[0].request.filter, QStringLiteral("Text Files (*.txt)|*.txt||"));

    // A later detection of another model disables writing again.
    rig.view.model = IC_QX81A;
    // CheckProfileId reads the model from the view again, so changing rig.view.model stands for a
    // new detection.
    EXPECT_FALSE(rig.ops.CheckProfileId());
    EXPECT_EQ(rig.view.pane0,
              QStringLiteral("Flash Write Disabled.  [ Detect IC : QX81A    Profile ID : 376 ]"));
    EXPECT_FALSE(FlashWriteEnabled());

    // Change makes the ID edit writable and focuses it.
    rig.view.model = IC_QX81C;
    EXPECT_TRUE(rig.ops.CheckProfileId());
    rig.ops.OnChangeId();
    EXPECT_FALSE(rig.view.idReadOnly);
    EXPECT_EQ(rig.view.idFocused, 1);
    EXPECT_TRUE(rig.prompts.Messages().empty());
}

TEST_F(FlashFileLoaderTest, ADetectionDuringAMeasurementOrAFlashWriteLeavesFlashWriteDisabled) {
    const std::vector<uint8_t> image = MakeImage(62, kProfileQX81A, 0x0042, 0x11112222);
    rig.view.model = IC_QX81A;
    Open(Write(QStringLiteral("a.txt"), Lines(ImageToHex(image), 256, "\r\n")));
    ASSERT_TRUE(FlashWriteEnabled());

    // The measurement flag and the disabled buttons are set by hand, as if Start measure had run.
    rig.link.m_bMeasuring = 1; // "Start measure" disabled Flash write
    rig.view.EnableControl(kIdFlashWrite, false);
    rig.view.EnableControl(kIdChangeId, false);
    EXPECT_TRUE(rig.ops.CheckProfileId()); // the profile still matches the model...
    EXPECT_EQ(rig.view.pane0, QStringLiteral("ID Match!!  Flash Write Enabled."));
    EXPECT_FALSE(rig.view.IsEnabled(kIdFlashWrite)); // ...but the measurement keeps the button
    EXPECT_FALSE(rig.view.IsEnabled(kIdChangeId));

    rig.link.m_bMeasuring = 0;
    // The prepare step gets no answer, so the write stays running and the profile check below
    // happens during it.
    rig.board.silentCodes = {XFER_PREPARE};
    rig.view.texts[kIdFlashId] = QStringLiteral("11112222");
    rig.ops.OnFlashWrite();
    ASSERT_TRUE(rig.ops.IsFlashWriting());
    rig.ops.CheckProfileId();
    EXPECT_FALSE(rig.view.IsEnabled(kIdFlashWrite));
    EXPECT_FALSE(rig.view.IsEnabled(kIdChangeId));
}

// Starting point: a matching QX81A image is loaded and both buttons are enabled.
TEST_F(FlashFileLoaderTest, FailuresKeepOrReplaceWhatTheySay) {
    const std::vector<uint8_t> good = MakeImage(62, kProfileQX81A, 7, 0x11112222);
    rig.view.model = IC_QX81A;
    Open(Write(QStringLiteral("good.txt"), ImageToHex(good)));
    ASSERT_TRUE(FlashWriteEnabled());
    ASSERT_EQ(rig.ops.FlashFile().ProfileId(), kProfileQX81A);

    // Cancel: both buttons stay disabled although a matching image is held.
    rig.ops.OnOpenFile();
    EXPECT_FALSE(FlashWriteEnabled());
    EXPECT_EQ(rig.ops.FlashFile().ProfileId(), kProfileQX81A);
    EXPECT_EQ(rig.view.pane0, QStringLiteral("ID Match!!  Flash Write Enabled."));

    // Size error: message, texts and image stay.
    Open(Write(QStringLiteral("short.txt"), "ABCD"));
    EXPECT_EQ(rig.prompts.MessageTexts(), QStringList{QStringLiteral("File size error")});
    EXPECT_EQ(rig.prompts.Messages().back().caption, QStringLiteral("Voltaris"));
    EXPECT_EQ(rig.prompts.Messages().back().icon, PromptIcon::Warning);
    // The size error resets the profile to 0 and clears the pane, but the file type text and the
    // held image stay from the good file.
    EXPECT_EQ(rig.ops.FlashFile().ProfileId(), 0);
    EXPECT_TRUE(rig.view.pane0.isEmpty());
    EXPECT_EQ(rig.view.texts[kIdFileType], QStringLiteral("ID:0x0007 (81A)"));
    EXPECT_EQ(rig.ops.Transfer().ImageBytes(), good);

    // Open error.
    rig.prompts.Clear();
    Open(dir.File(QStringLiteral("nope.txt")));
    EXPECT_EQ(rig.prompts.MessageTexts(), QStringList{QStringLiteral("open file error")});
    EXPECT_EQ(rig.view.texts[kIdFlashId], QStringLiteral("11112222"));

    // A QX81N file: texts change, the earlier image is still held.
    rig.prompts.Clear();
    // A text of the 81N length gives that outcome without showing a message.
    Open(Write(QStringLiteral("n.txt"), std::string(kFlashChars81N, '5')));
    EXPECT_TRUE(rig.prompts.Messages().empty());
    EXPECT_EQ(rig.view.texts[kIdFileType], QStringLiteral("Not supported (81N)"));
    EXPECT_TRUE(rig.view.texts[kIdFlashId].isEmpty());
    EXPECT_EQ(rig.ops.Transfer().ImageBytes(), good);

    // An unsupported profile replaces the image but enables nothing.
    const std::vector<uint8_t> other = MakeImage(62, 0x0200, 7, 0);
    Open(Write(QStringLiteral("other.txt"), ImageToHex(other)));
    EXPECT_EQ(rig.view.texts[kIdFileType], QStringLiteral("Not supported (---)"));
    EXPECT_TRUE(rig.view.texts[kIdFlashId].isEmpty());
    EXPECT_EQ(rig.ops.Transfer().ImageBytes(), other);
    EXPECT_EQ(rig.ops.FlashFile().ProfileId(), 0);
    EXPECT_FALSE(rig.ops.CheckProfileId());
    EXPECT_TRUE(rig.view.pane0.isEmpty());
    EXPECT_FALSE(FlashWriteEnabled());
    // ... until a write end or a measurement stop re-enables by image presence.
    rig.ops.EnableControlsAfterWrite();
    EXPECT_TRUE(FlashWriteEnabled());
}

} // namespace
