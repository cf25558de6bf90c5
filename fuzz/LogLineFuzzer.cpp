// One line of a log text file, in every combination of file mode and program mode: classified and
// read as the loader reads it. The quick pass for lines as the writer makes them must give exactly
// what the field-by-field rules give.

#include "fuzz/FuzzSupport.h"
#include "log/LogFileParser.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool extendedFile = (data[0] & 1) != 0;
    const bool extendedProgram = (data[0] & 2) != 0;
    const std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);

    ClassifyLogLine(line);
    ParseLogValue(line);
    LOGDATA quick{};
    LOGDATA rules{};
    ParseLogDataLine(line, extendedFile, extendedProgram, quick);
    ParseLogDataLineByRules(line, extendedFile, extendedProgram, rules);
    FUZZ_CHECK(SameRecord(quick, rules));
    return 0;
}
