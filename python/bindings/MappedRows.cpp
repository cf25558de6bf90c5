#include "python/bindings/MappedRows.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <new>

namespace {

// Linux 5.14 and later; an older kernel refuses it and the pages fault in one by one.
#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif

// Pages are faulted in this many bytes at a time: one call instead of a fault per 4 KiB page.
constexpr size_t kPopulateSlice = size_t{1} << 20;

size_t PageBytes() {
    static const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

size_t RoundUpToPages(size_t bytes) {
    const size_t page = PageBytes();
    return (bytes + page - 1) / page * page;
}

} // namespace

CMappedRows::~CMappedRows() {
    Unmap({m_data, m_capacity});
}

void CMappedRows::Reserve(size_t rows) {
    const size_t bytes = RoundUpToPages(std::max<size_t>(rows, 1) * m_rowBytes);
    if (bytes > m_capacity) {
        Grow(bytes);
    }
}

void* CMappedRows::Append() {
    const size_t end = (m_count + 1) * m_rowBytes;
    if (end > m_capacity) {
        Grow(RoundUpToPages(std::max(end, m_capacity * 2)));
    }
    if (end > m_populated) {
        PopulateAhead(end);
    }
    // A fresh anonymous mapping reads as zeros, and rows are never reused.
    return Row(m_count++);
}

void CMappedRows::Grow(size_t bytes) {
    void* grown = m_data ? mremap(m_data, m_capacity, bytes, MREMAP_MAYMOVE)
                         : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (grown == MAP_FAILED) {
        throw std::bad_alloc();
    }
    m_data = grown;
    m_capacity = bytes;
}

void CMappedRows::PopulateAhead(size_t end) {
    const size_t from = m_populated;
    m_populated = std::min(m_capacity, RoundUpToPages(std::max(end, from + kPopulateSlice)));
    madvise(static_cast<char*>(m_data) + from, m_populated - from, MADV_POPULATE_WRITE);
}

CMappedRows::Released CMappedRows::Release() {
    Released out;
    if (m_count == 0) {
        Unmap({m_data, m_capacity});
    } else {
        out.bytes = RoundUpToPages(m_count * m_rowBytes);
        out.data = m_data;
        if (out.bytes < m_capacity) {
            // Shrinking in place cannot fail for want of memory; if it fails anyway, the tail stays
            // mapped and is unmapped with the rest.
            if (mremap(m_data, m_capacity, out.bytes, 0) == MAP_FAILED) {
                out.bytes = m_capacity;
            }
        }
    }
    m_data = nullptr;
    m_capacity = m_populated = m_count = 0;
    return out;
}

void CMappedRows::Unmap(const Released& mapping) {
    if (mapping.data) {
        munmap(mapping.data, mapping.bytes);
    }
}
