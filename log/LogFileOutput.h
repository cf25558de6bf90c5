#pragma once
// What the log's file writers share: the failure texts, Windows-1252 encoding that names the text it
// could not encode, and a large output buffer that lines are formatted straight into.

#include "log/LogFileResult.h"

#include <QSaveFile>
#include <QString>

#include <memory>
#include <string>

QString CannotCreateText(const QString& path, const QString& reason);
QString CannotWriteText(const QString& path, const QString& reason);
QString CannotOpenText(const QString& path, const QString& reason);
QString CannotReadText(const QString& path, const QString& reason);

// Appends `text` in Windows-1252. On a character the code page cannot represent, `out` is left as it
// was and the failure names `what` and the character.
LogFileResult AppendCp1252Text(std::string& out, const QString& text, const QString& what);

// Collects output in a buffer of `chunk` bytes and writes it to a QSaveFile one chunk at a time. Room()
// always has `margin` bytes free for the caller to format one line into; Commit() takes it. After
// the first failed write, Ok() is false and further output is dropped; Finish() then reports it.
class CChunkWriter {
public:
    CChunkWriter(QSaveFile& file, size_t chunk, size_t margin);

    char* Room() { return m_buffer.get() + m_used; }
    void Commit(const char* end) {
        m_used = static_cast<size_t>(end - m_buffer.get());
        if (m_used >= m_chunk) {
            Flush();
        }
    }
    void Append(const char* data, size_t size);
    bool Ok() const { return m_ok; }

    // Writes the rest and renames the file over the target; on any failure the target is untouched.
    LogFileResult Finish(const QString& path);

private:
    void Flush();

    QSaveFile& m_file;
    size_t m_chunk;
    std::unique_ptr<char[]> m_buffer;
    size_t m_used = 0;
    bool m_ok = true;
};
