/*
 * Shows log records and the message rows between them as a Qt table without storing any cell text.
 * Rows are numbered in the order they were added. m_messages holds each message with its row,
 * sorted, and every other row is a record whose index is the row minus the messages above it,
 * found by binary search. The owner appends to CLogRecords first and then calls RecordAppended or
 * RecordsAppended, so m_recordRows never runs ahead of the array. Item modes and names are copied
 * from the settings, and cells read only those copies until ApplyLogItemFormat or SetItemHeaders
 * copies them again.
 */
#include "log/LogListModel.h"

#include <QColor>

#include <algorithm>

namespace {

const char* const kNormalHeaders[kNormalColumnCount] = {
    "Date",          "Time",         "RSOC[%]",         "Temp[\u2103]",    "Volt[mV]",        "ITE[(x10)%]",
    "Temp2[\u2103]", "Acurrent[uV]", "MaxCellVolt[mV]", "MinCellVolt[mV]", "MinDcurrent[uV]", "Message"};

// Extended mode shares the first five widths; -1 means the width is fitted to the header.
constexpr int kNormalWidths[kNormalColumnCount] = {90, 70, 75, 75, 75, -1, -1, -1, -1, -1, -1, 600};

// Splits a 0xRRGGBB value into red, green and blue.
QColor Rgb(uint32_t rgb) {
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

} // namespace

CLogListModel::CLogListModel(const CLogRecords& records, const CIniSetting& settings, bool extended,
                             QObject* parent)
    : QAbstractTableModel(parent), m_records(records), m_settings(settings), m_extended(extended) {
    m_format.extended = extended;
    // Cells format through the model's own copy of the modes, so changes to the settings stay
    // unseen until ApplyLogItemFormat.
    m_format.items = &m_modeTable;
    TakeItemModes();
    TakeItemNames();
}

void CLogListModel::TakeItemModes() {
    for (int k = 0; k < kLogItemCount; ++k) {
        m_modeTable[k].ItemMode = m_settings.LogItem[k].ItemMode;
    }
    // The shown cells are recomputed together with the modes, because a Hex32 mode hides the cell
    // after it.
    m_format.shown = ShownItemCells(m_modeTable);
}

void CLogListModel::TakeItemNames() {
    for (int k = 0; k < kLogItemCount; ++k) {
        m_headerNames[k] = m_settings.LogItem[k].ItemName;
    }
}

bool CLogListModel::Dashes(size_t record) const {
    const size_t word = record / 64;
    // Records past the bit vector read as no dashes. Record 130 lives in word 2, bit 2.
    return word < m_dashBits.size() && ((m_dashBits[word] >> (record % 64)) & 1u) != 0;
}

void CLogListModel::SetDashes(size_t record, bool on) {
    const size_t word = record / 64;
    if (word >= m_dashBits.size()) {
        if (!on) {
            return; // bits past the end read as 0
        }
        // The vector grows only when a bit must be set, with zeros for the records in between.
        m_dashBits.resize(word + 1, 0);
    }
    const uint64_t bit = uint64_t{1} << (record % 64);
    m_dashBits[word] = on ? (m_dashBits[word] | bit) : (m_dashBits[word] & ~bit);
}

size_t CLogListModel::FirstMessageAtOrAfter(int row) const {
    // The binary search needs m_messages sorted by row, which AppendMessage keeps by always using
    // the current RowCount.
    const auto it = std::lower_bound(m_messages.begin(), m_messages.end(), row,
                                     [](const MessageRow& m, int r) { return m.row < r; });
    return static_cast<size_t>(it - m_messages.begin());
}

bool CLogListModel::IsMessageRow(int row) const {
    const size_t m = FirstMessageAtOrAfter(row);
    return m < m_messages.size() && m_messages[m].row == row;
}

int CLogListModel::RecordIndexOfRow(int row) const {
    if (row < 0 || row >= RowCount()) {
        return -1;
    }
    // With messages at rows 0 and 3, row 5 has m = 2 and shows record 3.
    const size_t m = FirstMessageAtOrAfter(row);
    if (m < m_messages.size() && m_messages[m].row == row) {
        return -1;
    }
    // m message rows stand above this row.
    return row - static_cast<int>(m);
}

int CLogListModel::RowOfRecord(size_t index) const {
    if (index >= m_recordRows) {
        return -1;
    }
    // The row of record i is i plus the message rows above it. Message k sits above record i exactly
    // when message k's row - k (the records above message k) is at most i.
    size_t lo = 0;
    size_t hi = m_messages.size();
    // row - k never decreases as k grows, because message rows strictly increase, so the search
    // counts the messages above. Messages at rows 0 and 3 give 0 and 2, so record 2 gets lo = 2
    // and row 4.
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (static_cast<size_t>(m_messages[mid].row) - mid <= index) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return static_cast<int>(index + lo);
}

void CLogListModel::RowsAdded(int first) {
    // The former last row loses its highlight colour.
    if (first > 0) {
        // Only the background role changes, because kLastRowRgb moves to the new last row.
        emit dataChanged(index(first - 1, 0), index(first - 1, columnCount() - 1), {Qt::BackgroundRole});
    }
}

void CLogListModel::RecordAppended(bool dashes) {
    if (m_recordRows >= m_records.size()) {
        return; // nothing new to show
    }
    const int row = RowCount();
    beginInsertRows(QModelIndex(), row, row);
    // The bit is set inside the insert bracket, so it is in place before the view first asks for
    // the row.
    SetDashes(m_recordRows, dashes);
    ++m_recordRows;
    endInsertRows();
    RowsAdded(row);
}

void CLogListModel::RecordsAppended(size_t count) {
    // Clamped to the records the model does not show yet, so a count larger than the array's
    // growth adds only the rows that exist.
    count = std::min(count, m_records.size() - m_recordRows);
    if (count == 0) {
        return;
    }
    const int first = RowCount();
    const int last = first + static_cast<int>(count) - 1;
    beginInsertRows(QModelIndex(), first, last);
    m_recordRows += count; // the new records' dash bits are 0: past the end, or cleared by Clear()
    endInsertRows();
    RowsAdded(first);
}

void CLogListModel::AppendMessage(const QString& date, const QString& time, const QString& text) {
    const int row = RowCount();
    beginInsertRows(QModelIndex(), row, row);
    // The new message takes the current row count, which keeps m_messages in row order.
    m_messages.push_back(MessageRow{row, date, time, text});
    endInsertRows();
    RowsAdded(row);
}

void CLogListModel::Clear() {
    beginResetModel();
    m_recordRows = 0;
    m_messages.clear();
    m_dashBits.clear();
    endResetModel();
}

void CLogListModel::ApplyLogItemFormat() {
    if (!m_extended) {
        return;
    }
    TakeItemModes();
    // Every dash bit is dropped, and only the item columns are announced again; columns 0 to 4 and
    // the message texts do not depend on the modes.
    m_dashBits.clear();
    if (RowCount() > 0) {
        emit dataChanged(index(0, kFirstItemColumn),
                         index(RowCount() - 1, kFirstItemColumn + kLogItemCount - 1), {Qt::DisplayRole});
    }
}

void CLogListModel::SetItemHeaders() {
    if (!m_extended) {
        return;
    }
    TakeItemNames();
    emit headerDataChanged(Qt::Horizontal, kFirstItemColumn, kFirstItemColumn + kLogItemCount - 1);
}

int CLogListModel::DesignWidth(int column) const {
    if (!m_extended) {
        return column >= 0 && column < kNormalColumnCount ? kNormalWidths[column] : 0;
    }
    if (column < 0 || column >= kExtendedColumnCount) {
        return 0;
    }
    if (column < kFirstItemColumn) {
        return kNormalWidths[column];
    }
    // Extended mode keeps the first five widths and uses 250 for its Message column.
    if (column == MessageColumn()) {
        return 250;
    }
    return m_headerNames[column - kFirstItemColumn].size() < 6 ? 60 : -1;
}

int CLogListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : RowCount();
}

int CLogListModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    return m_extended ? kExtendedColumnCount : kNormalColumnCount;
}

QString CLogListModel::CellText(int row, int column) const {
    const size_t m = FirstMessageAtOrAfter(row);
    if (m < m_messages.size() && m_messages[m].row == row) {
        const MessageRow& msg = m_messages[m];
        if (column == 0) {
            return msg.date;
        }
        if (column == 1) {
            return msg.time;
        }
        return column == MessageColumn() ? msg.text : QString();
    }
    // m is the number of message rows above this row.
    const size_t record = static_cast<size_t>(row) - m;
    if (record >= m_records.size()) {
        return {}; // the records were cleared before the model was told
    }
    return RecordCellText(m_records[record], column, m_format, Dashes(record));
}

QVariant CLogListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= RowCount() || index.column() >= columnCount()) {
        return {};
    }
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return CellText(row, index.column());
    case Qt::TextAlignmentRole:
        // Cells take the alignment their column header gives: left for date, time and Message,
        // right for the numbers.
        return headerData(index.column(), Qt::Horizontal, role);
    case Qt::BackgroundRole:
        // The last row's highlight wins over the odd-row shade, and the row parity counts message
        // rows too.
        if (row == RowCount() - 1) {
            return Rgb(kLastRowRgb);
        }
        if (row % 2 == 1) {
            return Rgb(kOddRowRgb);
        }
        return {};
    case Qt::ForegroundRole:
        return Rgb(IsMessageRow(row) ? kMessageTextRgb : kRecordTextRgb);
    default:
        return {};
    }
}

QVariant CLogListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        // Vertical headers and sections outside the columns fall back to the base class.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::TextAlignmentRole) {
        const bool left = section == 0 || section == 1 || section == MessageColumn();
        // As an int: the form every Qt 6 view and delegate reads.
        return static_cast<int>((left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    // Columns 0 to 4 share the normal-mode names; extended item headers come from the copied item
    // names.
    if (!m_extended || section < kFirstItemColumn) {
        return QString::fromUtf8(kNormalHeaders[section]);
    }
    if (section == MessageColumn()) {
        return QStringLiteral("Message");
    }
    return m_headerNames[section - kFirstItemColumn];
}
