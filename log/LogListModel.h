#pragma once
// The log list: one row per record plus the blue message rows, in the order they were added.
//
// No cell text is stored. Texts are formatted from the records when the view asks, and they are
// exactly the texts a list that stored them at insertion would hold: the item modes and item names
// are taken when the model is built and again only by ApplyLogItemFormat / SetItemHeaders, and the
// "-----" cell of a row added while a QX81C was detected stays until the next re-format (one bit per
// record). Message rows are few; they are kept in row order, so mapping a row to its record costs a
// binary search over the message rows only.

#include "log/LogItemFormat.h"
#include "log/LogRecords.h"
#include "settings/IniSetting.h"

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CLogListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Row colours of the list.
    static constexpr uint32_t kOddRowRgb = 0xF0F0F0;      // RGB(240, 240, 240)
    static constexpr uint32_t kLastRowRgb = 0xA4FFFF;     // RGB(164, 255, 255)
    static constexpr uint32_t kMessageTextRgb = 0x0000C8; // RGB(0, 0, 200)
    static constexpr uint32_t kRecordTextRgb = 0x000000;

    // `records` and `settings` must outlive the model. `extended` fixes the column set for good.
    CLogListModel(const CLogRecords& records, const CIniSetting& settings, bool extended,
                  QObject* parent = nullptr);

    bool Extended() const { return m_extended; }

    // One row for records.back(), which the caller has just appended with ListRow = RowCount().
    // `dashes`: a QX81C is detected, so the Temp2 cell (normal mode) or item 4's cell (extended
    // mode) reads "-----" until the next ApplyLogItemFormat.
    void RecordAppended(bool dashes);
    // Rows for the last `count` records of the array, appended in one go (the loader; no dashes).
    void RecordsAppended(size_t count);
    // A blue message row: `date` in column 0, `time` in column 1, `text` in the Message column.
    void AppendMessage(const QString& date, const QString& time, const QString& text);
    // Removes every row (the records are cleared by their owner).
    void Clear();

    // Takes the settings' item modes again and re-formats the item cells of every record row; the
    // "-----" cells of extended-mode rows are dropped. Message rows do not change. Normal mode has
    // no item cells, so there it changes nothing.
    void ApplyLogItemFormat();
    // Takes the settings' item names again as the headers of columns 5 to 33 (extended mode).
    void SetItemHeaders();

    int RowCount() const { return static_cast<int>(m_recordRows + m_messages.size()); }
    bool IsMessageRow(int row) const;
    int RecordIndexOfRow(int row) const; // -1 for a message row or a row out of range
    int RowOfRecord(size_t index) const; // -1 for a record the model does not show
    int MessageColumn() const { return ::MessageColumn(m_extended); }

    // The design width of a column in dialog pixels before scaling, or -1 where the width is fitted to
    // the header text (normal columns 5 to 10; extended item columns with names of 6+ characters).
    int DesignWidth(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct MessageRow {
        int row;
        QString date;
        QString time;
        QString text;
    };

    // Index into m_messages of the first message row at or after `row`.
    size_t FirstMessageAtOrAfter(int row) const;
    void TakeItemModes();
    void TakeItemNames();
    bool Dashes(size_t record) const;
    void SetDashes(size_t record, bool on);
    void RowsAdded(int first);
    QString CellText(int row, int column) const;

    const CLogRecords& m_records;
    const CIniSetting& m_settings;
    const bool m_extended;

    size_t m_recordRows = 0;                           // records the model shows: records[0 .. m_recordRows)
    std::vector<MessageRow> m_messages;                // in row order
    std::vector<uint64_t> m_dashBits;                  // bit r: record r shows "-----"
    std::array<tagLOGITEM, kLogItemCount> m_modeTable; // the item modes in use (names unused)
    std::array<QString, kLogItemCount> m_headerNames;  // the item column headers in use
    RowFormat m_format;                                // points at m_modeTable
};
