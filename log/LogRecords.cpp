#include "log/LogRecords.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

// Linux 5.14 and later; an older kernel refuses it and the pages fault in one by one as before.
#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif

} // namespace

void CLogRecords::AddChunk(bool bulk) {
    m_chunks.push_back(std::shared_ptr<LOGDATA[]>(new LOGDATA[kChunk])); // left uninitialised, as before
    if (!bulk) {
        return;
    }
    // Only whole pages inside the chunk: the allocator may keep its own data in the partial ones.
    static const auto kPage = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<uintptr_t>(m_chunks.back().get());
    const uintptr_t begin = (first + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (first + kChunk * sizeof(LOGDATA)) & ~(kPage - 1);
    if (end > begin) {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
    }
}
