#pragma once
// The record array `m_records`: records in append order, addressed by index (0 = oldest), never
// removed one by one. Records live in fixed-size chunks, so appending never moves or copies the
// records already held and costs one allocation per 4096 records, not one per record. The chunks are
// shared with snapshots, which is how another thread reads the records held at one moment.

#include "log/LogData.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// A stretch of the log: records first .. first + count - 1 (indices from the oldest).
struct RecordRange {
    size_t first = 0;
    size_t count = 0;
    bool Empty() const { return count == 0; }
    size_t End() const { return first + count; }
    size_t Last() const { return first + count - 1; } // of a range that is not empty
    bool operator==(const RecordRange&) const = default;
};

inline RecordRange WholeLog(size_t recordCount) {
    return {0, recordCount};
}

// The records between two marked ones, both included, in either order.
inline RecordRange RangeBetween(size_t a, size_t b) {
    return a <= b ? RecordRange{a, b - a + 1} : RecordRange{b, a - b + 1};
}

// `range` cut to a log of `size` records.
inline RecordRange LimitedRange(RecordRange range, size_t size) {
    if (range.first >= size) {
        return {size, 0};
    }
    range.count = range.count < size - range.first ? range.count : size - range.first;
    return range;
}

// The first size() records of a CLogRecords as they stood when it was taken. It shares their chunks,
// so it stays valid and unchanged whatever the array does afterwards (appends, a clear): a thread may
// read it while the window thread goes on with the array. Taking one costs a pointer per 4096 records.
class CLogRecordsSnapshot {
public:
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const LOGDATA& operator[](size_t i) const { return m_chunks[i / kChunk][i % kChunk]; }
    // As CLogRecords::Run: the address of record i and how many records from it on lie behind it.
    const LOGDATA* Run(size_t i, size_t* run) const {
        const size_t chunkEnd = (i / kChunk + 1) * kChunk;
        *run = (chunkEnd < m_size ? chunkEnd : m_size) - i;
        return &(*this)[i];
    }

private:
    friend class CLogRecords;
    static constexpr size_t kChunk = 4096;
    std::vector<std::shared_ptr<const LOGDATA[]>> m_chunks;
    size_t m_size = 0;
};

class CLogRecords {
public:
    static constexpr size_t kChunk = 4096;
    static_assert(kChunk == CLogRecordsSnapshot::kChunk);

    CLogRecords() = default;
    CLogRecords(const CLogRecords&) = default;
    CLogRecords& operator=(const CLogRecords&) = default;
    // A moved-from array is empty: its chunks went with the move, and so does its count.
    CLogRecords(CLogRecords&& other) noexcept
        : m_chunks(std::move(other.m_chunks)), m_size(std::exchange(other.m_size, 0)) {
        other.m_chunks.clear();
    }
    CLogRecords& operator=(CLogRecords&& other) noexcept {
        m_chunks = std::move(other.m_chunks);
        m_size = std::exchange(other.m_size, 0);
        other.m_chunks.clear();
        return *this;
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    const LOGDATA& operator[](size_t i) const { return m_chunks[i / kChunk][i % kChunk]; }
    LOGDATA& operator[](size_t i) { return m_chunks[i / kChunk][i % kChunk]; }
    const LOGDATA& back() const { return (*this)[m_size - 1]; }

    // Record i and the records after it in the same chunk lie one after the other in memory: the
    // address of record i (i < size()), and in *run how many records from it on can be read through
    // that address. Passes over many records walk the log run by run.
    const LOGDATA* Run(size_t i, size_t* run) const {
        const size_t chunkEnd = (i / kChunk + 1) * kChunk;
        *run = (chunkEnd < m_size ? chunkEnd : m_size) - i;
        return &(*this)[i];
    }

    // Appends a copy of `record` and returns the stored one.
    LOGDATA& push_back(const LOGDATA& record) {
        if (m_size % kChunk == 0 && m_size / kChunk == m_chunks.size()) {
            AddChunk(false);
        }
        LOGDATA& slot = (*this)[m_size];
        slot = record;
        ++m_size;
        return slot;
    }

    // Appends a zero-filled record and returns it, for makers that fill it in place and append many
    // in a row (the loader): a new chunk is faulted in whole when it is taken.
    LOGDATA& AppendZeroed() {
        if (m_size % kChunk == 0 && m_size / kChunk == m_chunks.size()) {
            AddChunk(true);
        }
        LOGDATA& slot = (*this)[m_size];
        slot = LOGDATA{};
        ++m_size;
        return slot;
    }

    void clear() {
        m_chunks.clear();
        m_size = 0;
    }

    // The records held now. Appends go to slots past the snapshot's end and never write the records
    // it holds.
    CLogRecordsSnapshot Snapshot() const {
        CLogRecordsSnapshot snapshot;
        snapshot.m_chunks.assign(m_chunks.begin(), m_chunks.begin() + static_cast<std::ptrdiff_t>(
                                                                          (m_size + kChunk - 1) / kChunk));
        snapshot.m_size = m_size;
        return snapshot;
    }

    // Bytes held by the array itself, for memory figures.
    size_t CapacityBytes() const { return m_chunks.size() * kChunk * sizeof(LOGDATA); }

private:
    // `bulk`: the whole chunk will be filled soon, so its pages are faulted in with one call instead
    // of one page fault per 4 KiB page (about a tenth of a million-record load went to those faults).
    void AddChunk(bool bulk);

    std::vector<std::shared_ptr<LOGDATA[]>> m_chunks;
    size_t m_size = 0;
};
