#pragma once
// The flash-write history: one line per flash write tried through the window or voltaris-cli, in
// "flash-history.txt" beside the snapshots. A tab-separated UTF-8 text with CR LF line ends under a
// header line naming the columns:
//
//   time  model  user id  file  sha256  id written  result  snapshot before  snapshot after
//
// A write is recorded as "interrupted" when its transfer starts and takes its result ("Flash write
// success", "Verify error", ...) when it ends, so a program that dies in the middle of a write still
// leaves the attempt behind. An attempt refused before any transfer ("not started: ...") is recorded
// too, but does not count as a write of the IC.
//
// Every change rewrites the file whole through a temporary file (it stays small: a line per write), so
// a full disk never leaves half a line; a lock file beside it keeps two programs from changing it at
// the same moment.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct FlashHistoryEntry {
    QString time;      // local time with milliseconds and offset
    QString model;     // the detected model's name
    QString userId;    // the IC's user ID before the write, "0x00C0FFEE", or "unread"
    QString file;      // the flash-write file's name
    QString sha256;    // of the file as loaded, or "-"
    QString idWritten; // the 32-bit ID the write puts into the IC, or "-"
    QString result;
    QString before;    // file names of the snapshots in the same folder, or "-"
    QString after;

    // The transfer started: the IC's flash was (or may have been) written.
    bool Started() const;
};

inline constexpr const char* kHistoryInterrupted = "interrupted";
inline constexpr const char* kHistoryNotStarted = "not started: ";

QString FormatHistoryLine(const FlashHistoryEntry& entry);
// Nothing for a line that does not have the nine columns.
std::optional<FlashHistoryEntry> ParseHistoryLine(const QString& line);

struct FlashHistoryContents {
    std::vector<FlashHistoryEntry> entries; // oldest first
    int malformed = 0;                      // lines that are not history lines (skipped)
    QString error;                          // the file exists but cannot be read
};

class CFlashHistory {
public:
    explicit CFlashHistory(QString path);
    const QString& Path() const { return m_path; }

    // A missing file is an empty history.
    FlashHistoryContents Read() const;
    // The writes recorded for the IC with this user ID (refused attempts do not count).
    int CountWrites(uint32_t userId) const;

    // Adds a line. False with the reason when the file cannot be written.
    bool Append(const FlashHistoryEntry& entry, QString* error) const;
    // Replaces the last line equal to `old` by `now`, or adds `now` when there is no such line (the
    // first write of it failed).
    bool Replace(const FlashHistoryEntry& old, const FlashHistoryEntry& now, QString* error) const;

private:
    bool Change(const std::optional<FlashHistoryEntry>& old, const FlashHistoryEntry& now, QString* error) const;

    QString m_path;
};
