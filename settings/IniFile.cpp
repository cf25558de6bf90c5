/*
 * Keeps an INI file as its list of text lines, so comments, blank lines and unknown entries
 * survive a round trip. Parse splits the bytes into lines. Lookups find a section header by
 * case-insensitive name, then a key line before the next header. SetValue edits or inserts one
 * line, and Save writes all lines back as UTF-8 with CRLF endings. Only the first matching section
 * and the first matching key in it are read or changed.
 */
#include "settings/IniFile.h"

#include "common/Cp1252.h"
#include "common/CrtConvert.h"
#include "common/SafeFileWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// A line is a header when, trimmed, it starts with '[' and contains a ']'; anything after the ']'
// is ignored, so "[Main] ; x" is the section Main.
bool IsSectionHeader(const QString& line, QString* name) {
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('['))) {
        return false;
    }
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0) {
        return false;
    }
    if (name) {
        *name = t.mid(1, close - 1).trimmed();
    }
    return true;
}

// Lines starting with ';' or '#' are comments. Key and value split at the first '=', and one
// matching pair of surrounding quotes is removed, so key = "a b" gives a b.
bool SplitKeyLine(const QString& line, QString* key, QString* value) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))) {
        return false;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) {
        return false;
    }
    if (key) {
        *key = line.left(eq).trimmed();
    }
    if (value) {
        QString v = line.mid(eq + 1).trimmed();
        if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) ||
                              (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\''))))) {
            v = v.mid(1, v.size() - 2);
        }
        *value = v;
    }
    return true;
}

} // namespace

bool CIniFile::Load(const QString& path) {
    m_lines.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    Parse(file.readAll());
    return true;
}

void CIniFile::Parse(const QByteArray& bytes) {
    m_lines.clear();
    QByteArray data = bytes;
    // A UTF-8 byte order mark is dropped, and text that is not valid UTF-8 is decoded by
    // DecodeCp1252 instead.
    if (data.startsWith("\xEF\xBB\xBF")) {
        data.remove(0, 3);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (utf8.hasError()) {
        text = DecodeCp1252(std::string_view(data.constData(), static_cast<size_t>(data.size())));
    }
    // CRLF is replaced first, then a lone CR, so "a\r\nb" does not become two breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_lines = text.split(QLatin1Char('\n'));
    // A final line ending leaves one empty last element; removing it stops Serialize from adding a
    // blank line on every save.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty()) {
        m_lines.removeLast();
    }
}

qsizetype CIniFile::FindSection(const QString& section) const {
    QString name;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (IsSectionHeader(m_lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

// Returns the index of the next header, or the line count for the last section.
qsizetype CIniFile::SectionEnd(qsizetype header) const {
    qsizetype i = header + 1;
    while (i < m_lines.size() && !IsSectionHeader(m_lines[i], nullptr)) {
        ++i;
    }
    return i;
}

qsizetype CIniFile::FindKey(qsizetype header, const QString& key) const {
    const qsizetype end = SectionEnd(header);
    QString k;
    for (qsizetype i = header + 1; i < end; ++i) {
        if (SplitKeyLine(m_lines[i], &k, nullptr) && k.compare(key, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

std::optional<QString> CIniFile::Value(const QString& section, const QString& key) const {
    const qsizetype header = FindSection(section);
    if (header < 0) {
        return std::nullopt;
    }
    const qsizetype line = FindKey(header, key);
    if (line < 0) {
        return std::nullopt;
    }
    QString value;
    SplitKeyLine(m_lines[line], nullptr, &value);
    return value;
}

QString CIniFile::String(const QString& section, const QString& key, const QString& fallback,
                         int maxChars) const {
    const std::optional<QString> v = Value(section, key);
    // maxChars also caps the fallback; left() with a negative count returns the whole text.
    return (v ? *v : fallback).left(maxChars);
}

int32_t CIniFile::Int(const QString& section, const QString& key, int32_t fallback) const {
    const std::optional<QString> v = Value(section, key);
    if (!v) {
        return fallback;
    }
    // An entry that is present is never replaced by fallback, whatever its text.
    return StrToLong32(v->toStdString());
}

void CIniFile::SetValue(const QString& section, const QString& key, const QString& value) {
    const QString line = key + QLatin1Char('=') + value;
    qsizetype header = FindSection(section);
    if (header < 0) {
        // A missing section is appended at the end, holding only this key.
        m_lines << QLatin1Char('[') + section + QLatin1Char(']') << line;
        return;
    }
    const qsizetype existing = FindKey(header, key);
    if (existing >= 0) {
        m_lines[existing] = line;
        return;
    }
    // After the last non-blank line of the section, so blank separator lines stay between sections.
    qsizetype insertAt = SectionEnd(header);
    // Example: header at 0, keys at 1 and 2, a blank line at 3, the next header at 4. SectionEnd
    // gives 4, the loop steps back to 3, and the line is inserted at 3, before the blank.
    while (insertAt > header + 1 && m_lines[insertAt - 1].trimmed().isEmpty()) {
        --insertAt;
    }
    m_lines.insert(insertAt, line);
}

QByteArray CIniFile::Serialize() const {
    QByteArray out;
    for (const QString& line : m_lines) {
        out += line.toUtf8();
        out += "\r\n";
    }
    return out;
}

// Writing needs both the file system's writability and the owner's write permission bit.
bool IsReadOnlyForUser(const QFileInfo& info) {
    return !info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner);
}

bool CIniFile::Save(const QString& path) const {
    const QFileInfo info(path);
    if (info.exists() && IsReadOnlyForUser(info)) {
        return false;
    }
    const QByteArray bytes = Serialize();
    if (IsReadOnlyForUser(QFileInfo(info.absolutePath()))) {
        // No new file may appear in a read-only folder, not even for an administrator; a writable
        // file already there (a portable copy's own settings) is written in place.
        if (!info.exists()) {
            return false;
        }
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) &&
               file.write(bytes) == bytes.size();
    }
    // Elsewhere the bytes go through QSaveFile, so the old file stays until commit succeeds; a
    // short write cancels it.
    QSaveFile file(path);
    if (!OpenForSafeWrite(file)) {
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
