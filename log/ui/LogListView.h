#pragma once
// The log list (control 1008): a table view whose rows all have one height, placed by arithmetic.
//
// QTableView keeps one vertical header section per row and recomputes the position of every row
// after each insertion, so appending a row costs time in proportion to the log (about half a
// millisecond at a million rows). Here the vertical header holds no sections at all: a row's
// position is its number times the row height, and everything QTableView works out from that header
// (painting, hit testing, scrolling, keyboard moves, selection rectangles) is done from the row
// height instead. Appending costs the same at any length. Columns stay with the horizontal header.
//
// Rows scroll one at a time, as in a report list (scrolled to the end, the last row sits on the
// bottom edge, as in QTableView); columns scroll by pixels. It is still a QTableView, so the table's
// accessibility (rows, columns and cell texts) is Qt's own.
//
// rowAt, rowViewportPosition, rowHeight and selectRow of QTableView read the vertical header and are
// not virtual: this class hides them with its own, so call them through a CLogListView pointer.

#include <QAbstractTableModel>
#include <QTableView>

class CLogListView final : public QTableView {
    Q_OBJECT

public:
    explicit CLogListView(QWidget* parent = nullptr);

    // The height of every row, in pixels (at least 1).
    void SetRowHeight(int height);
    int RowHeight() const { return m_nRowHeight; }
    // The first row at the top of the view (shown whole, or cut at the top when scrolled to the
    // end), and how many rows fit in the view whole (at least 1).
    int FirstVisibleRow() const;
    int RowsInViewport() const;

    int rowAt(int y) const;
    int rowViewportPosition(int row) const;
    int rowHeight(int row) const;
    void selectRow(int row);

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    QSize viewportSizeHint() const override;
    int sizeHintForRow(int row) const override;
    void rowsInserted(const QModelIndex& parent, int first, int last) override;
    void reset() override;

private:
    // The model the vertical header is given: no rows, so the header has no sections to keep.
    class CNoRows final : public QAbstractTableModel {
    public:
        using QAbstractTableModel::QAbstractTableModel;
        int rowCount(const QModelIndex&) const override { return 0; }
        int columnCount(const QModelIndex&) const override { return 0; }
        QVariant data(const QModelIndex&, int) const override { return {}; }
    };

    int RowCount() const;
    // How far the rows are scrolled up, in pixels: the bar's value in rows, except at its end, where
    // the last row sits on the bottom edge.
    qint64 PixelOffset() const;
    // Top of `row` in viewport coordinates, computed wide and clamped so that far-away rows of a
    // long log stay far away without overflowing.
    int RowTop(qint64 row) const;
    void DrawCell(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    CNoRows m_noRows;
    int m_nRowHeight = 18;
    qint64 m_nShownOffset = 0; // PixelOffset() of the picture in the viewport
    bool m_bUpdatingGeometries = false;
};
