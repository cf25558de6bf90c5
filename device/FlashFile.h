#pragma once
// Flash-write files: a parameter image ("profile") as hexadecimal text. The lines are joined without
// their terminators into one string; every pair of characters is one image byte, converted as the C
// runtime's base-16 strtoul would convert that two-character string (so "1G" is 0x01 and "G1" 0x00).
// Only three lengths mean something: 15872 and 16128 characters (62 or 63 blocks of 128 bytes) are
// images; 3328 characters are a QX81N file, which this tool does not support.
//
// Words of the image (after the 0x55AA bias of FlashWord.h): 0 the profile ID (which IC the profile is
// for), 1 the file ID, 64/65 the low/high half of the 32-bit ID that lands at flash address 0x8180.

#include "measure/IcModel.h"

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

inline constexpr size_t kFlashChars62Blocks = 15872;
inline constexpr size_t kFlashChars63Blocks = 16128;
inline constexpr size_t kFlashChars81N = 3328;

inline constexpr uint16_t kProfileQX81A = 337; // 0x0151
inline constexpr uint16_t kProfileQX81B = 355; // 0x0163
inline constexpr uint16_t kProfileQX81C = 376; // 0x0178

inline constexpr size_t kImageIdOffset = 0x80; // bytes 0x80-0x83: low half, then high half

enum class FlashFileOutcome {
    Parsed,          // an image of 62 or 63 blocks
    NotSupported81N, // a QX81N file
    SizeError,       // any other length
    OpenError,       // the file could not be opened or read
};

struct FlashFileResult {
    FlashFileOutcome outcome = FlashFileOutcome::SizeError;
    std::vector<uint8_t> image; // Parsed only: a multiple of 128 bytes
};

// Parses the joined text S.
FlashFileResult ParseFlashText(std::string_view joined);

// Joins the lines of a file's bytes: a LF, and a CR right before it, end a line; nothing else is
// removed. Stops storing after `limit` characters but keeps counting them in *joinedLength.
class CFlashTextJoiner {
public:
    explicit CFlashTextJoiner(size_t limit) : m_limit(limit) {}
    void Add(std::string_view bytes);
    void Finish(); // flushes a CR that ended the data
    const std::string& Text() const { return m_text; }
    size_t Length() const { return m_length; }

private:
    void Put(char c);
    std::string m_text;
    size_t m_limit;
    size_t m_length = 0;
    bool m_pendingCr = false;
};

// Reads, joins and parses a file.
FlashFileResult LoadFlashFile(const QString& path);

struct FlashImageIds {
    uint16_t profileId = 0;
    uint16_t fileId = 0;
    uint32_t id = 0; // high half from word 65, low half from word 64
};
// The image must hold at least 0x84 bytes (every image does).
FlashImageIds DecodeImageIds(const uint8_t* image);
uint32_t ReadImageId(const uint8_t* image);
// Stores `id` into bytes 0x80-0x83, each half encoded on its own.
void WriteImageId(uint8_t* image, uint32_t id);

// The File type text for a parsed image: "ID:0x%04X (81A)" ... or "Not supported (---)".
QString FileTypeText(uint16_t profileId, uint16_t fileId);
QString FileTypeText81N(); // "Not supported (81N)"
// The ID text: "%04X%04X", high half first.
QString IdText(uint32_t id);
bool IsSupportedProfile(uint16_t profileId);

// The ID check against the detected model: whether flash writing may be enabled, and the text of
// status pane 0. A profile ID of 0 (nothing usable loaded) gives false and an empty text.
struct ProfileCheck {
    bool enabled = false;
    QString paneText;
};
ProfileCheck CheckProfileAgainstModel(uint16_t profileId, IcModel model);
