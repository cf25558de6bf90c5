#pragma once
// A growing array of fixed-size rows in an anonymous memory mapping, handed over whole to numpy at the
// end. Growing moves the mapping's pages instead of copying them (mremap), so a load never holds two
// copies of the rows, and the pages are faulted in a slice at a time ahead of the writer.

#include <cstddef>

class CMappedRows {
public:
    explicit CMappedRows(size_t rowBytes) : m_rowBytes(rowBytes) {}
    ~CMappedRows();
    CMappedRows(const CMappedRows&) = delete;
    CMappedRows& operator=(const CMappedRows&) = delete;

    // Room for at least `rows` rows before the first growth (only address space until written).
    void Reserve(size_t rows);
    // The next row, zero-filled; throws std::bad_alloc when the mapping cannot grow.
    void* Append();

    size_t RowBytes() const { return m_rowBytes; }
    size_t size() const { return m_count; }
    void* Row(size_t i) const { return static_cast<char*>(m_data) + i * m_rowBytes; }

    // The mapping, trimmed to the rows appended, for its new owner, who unmaps `bytes` at `data` with
    // Unmap(). Leaves this object empty. `data` is null when no row was appended.
    struct Released {
        void* data = nullptr;
        size_t bytes = 0;
    };
    Released Release();
    static void Unmap(const Released& mapping);

private:
    void Grow(size_t bytes);
    void PopulateAhead(size_t end);

    size_t m_rowBytes;
    void* m_data = nullptr;
    size_t m_capacity = 0;  // bytes mapped
    size_t m_populated = 0; // bytes already faulted in
    size_t m_count = 0;
};
