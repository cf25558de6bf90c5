/*
 * Builds the user-facing failure texts, which quote a path with native separators. Appends
 * Windows-1252 text, undoing the append when a character cannot be encoded. Implements
 * CChunkWriter, which fills one buffer of chunk plus margin bytes in two ways: Append copies
 * slices in, or callers format at Room() and call Commit. Flush hands the buffered bytes to the
 * QSaveFile; a failed write only clears m_ok, so later output is discarded. Finish must come last:
 * it flushes, then either cancels or commits the save file.
 */
#include "log/LogFileOutput.h"

#include "common/Cp1252.h"

#include <QDir>

#include <algorithm>
#include <cstring>

QString CannotCreateText(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot create \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
}

QString CannotWriteText(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
}

QString CannotOpenText(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot open \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
}

QString CannotReadText(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
}

LogFileResult AppendCp1252Text(std::string& out, const QString& text, const QString& what) {
    const size_t before = out.size();
    qsizetype bad = -1;
    if (EncodeCp1252(text, out, &bad)) {
        return LogFileResult::Success();
    }
    // Cutting back to the earlier size removes any bytes EncodeCp1252 added before it stopped, so
    // `out` is unchanged on failure.
    out.resize(before);
    // `bad` indexes the character that failed; its code is printed as four upper-case hex digits,
    // so U+20ac shows as "U+20AC".
    const QChar c = text.at(bad);
    return LogFileResult::Failure(
        QStringLiteral("%1 holds the character \"%2\" (U+%3), which Windows-1252 cannot represent")
            .arg(what, QString(c), QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper()));
}

CChunkWriter::CChunkWriter(QSaveFile& file, size_t chunk, size_t margin)
    : m_file(file), m_chunk(chunk), m_buffer(std::make_unique_for_overwrite<char[]>(chunk + margin)) {}

void CChunkWriter::Append(const char* data, size_t size) {
    while (size > 0) {
        // This is the room left before the chunk boundary; the inner min keeps it at zero rather
        // than wrapping should m_used exceed m_chunk. Example: with chunk 8, used 6 and size 5, it
        // copies 2 bytes, flushes, then copies 3.
        const size_t n = std::min(size, m_chunk - std::min(m_used, m_chunk));
        // With no room left, the buffer is flushed first and the same bytes are tried again.
        if (n == 0) {
            Flush();
            continue;
        }
        std::memcpy(m_buffer.get() + m_used, data, n);
        m_used += n;
        data += n;
        size -= n;
        if (m_used >= m_chunk) {
            Flush();
        }
    }
}

void CChunkWriter::Flush() {
    // After a failed write nothing more is written, but m_used is still reset, so Room() and
    // Append keep working in memory.
    if (m_ok && m_used > 0 &&
        m_file.write(m_buffer.get(), static_cast<qint64>(m_used)) != static_cast<qint64>(m_used)) {
        m_ok = false;
    }
    m_used = 0;
}

LogFileResult CChunkWriter::Finish(const QString& path) {
    Flush();
    if (!m_ok) {
        // The reason is taken before cancelWriting; the cancelled save file is never committed, so
        // the target is not replaced.
        const QString reason = m_file.errorString();
        m_file.cancelWriting();
        return LogFileResult::Failure(CannotWriteText(path, reason));
    }
    // commit puts the written file in place of the target; if it fails, its error text is the
    // reason reported.
    if (!m_file.commit()) {
        return LogFileResult::Failure(CannotWriteText(path, m_file.errorString()));
    }
    return LogFileResult::Success();
}
