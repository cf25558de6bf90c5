// An IC snapshot file and a flash-write history line, as a hand edit or a cut could leave them: the
// reader refuses or accepts without crashing, a snapshot it accepts is written back to the same text
// it reads again (the format is its own fixed point), and a history line survives its round trip.

#include "fuzz/FuzzSupport.h"
#include "snapshot/FlashHistory.h"
#include "snapshot/Snapshot.h"
#include "snapshot/SnapshotDiff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const SnapshotParse parsed = ParseSnapshot(bytes);
    FUZZ_CHECK(parsed.snapshot.has_value() == parsed.error.isEmpty());
    if (parsed.snapshot) {
        const IcSnapshot& s = *parsed.snapshot;
        FUZZ_CHECK(s.firstRegister <= s.lastRegister);
        FUZZ_CHECK(s.registers.size() == static_cast<size_t>(s.lastRegister - s.firstRegister + 1));
        const QByteArray written = FormatSnapshot(s);
        const SnapshotParse again = ParseSnapshot(written);
        FUZZ_CHECK(again.snapshot.has_value());
        FUZZ_CHECK(FormatSnapshot(*again.snapshot) == written);
        FUZZ_CHECK(CountDifferences(CompareSnapshots(s, *again.snapshot)) == 0);
    }

    for (const QByteArray& line : bytes.split('\n')) {
        if (const auto entry = ParseHistoryLine(QString::fromUtf8(line))) {
            const auto back = ParseHistoryLine(FormatHistoryLine(*entry));
            FUZZ_CHECK(back.has_value());
            FUZZ_CHECK(FormatHistoryLine(*back) == FormatHistoryLine(*entry));
        }
    }
    return 0;
}
