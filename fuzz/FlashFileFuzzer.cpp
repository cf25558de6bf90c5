// A flash-write file: its lines joined as the loader joins them (in pieces of any size, as reads
// deliver them) and parsed into an image, then the image's IDs and texts. The joined text must be
// the file without its line ends, whatever the pieces.

#include "device/FlashFile.h"
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <string>

namespace {

// A LF, and a CR right before it, end a line; nothing else is removed.
std::string JoinByTheRule(std::string_view bytes) {
    std::string out;
    char previous = 0;
    for (const char c : bytes) {
        if (c == '\n') {
            if (previous == '\r') {
                out.pop_back();
            }
        } else {
            out.push_back(c);
        }
        previous = c;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const size_t piece = 1 + data[0] % 64;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string joined = JoinByTheRule(text);

    const size_t limit = 1 + data[0] * 97u % (kFlashChars63Blocks + 2);
    CFlashTextJoiner joiner(limit);
    for (size_t at = 0; at < text.size(); at += piece) {
        joiner.Add(text.substr(at, piece));
    }
    joiner.Finish();
    FUZZ_CHECK(joiner.Length() == joined.size());
    FUZZ_CHECK(joiner.Text() == joined.substr(0, limit));

    const FlashFileResult parsed = ParseFlashText(joined);
    if (parsed.outcome == FlashFileOutcome::Parsed) {
        FUZZ_CHECK(parsed.image.size() % 128 == 0 && parsed.image.size() >= 0x84);
        const FlashImageIds ids = DecodeImageIds(parsed.image.data());
        FileTypeText(ids.profileId, ids.fileId);
        IdText(ids.id);
        CheckProfileAgainstModel(ids.profileId, static_cast<IcModel>(data[0] % 5));
        std::vector<uint8_t> image = parsed.image;
        WriteImageId(image.data(), ids.id ^ 0x5A5A5A5Au);
        FUZZ_CHECK(ReadImageId(image.data()) == (ids.id ^ 0x5A5A5A5Au));
    }

    // The whole file through the loader gives the same outcome.
    const QString path = fuzz::WriteScratch("profile.txt", data + 1, size - 1);
    const FlashFileResult loaded = LoadFlashFile(path);
    FUZZ_CHECK(loaded.outcome == parsed.outcome);
    FUZZ_CHECK(loaded.image == parsed.image);
    return 0;
}
