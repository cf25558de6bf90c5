/*
 * Keeps a history of flash writes as a text file of tab-separated lines with nine columns under a
 * header line. Read parses every line into entries and counts those that do not fit; CountWrites
 * counts started entries for one user ID. Append and Replace both go through Change, which,
 * holding a lock file, reads the file again, makes sure the header leads, replaces or adds one
 * line and writes the whole file back with CR LF line ends.
 */
#include "snapshot/FlashHistory.h"

#include "common/StrictNumbers.h"
#include "common/SafeFileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringList>

namespace {

constexpr int kColumns = 9;
const QString kHeader = QStringLiteral(
    "time\tmodel\tuser id\tfile\tsha256\tid written\tresult\tsnapshot before\tsnapshot after");
// Another program changes the file for a moment only; a lock held longer than this is not waited for.
constexpr int kLockWaitMs = 5000;

// A value never holds a tab or a line break: either would break its line.
QString Cell(const QString& value) {
    // Tabs and line breaks become spaces, so a formatted line always splits into exactly nine
    // cells again.
    QString cell = value;
    for (QChar& c : cell) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            c = QLatin1Char(' ');
        }
    }
    // An empty value is written as "-", so it reads back as "-" and not as an empty string.
    return cell.isEmpty() ? QStringLiteral("-") : cell;
}

// The file's lines without their line ends; nothing when it exists and cannot be read.
std::optional<QStringList> ReadLines(const QString& path, QString* error) {
    QFile file(path);
    // A history that does not exist yet reads as empty, not as an error.
    if (!file.exists()) {
        return QStringList{};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        }
        return std::nullopt;
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // Lines ending in CR LF and in LF alike come out without the CR.
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
    // Trailing empty lines, such as the one after the last line end, are dropped.
    while (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

} // namespace

bool FlashHistoryEntry::Started() const {
    // An entry whose result begins with kHistoryNotStarted counts as not started.
    return !result.startsWith(QLatin1String(kHistoryNotStarted));
}

QString FormatHistoryLine(const FlashHistoryEntry& e) {
    // The order must match the columns of kHeader.
    const QString cells[kColumns] = {e.time,      e.model,  e.userId, e.file,  e.sha256,
                                     e.idWritten, e.result, e.before, e.after};
    QString line;
    for (int i = 0; i < kColumns; ++i) {
        if (i > 0) {
            line += QLatin1Char('\t');
        }
        line += Cell(cells[i]);
    }
    return line;
}

std::optional<FlashHistoryEntry> ParseHistoryLine(const QString& line) {
    const QStringList cells = line.split(QLatin1Char('\t'));
    // A line that is exactly the header also has nine cells; it is not an entry.
    if (cells.size() != kColumns || line == kHeader) {
        return std::nullopt;
    }
    return FlashHistoryEntry{cells[0], cells[1], cells[2], cells[3], cells[4],
                             cells[5], cells[6], cells[7], cells[8]};
}

CFlashHistory::CFlashHistory(QString path) : m_path(std::move(path)) {}

FlashHistoryContents CFlashHistory::Read() const {
    FlashHistoryContents contents;
    const std::optional<QStringList> lines = ReadLines(m_path, &contents.error);
    if (!lines) {
        // An unreadable file gives no entries, only the error text.
        return contents;
    }
    for (const QString& line : *lines) {
        // Empty lines and the header are skipped without counting as malformed.
        if (line.isEmpty() || line == kHeader) {
            continue;
        }
        if (const auto entry = ParseHistoryLine(line)) {
            contents.entries.push_back(*entry);
        } else {
            ++contents.malformed;
        }
    }
    return contents;
}

int CFlashHistory::CountWrites(uint32_t userId) const {
    int count = 0;
    for (const FlashHistoryEntry& e : Read().entries) {
        // User IDs are read as hex; one that does not parse, such as "-", is not counted.
        const auto id = ParseHexValue(e.userId, 0xFFFFFFFF);
        count += e.Started() && id && *id == userId ? 1 : 0;
    }
    return count;
}

bool CFlashHistory::Append(const FlashHistoryEntry& entry, QString* error) const {
    return Change(std::nullopt, entry, error);
}

bool CFlashHistory::Replace(const FlashHistoryEntry& old, const FlashHistoryEntry& now, QString* error) const {
    return Change(old, now, error);
}

bool CFlashHistory::Change(const std::optional<FlashHistoryEntry>& old, const FlashHistoryEntry& now,
                           QString* error) const {
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error) {
            *error = QStringLiteral("The folder %1 cannot be created.").arg(folder);
        }
        return false;
    }
    // The lock file lies beside the history; other programs using the same lock wait for each
    // other.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs)) {
        if (error) {
            *error = QStringLiteral("%1 is being changed by another program.").arg(m_path);
        }
        return false;
    }
    // Reading again under the lock keeps a change another program made meanwhile.
    std::optional<QStringList> lines = ReadLines(m_path, error);
    if (!lines) {
        return false;
    }
    if (lines->isEmpty() || lines->front() != kHeader) {
        lines->prepend(kHeader);
    }
    const QString nowLine = FormatHistoryLine(now);
    // The old entry is found by its formatted line, so it must match the stored line exactly; the
    // last match wins.
    const qsizetype at = old ? lines->lastIndexOf(FormatHistoryLine(*old)) : -1;
    // Index 0 is the header, so only a later line is replaced; when the old line is not found, the
    // new one is added at the end instead.
    if (at > 0) {
        (*lines)[at] = nowLine;
    } else {
        lines->append(nowLine);
    }
    QString reason;
    // The whole file is written again, every line followed by CR LF.
    if (!WriteWholeFile(m_path, (lines->join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(), &reason)) {
        if (error) {
            *error = QStringLiteral("%1: %2").arg(m_path, reason);
        }
        return false;
    }
    return true;
}
