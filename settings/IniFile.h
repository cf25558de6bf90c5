#pragma once
// A small INI reader/writer that keeps what it does not know: comments, blank lines, unknown keys and
// sections, and the order of everything. Section and key names match without regard to case, as the
// classic profile functions do; values are trimmed of surrounding blanks and of one pair of quotes.
//
// The file is read as UTF-8 (falling back to Windows-1252 for bytes that are not UTF-8) and written
// as UTF-8 with CR LF line ends.

#include <QString>
#include <QStringList>

#include <optional>

class QFileInfo;

// Read-only as the user sees it: no write right, or no owner write bit (which even an administrator
// running the tool respects, as the read-only attribute is respected elsewhere).
bool IsReadOnlyForUser(const QFileInfo& info);

class CIniFile {
public:
    // Reads the file; a missing or unreadable file gives an empty document. Returns whether it was read.
    bool Load(const QString& path);
    void Parse(const QByteArray& bytes);

    std::optional<QString> Value(const QString& section, const QString& key) const;
    QString String(const QString& section, const QString& key, const QString& fallback,
                   int maxChars = 511) const;
    // The value read as a decimal integer (C runtime rules, 32 bits); the fallback when the key is missing.
    int32_t Int(const QString& section, const QString& key, int32_t fallback) const;

    // Replaces the key's line in place, or adds the key at the end of its section, or adds the
    // section at the end of the document.
    void SetValue(const QString& section, const QString& key, const QString& value);

    QByteArray Serialize() const;

    // Writes the document through a temporary file renamed over the target, so a failed write
    // leaves the old file whole. A read-only target file is not replaced. Returns success.
    bool Save(const QString& path) const;

    const QStringList& Lines() const { return m_lines; }

private:
    // Index of the section header line, or -1; and the range of its body [begin, end).
    qsizetype FindSection(const QString& section) const;
    qsizetype SectionEnd(qsizetype header) const;
    qsizetype FindKey(qsizetype header, const QString& key) const;

    QStringList m_lines;
};
