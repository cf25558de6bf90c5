#pragma once
// What the fuzz targets share: a scratch file for readers that take a path, a reader over the input
// bytes, and (from the test support) a field-by-field record comparison.

#include "log/LogData.h"
#include "tests/support/SameRecord.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace fuzz {

// A file in a folder of its own that lives as long as the process; each call rewrites it.
inline QString WriteScratch(const char* name, const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size)) {
        std::abort(); // the fuzz run itself is broken, not the code under test
    }
    return path;
}

// Takes bytes off the front of the input; past its end every read gives 0.
class CInput {
public:
    CInput(const uint8_t* data, size_t size) : m_p(data), m_n(size) {}
    bool Empty() const { return m_n == 0; }
    size_t Left() const { return m_n; }
    uint8_t Byte() {
        if (m_n == 0) {
            return 0;
        }
        --m_n;
        return *m_p++;
    }
    uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
    // Up to `count` bytes (fewer at the end of the input).
    std::string_view Take(size_t count) {
        count = count < m_n ? count : m_n;
        const std::string_view out(reinterpret_cast<const char*>(m_p), count);
        m_p += count;
        m_n -= count;
        return out;
    }

private:
    const uint8_t* m_p;
    size_t m_n;
};

// A property of the code under test does not hold: libFuzzer keeps the input that showed it.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

} // namespace fuzz
