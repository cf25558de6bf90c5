/*
 * Builds the CSV export of the log from the 35 check states of the export dialog, the column
 * headers and the records. SaveCsvFile first collects the ticked column indices in order. It then
 * builds the whole header as Windows-1252 text, and only after that opens the target through a
 * save file. Each record line is formatted straight into the chunk writer's room and committed.
 * Only header names go through CsvQuote; record fields are written unquoted by their formatters.
 */
#include "log/CsvExport.h"

#include "common/SafeFileWrite.h"
#include "common/TextFormat.h"
#include "log/LogFileOutput.h"
#include "log/LogItemFormat.h"

#include <string>

namespace {

constexpr size_t kWriteChunk = 1 << 20;
// Date, time, two numbers, a double of up to 312 characters and 29 items of up to 11, with commas.
constexpr size_t kMaxCsvLineBytes = 1024;

const char* const kFixedHeaders[] = {"Date", "Time", "RSOC", "Temp", "Volt"};

// Columns below five are the fixed fields, Temp written in tenths; any later column is an item,
// formatted by that item's own mode.
char* AppendCsvField(char* p, const LOGDATA& r, int column,
                     const std::array<tagLOGITEM, kLogItemCount>& items) {
    switch (column) {
    case 0:
        return AppendRecordDate(p, r);
    case 1:
        return AppendRecordTime(p, r);
    case 2:
        return AppendU32(p, r.Rsoc);
    case 3:
        return AppendTenths(p, r.Temp);
    case 4:
        return AppendU32(p, r.Volt);
    default: {
        const int item = column - kFirstItemColumn;
        return AppendLogItem(p, r, item, items[item].ItemMode);
    }
    }
}

} // namespace

void CCsvColumnChecks::SetTicked(int index, bool ticked) {
    // Indices outside 0..34 are ignored.
    if (index >= 0 && index < kCsvCheckCount) {
        m_states[index] = ticked ? 1 : 0;
    }
}

void CCsvColumnChecks::ClickColumn(int column) {
    // Index 34 ("All") is out of this range, so a column click never sets "All" directly.
    if (column < 0 || column >= kCsvColumnCount) {
        return;
    }
    const bool wasTicked = m_states[column] != 0;
    m_states[column] = wasTicked ? 0 : 1;
    if (wasTicked) {
        m_states[kCsvAllCheck] = 0;
    }
}

void CCsvColumnChecks::ClickAll() {
    // Every state, columns included, becomes the opposite of "All". With "All" unticked but every
    // column ticked by hand, a click ticks all 35 and leaves the columns unchanged.
    m_states.fill(m_states[kCsvAllCheck] != 0 ? 0 : 1);
}

bool CCsvColumnChecks::AnyTicked() const {
    for (int32_t s : m_states) {
        if (s != 0) {
            return true;
        }
    }
    return false;
}

QString CsvColumnHeader(int column, const std::array<tagLOGITEM, kLogItemCount>& items) {
    if (column >= 0 && column < kFirstItemColumn) {
        return QString::fromLatin1(kFixedHeaders[column]);
    }
    if (column >= kFirstItemColumn && column < kCsvColumnCount) {
        return items[column - kFirstItemColumn].ItemName;
    }
    // Columns outside 0..33 get an empty header.
    return {};
}

QString CsvQuote(const QString& field) {
    // A bare CR also forces quotes, as a LF does.
    const bool needsQuotes = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
                             field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'));
    if (!needsQuotes) {
        return field;
    }
    QString quoted = field;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

LogFileResult SaveCsvFile(const QString& path, const CLogRecords& records,
                          const std::array<tagLOGITEM, kLogItemCount>& items,
                          const CCsvColumnChecks& checks) {
    return SaveCsvFile(path, records, items, checks, WholeLog(records.size()));
}

LogFileResult SaveCsvFile(const QString& path, const CLogRecords& records,
                          const std::array<tagLOGITEM, kLogItemCount>& items, const CCsvColumnChecks& checks,
                          RecordRange range) {
    // The range is cut to the record count first, so the loop below never indexes past the log.
    range = LimitedRange(range, records.size());
    int columns[kCsvColumnCount];
    int count = 0;
    for (int j = 0; j < kCsvColumnCount; ++j) {
        if (checks.IsTicked(j)) {
            columns[count++] = j;
        }
    }

    // The header is built before the file is opened: an item name that cannot be encoded fails the
    // export with no file written over `path`.
    std::string header;
    for (int c = 0; c < count; ++c) {
        if (c > 0) {
            header.push_back(',');
        }
        const QString text = CsvColumnHeader(columns[c], items);
        if (LogFileResult r =
                AppendCp1252Text(header, CsvQuote(text), QStringLiteral("the item name \"%1\"").arg(text));
            !r.ok) {
            return LogFileResult::Failure(CannotWriteText(path, r.error));
        }
    }
    header += "\r\n";

    QSaveFile file(path);
    if (!OpenForSafeWrite(file)) {
        return LogFileResult::Failure(CannotCreateText(path, file.errorString()));
    }
    CChunkWriter out(file, kWriteChunk, kMaxCsvLineBytes);
    out.Append(header.data(), header.size());
    // Writing stops at the first failed chunk; Finish then reports the failure for `path`.
    for (size_t i = range.first; i < range.End() && out.Ok(); ++i) {
        const LOGDATA& r = records[i];
        // Each line is written without a bounds check, so it relies on the writer offering at
        // least kMaxCsvLineBytes of room.
        char* p = out.Room();
        for (int c = 0; c < count; ++c) {
            if (c > 0) {
                *p++ = ',';
            }
            p = AppendCsvField(p, r, columns[c], items);
        }
        *p++ = '\r';
        *p++ = '\n';
        out.Commit(p);
    }
    return out.Finish(path);
}
