#pragma once
// A curve of many points fitted into pixel columns: for each column only the lowest and the highest
// point are kept, in the order they came, so a spike of one point still shows and drawing costs the
// same for any number of points.

#include <QPoint>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// The lowest and the highest point of the records of one pixel column, in the order they came.
class CColumnEnvelope {
public:
    explicit CColumnEnvelope(std::vector<QPoint>& line) : m_line(line) {}
    void Add(int32_t x, int32_t y, size_t index) {
        if (x != m_x) {
            Flush();
            m_x = x;
            m_low = m_high = y;
            m_lowAt = m_highAt = index;
            return;
        }
        // Screen y grows downwards: the lowest value has the largest y.
        if (y > m_low) {
            m_low = y;
            m_lowAt = index;
        }
        if (y < m_high) {
            m_high = y;
            m_highAt = index;
        }
    }
    void Flush() {
        if (m_x == kNoColumn) {
            return;
        }
        const bool lowFirst = m_lowAt <= m_highAt;
        m_line.emplace_back(m_x, lowFirst ? m_low : m_high);
        if (m_low != m_high) {
            m_line.emplace_back(m_x, lowFirst ? m_high : m_low);
        }
        m_x = kNoColumn;
    }

private:
    static constexpr int32_t kNoColumn = std::numeric_limits<int32_t>::min();
    std::vector<QPoint>& m_line;
    int32_t m_x = kNoColumn;
    int32_t m_low = 0, m_high = 0;
    size_t m_lowAt = 0, m_highAt = 0;
};
