// "Demo.txt": the demo source replays its data lines in a loop, one per sample, reading the file
// afresh each time.

#include "fuzz/FuzzSupport.h"
#include "measure/DemoSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzz::WriteScratch("Demo.txt", data, size);
    CDemoSource demo(path);
    demo.SetSteps(size % 301);
    for (int i = 0; i < 8; ++i) {
        const LOGDATA record = CDemoSource::RecordFromSample(demo.ReadDemoSample());
        (void)record;
        FUZZ_CHECK(demo.m_llDemoFilePos <= size);
    }
    return 0;
}
