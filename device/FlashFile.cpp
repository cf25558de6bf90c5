/*
 * Turns a flash-write file into a byte image and reads and writes the IDs held in that image.
 * LoadFlashFile streams the file through CFlashTextJoiner, which drops the line ends and stops
 * storing text past a limit. ParseFlashText then accepts only the known lengths and turns each hex
 * pair into one byte. The remaining helpers read the IDs from a parsed image, write the ID back,
 * and build the File type, ID and status-pane texts that the loader shows.
 */
#include "device/FlashFile.h"

#include "common/CrtConvert.h"
#include "common/TextFormat.h"
#include "device/FlashWord.h"

#include <QFile>

FlashFileResult ParseFlashText(std::string_view joined) {
    FlashFileResult result;
    const size_t length = joined.size();
    if (length == kFlashChars81N) {
        result.outcome = FlashFileOutcome::NotSupported81N;
        return result;
    }
    if (length != kFlashChars62Blocks && length != kFlashChars63Blocks) {
        result.outcome = FlashFileOutcome::SizeError;
        return result;
    }
    // Example: 15872 characters give 7936 bytes (62 blocks of 128). Any count that is not a whole
    // number of blocks is rounded up, and the padding keeps the 0xFF fill.
    size_t bytes = length / 2;
    if (bytes % kFlashBlockSize != 0) {
        bytes += kFlashBlockSize - bytes % kFlashBlockSize;
    }
    result.image.assign(bytes, 0xFF);
    size_t out = 0;
    // Both accepted lengths are even, so every character belongs to a pair and byte i/2 comes from
    // characters i and i+1.
    for (size_t i = 0; i < length; i += 2) {
        // A pair is converted as its own two-character string, exactly as strtoul would.
        result.image[out++] = static_cast<uint8_t>(StrToULong32Hex(joined.substr(i, 2)) & 0xFF);
    }
    result.outcome = FlashFileOutcome::Parsed;
    return result;
}

// Every character is counted, but only the first m_limit are stored. Length() greater than
// Text().size() therefore marks text that was cut off.
void CFlashTextJoiner::Put(char c) {
    if (m_text.size() < m_limit) {
        m_text.push_back(c);
    }
    ++m_length;
}

// A CR is held in m_pendingCr until the next byte, because a CR LF pair can be split across two
// chunks. CR LF and a lone LF are dropped, and a lone CR is kept: "AB\r\nCD\n" gives "ABCD", while
// "A\rB" stays "A\rB".
void CFlashTextJoiner::Add(std::string_view bytes) {
    for (const char c : bytes) {
        if (m_pendingCr) {
            m_pendingCr = false;
            if (c == '\n') {
                continue; // CR LF ends a line
            }
            Put('\r');
        }
        if (c == '\r') {
            m_pendingCr = true;
        } else if (c != '\n') {
            Put(c);
        }
    }
}

// A CR at the very end of the data has no byte after it to decide its fate, so it is kept as a
// lone CR.
void CFlashTextJoiner::Finish() {
    if (m_pendingCr) {
        m_pendingCr = false;
        Put('\r');
    }
}

FlashFileResult LoadFlashFile(const QString& path) {
    FlashFileResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.outcome = FlashFileOutcome::OpenError;
        return result;
    }
    // Only the three known lengths matter, so a huge file costs reading time but no memory.
    CFlashTextJoiner joiner(kFlashChars63Blocks + 1);
    char chunk[65536];
    for (;;) {
        const qint64 n = file.read(chunk, sizeof chunk);
        // A read error gives the same outcome as a file that could not be opened.
        if (n < 0) {
            result.outcome = FlashFileOutcome::OpenError;
            return result;
        }
        if (n == 0) {
            break;
        }
        joiner.Add(std::string_view(chunk, static_cast<size_t>(n)));
    }
    joiner.Finish();
    // Text longer than the limit (16129) was cut off and is rejected here. Shorter text of a wrong
    // length is rejected by ParseFlashText's own length check.
    if (joiner.Length() != joiner.Text().size()) {
        result.outcome = FlashFileOutcome::SizeError;
        return result;
    }
    return ParseFlashText(joiner.Text());
}

FlashImageIds DecodeImageIds(const uint8_t* image) {
    FlashImageIds ids;
    ids.profileId = ReadFlashWord(image, 0);
    ids.fileId = ReadFlashWord(image, 1);
    ids.id = ReadImageId(image);
    return ids;
}

// Example: word 64 = 0x1234 and word 65 = 0xABCD give 0xABCD1234.
uint32_t ReadImageId(const uint8_t* image) {
    const uint16_t low = ReadFlashWord(image, kImageIdOffset / 2);
    const uint16_t high = ReadFlashWord(image, kImageIdOffset / 2 + 1);
    return (static_cast<uint32_t>(high) << 16) | low;
}

// Does the reverse of ReadImageId, so reading the ID back after this call returns `id`.
void WriteImageId(uint8_t* image, uint32_t id) {
    WriteFlashWord(image, kImageIdOffset / 2, static_cast<uint16_t>(id & 0xFFFF));
    WriteFlashWord(image, kImageIdOffset / 2 + 1, static_cast<uint16_t>(id >> 16));
}

bool IsSupportedProfile(uint16_t profileId) {
    return profileId == kProfileQX81A || profileId == kProfileQX81B || profileId == kProfileQX81C;
}

QString FileTypeText(uint16_t profileId, uint16_t fileId) {
    switch (profileId) {
    case kProfileQX81A:
        return QFormat("ID:0x%04X (81A)", fileId);
    case kProfileQX81B:
        return QFormat("ID:0x%04X (81B)", fileId);
    case kProfileQX81C:
        return QFormat("ID:0x%04X (81C)", fileId);
    default:
        return QStringLiteral("Not supported (---)");
    }
}

QString FileTypeText81N() {
    return QStringLiteral("Not supported (81N)");
}

// Always eight digits, because each half is padded to four: 0x00AB0001 gives "00AB0001".
QString IdText(uint32_t id) {
    return QFormat("%04X%04X", id >> 16, id & 0xFFFF);
}

// A profile ID of 0 returns the default result before the model is looked at. For IC_UNKNOWN and
// IC_NONE, `wanted` stays 0, so those models never enable writing.
ProfileCheck CheckProfileAgainstModel(uint16_t profileId, IcModel model) {
    ProfileCheck check;
    if (profileId == 0) {
        return check;
    }
    const char* disabled = nullptr;
    uint16_t wanted = 0;
    switch (model) {
    case IC_QX81A:
        wanted = kProfileQX81A;
        disabled = "Flash Write Disabled.  [ Detect IC : QX81A    Profile ID : %d ]";
        break;
    case IC_QX81B:
        wanted = kProfileQX81B;
        disabled = "Flash Write Disabled.  [ Detect IC : QX81B    Profile ID : %d ]";
        break;
    case IC_QX81C:
        wanted = kProfileQX81C;
        disabled = "Flash Write Disabled.  [ Detect IC : QX81C    Profile ID : %d ]";
        break;
    case IC_UNKNOWN:
        disabled = "Flash Write Disabled.  [ DetectIC : Unknown    Profile ID : %d ]";
        break;
    case IC_NONE:
    default:
        disabled = "Flash Write Disabled.  [ Detect IC : No communication    Profile ID : %d ]";
        break;
    }
    if (wanted != 0 && profileId == wanted) {
        check.enabled = true;
        check.paneText = QStringLiteral("ID Match!!  Flash Write Enabled.");
    } else {
        // Example: profile 337 against a detected QX81B gives "... Detect IC : QX81B    Profile ID
        // : 337 ]". The ID is printed in decimal.
        check.paneText = QFormat(disabled, static_cast<int>(profileId));
    }
    return check;
}
