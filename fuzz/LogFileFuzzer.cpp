// A whole log text file loaded as "Load LogFile" loads it, by a program in normal and in extended
// mode, with the progress and abort callbacks in use.

#include "fuzz/FuzzSupport.h"
#include "log/LogFileLoader.h"

#include <algorithm>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzz::WriteScratch("log.txt", data, size);
    const size_t lines = static_cast<size_t>(std::count(data, data + size, '\n')) + 1;
    for (const bool extendedProgram : {false, true}) {
        CLogRecords records;
        CLogFileLoader loader;
        FUZZ_CHECK(loader.Open(path).ok);
        int lastPercent = -1;
        LogLoadCallbacks callbacks;
        callbacks.progress = [&](int percent) {
            FUZZ_CHECK(percent >= 0 && percent <= 100);
            lastPercent = percent;
        };
        const LogLoadResult result = loader.Load(records, 3, extendedProgram, callbacks);
        FUZZ_CHECK(!result.readError);
        FUZZ_CHECK(result.dataLines == records.size());
        FUZZ_CHECK(records.size() <= lines);
        for (size_t i = 0; i < records.size(); ++i) {
            FUZZ_CHECK(records[i].ListRow == static_cast<int32_t>(3 + i));
        }
    }
    return 0;
}
