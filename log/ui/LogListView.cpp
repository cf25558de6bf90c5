/*
 * Lays out a table view whose rows all share one height, so each row's position is its number
 * times that height, taken against a pixel offset from the vertical scroll bar. The bar counts
 * rows, PixelOffset turns its value into pixels, and RowTop, rowAt, visualRect, scrollTo, painting
 * and selection all work from that offset. updateGeometries sets the bar ranges from the row count
 * and viewport size. scrollContentsBy moves the picture by the pixel change since m_nShownOffset,
 * which both keep current.
 */
#include "log/ui/LogListView.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <limits>

namespace {

// Horizontal scroll step in pixels (the arrows of the horizontal scroll bar).
constexpr int kColumnScrollStep = 20;

} // namespace

// The vertical bar's value is then a row number, which PixelOffset and scrollTo rely on; the
// horizontal bar stays in pixels for the header.
CLogListView::CLogListView(QWidget* parent) : QTableView(parent) {
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
}

void CLogListView::SetRowHeight(int height) {
    // The floor of 1 keeps the divisions in FirstVisibleRow, RowsInViewport and rowAt defined; the
    // geometry update recomputes how many rows fit and the bar's range.
    m_nRowHeight = std::max(1, height);
    updateGeometries();
    viewport()->update();
}

int CLogListView::RowCount() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

qint64 CLogListView::PixelOffset() const {
    const QScrollBar* bar = verticalScrollBar();
    const qint64 value = bar->value();
    // Example: 100 rows of 18 px in a 200 px viewport fit 11 whole rows, so the bar ends at 89;
    // there the offset is 1800 - 200 = 1600, not 89 * 18 = 1602, which puts the last row's bottom
    // at 200.
    if (value > 0 && value == bar->maximum()) {
        // Scrolled to the end: the last row sits on the bottom edge, as in QTableView.
        return std::max<qint64>(0, qint64{RowCount()} * m_nRowHeight - viewport()->height());
    }
    return value * m_nRowHeight;
}

int CLogListView::FirstVisibleRow() const {
    // In the example above at the end of the bar, 1600 / 18 gives row 88, whose top is at -16.
    return static_cast<int>(PixelOffset() / m_nRowHeight);
}

int CLogListView::RowsInViewport() const {
    return std::max(1, viewport()->height() / m_nRowHeight);
}

int CLogListView::RowTop(qint64 row) const {
    const qint64 y = row * m_nRowHeight - PixelOffset();
    // Half of the int range leaves room for callers that add a row height or the viewport height
    // to the result.
    constexpr qint64 kFar = std::numeric_limits<int>::max() / 2;
    return static_cast<int>(std::clamp<qint64>(y, -kFar, kFar));
}

int CLogListView::rowAt(int y) const {
    // A point above the viewport hits no row, and neither does one below the last row.
    if (y < 0) {
        return -1;
    }
    const qint64 row = (PixelOffset() + y) / m_nRowHeight;
    return row < RowCount() ? static_cast<int>(row) : -1;
}

int CLogListView::rowViewportPosition(int row) const {
    return RowTop(row);
}

int CLogListView::rowHeight(int row) const {
    return row >= 0 && row < RowCount() ? m_nRowHeight : 0;
}

void CLogListView::selectRow(int row) {
    if (!selectionModel() || row < 0 || row >= RowCount()) {
        return;
    }
    const int columns = model()->columnCount(rootIndex());
    // The current index goes to the leftmost column in view, or column 0 when columnAt finds none;
    // NoUpdate leaves the selection to the next step, which replaces it with every column of the
    // row.
    const int column = std::max(0, columnAt(0));
    selectionModel()->setCurrentIndex(model()->index(row, column, rootIndex()),
                                      QItemSelectionModel::NoUpdate);
    const QItemSelection whole(model()->index(row, 0, rootIndex()),
                               model()->index(row, columns - 1, rootIndex()));
    selectionModel()->select(whole, QItemSelectionModel::ClearAndSelect);
}

void CLogListView::setModel(QAbstractItemModel* model) {
    // The base call hands the vertical header the new model too, so m_noRows must be set after it;
    // the geometry update then sizes the bars for the new row count.
    QTableView::setModel(model);
    verticalHeader()->setModel(&m_noRows);
    updateGeometries();
}

int CLogListView::verticalOffset() const {
    // Capped because the base class works in int, while a long log's offset need not fit in one.
    return static_cast<int>(std::min<qint64>(PixelOffset(), std::numeric_limits<int>::max()));
}

QRect CLogListView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
        isColumnHidden(index.column())) {
        return {};
    }
    // One pixel is left at the right and bottom for the grid lines paintEvent draws there.
    const int grid = showGrid() ? 1 : 0;
    return QRect(columnViewportPosition(index.column()), RowTop(index.row()),
                 columnWidth(index.column()) - grid, m_nRowHeight - grid);
}

QModelIndex CLogListView::indexAt(const QPoint& point) const {
    const int row = rowAt(point.y());
    const int column = columnAt(point.x());
    return row >= 0 && column >= 0 ? model()->index(row, column, rootIndex()) : QModelIndex();
}

void CLogListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex()) {
        return;
    }
    // Across, by pixels: the cell's column whole in view where it fits, else its left edge.
    const QHeaderView* header = horizontalHeader();
    const int width = viewport()->width();
    const int left = header->sectionPosition(index.column());
    const int cell = header->sectionSize(index.column());
    const int offset = header->offset();
    // Example: a 100 px cell at 500 in a 400 px view centres with the bar at 500 - 150 = 350.
    if (hint == PositionAtCenter) {
        horizontalScrollBar()->setValue(left - (width - cell) / 2);
    } else if (left < offset || cell > width) {
        horizontalScrollBar()->setValue(left);
    } else if (left + cell > offset + width) {
        horizontalScrollBar()->setValue(left + cell - width);
    }
    // Down, by rows.
    const int row = index.row();
    const int fitting = RowsInViewport();
    const int rowTop = RowTop(row);
    // Example: 11 rows fit and row 50 lies below the view; EnsureVisible and PositionAtBottom give
    // 40, showing rows 40 to 50, and PositionAtCenter gives 45. The scroll bar clamps values
    // outside its range.
    int top = verticalScrollBar()->value();
    switch (hint) {
    case EnsureVisible:
        if (rowTop < 0) {
            top = row;
        } else if (rowTop + m_nRowHeight > viewport()->height()) {
            top = row - fitting + 1;
        }
        break;
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - fitting + 1;
        break;
    case PositionAtCenter:
        top = row - (fitting - 1) / 2;
        break;
    }
    verticalScrollBar()->setValue(top);
    update(index);
}

void CLogListView::updateGeometries() {
    // Setting margins and ranges can show or hide a scroll bar and resize the viewport, which can
    // lead back here; the flag stops that nesting.
    if (m_bUpdatingGeometries) {
        return;
    }
    m_bUpdatingGeometries = true;
    QHeaderView* header = horizontalHeader();
    int headerHeight = 0;
    if (!header->isHidden()) {
        headerHeight =
            std::min(std::max(header->minimumHeight(), header->sizeHint().height()), header->maximumHeight());
    }
    setViewportMargins(0, headerHeight, 0, 0);
    // Showing or hiding one scroll bar changes the room for the other; a second pass settles it.
    for (int pass = 0; pass < 3; ++pass) {
        const QSize before = viewport()->size();
        const int width = std::max(1, before.width());
        horizontalScrollBar()->setSingleStep(kColumnScrollStep);
        horizontalScrollBar()->setPageStep(width);
        // The vertical maximum is the row count less the rows that fit, so at the end the last row
        // is in view.
        horizontalScrollBar()->setRange(0, std::max(0, header->length() - width));
        const int fitting = RowsInViewport();
        verticalScrollBar()->setSingleStep(1);
        verticalScrollBar()->setPageStep(fitting);
        verticalScrollBar()->setRange(0, std::max(0, RowCount() - fitting));
        if (viewport()->size() == before) {
            break;
        }
    }
    // At the end of the bar the rows' offset depends on the row count and the height, which change
    // without a scroll: repaint when they moved the rows.
    if (PixelOffset() != m_nShownOffset) {
        // Recording the offset here also makes scrollContentsBy's next difference start from what
        // is on screen.
        m_nShownOffset = PixelOffset();
        viewport()->update();
    }
    const QRect area = viewport()->geometry();
    header->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);
    if (header->isHidden()) {
        // The header's geometry update is protected, so it is invoked by name through the
        // meta-object system.
        QMetaObject::invokeMethod(header, "updateGeometries");
    }
    verticalHeader()->setGeometry(area.left(), area.top(), 0, area.height());
    // QTableView's corner button sits where the two headers meet; with no vertical header it has no
    // width (left where it is, it would cover the first cell).
    for (QAbstractButton* corner : findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        corner->setGeometry(area.left(), area.top() - headerHeight, 0, headerHeight);
    }
    // The flag is cleared first, and the call goes to QAbstractItemView, which skips QTableView's
    // own version.
    m_bUpdatingGeometries = false;
    QAbstractItemView::updateGeometries();
}

void CLogListView::scrollContentsBy(int dx, int dy) {
    if (dx != 0) {
        QTableView::scrollContentsBy(dx, 0); // the horizontal header follows the pixels
    }
    if (dy != 0) {
        // The bar counts rows, but its last step may be less than a row (the last row goes to the
        // bottom edge): move the picture by the pixels the rows really moved.
        const qint64 offset = PixelOffset();
        // Example: moving the bar from 88 to 89 at the end of the example above takes the offset
        // from 1584 to 1600, so the picture moves up 16 pixels, not 18.
        const qint64 moved = m_nShownOffset - offset;
        m_nShownOffset = offset;
        // A move of a whole viewport height or more leaves nothing to reuse, so everything is
        // repainted.
        if (moved > -viewport()->height() && moved < viewport()->height()) {
            viewport()->scroll(0, static_cast<int>(moved));
        } else {
            viewport()->update();
        }
    }
}

QModelIndex CLogListView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int rows = RowCount();
    const int columns = model() ? model()->columnCount(rootIndex()) : 0;
    if (rows == 0 || columns == 0) {
        return {};
    }
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return model()->index(0, 0, rootIndex());
    }
    int row = current.row();
    int column = current.column();
    // Page moves go by the rows that fit whole; every move is clamped at the table's edges, and
    // MoveNext and MovePrevious stay within the row.
    const int page = RowsInViewport();
    switch (action) {
    case MoveUp:
        row = std::max(0, row - 1);
        break;
    case MoveDown:
        row = std::min(rows - 1, row + 1);
        break;
    case MovePageUp:
        row = std::max(0, row - page);
        break;
    case MovePageDown:
        row = std::min(rows - 1, row + page);
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MoveLeft:
    case MovePrevious:
        column = std::max(0, column - 1);
        break;
    case MoveRight:
    case MoveNext:
        column = std::min(columns - 1, column + 1);
        break;
    }
    return model()->index(row, column, rootIndex());
}

void CLogListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const QRect r = rect.normalized();
    const QModelIndex topLeft = indexAt(r.topLeft());
    const QModelIndex bottomRight = indexAt(r.bottomRight());
    // A rubber band reaching past the last row or column gives a corner with no cell, so it
    // selects nothing.
    if (!selectionModel() || !topLeft.isValid() || !bottomRight.isValid()) {
        return;
    }
    selectionModel()->select(QItemSelection(topLeft, bottomRight), command);
}

QRegion CLogListView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const int height = viewport()->height();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.parent() != rootIndex()) {
            continue;
        }
        // Rows outside the view are cut off at one row beyond its edges.
        const int top = std::max(RowTop(range.top()), -m_nRowHeight);
        // bottom + 1 is widened first, so a range ending at the largest int row cannot overflow.
        const int bottom = std::min(RowTop(qint64{range.bottom()} + 1), height + m_nRowHeight);
        if (bottom <= top) {
            continue;
        }
        const int left = columnViewportPosition(range.left());
        const int right = columnViewportPosition(range.right()) + columnWidth(range.right());
        region += QRect(left, top, right - left, bottom - top);
    }
    return region;
}

QSize CLogListView::viewportSizeHint() const {
    // Widened before multiplying, then capped to the int a QSize holds.
    const qint64 height = qint64{RowCount()} * m_nRowHeight;
    return QSize(horizontalHeader()->length(),
                 static_cast<int>(std::min<qint64>(height, std::numeric_limits<int>::max())));
}

int CLogListView::sizeHintForRow(int) const {
    return m_nRowHeight;
}

void CLogListView::rowsInserted(const QModelIndex& parent, int first, int last) {
    // The bar's range must grow to reach the new rows, and the repaint shows any that fall inside
    // the view.
    QTableView::rowsInserted(parent, first, last);
    updateGeometries();
    viewport()->update();
}

void CLogListView::reset() {
    QTableView::reset();
    updateGeometries();
    viewport()->update();
}

void CLogListView::DrawCell(QPainter& painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    // The selected, enabled and focus states the style and delegate read come from the selection
    // model, the model's flags and the current index.
    QStyleOptionViewItem cell = option;
    if (selectionModel() && selectionModel()->isSelected(index)) {
        cell.state |= QStyle::State_Selected;
    }
    if (option.state & QStyle::State_Enabled) {
        const bool enabled = (model()->flags(index) & Qt::ItemIsEnabled) != 0;
        if (!enabled) {
            cell.state &= ~QStyle::State_Enabled;
        }
        cell.palette.setCurrentColorGroup(enabled ? QPalette::Normal : QPalette::Disabled);
    }
    if (index == currentIndex() && (hasFocus() || viewport()->hasFocus())) {
        cell.state |= QStyle::State_HasFocus;
    }
    // The row panel goes first, so the delegate paints over the style's background.
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cell, &painter, this);
    itemDelegateForIndex(index)->paint(&painter, cell, index);
}

void CLogListView::paintEvent(QPaintEvent* event) {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QPainter painter(viewport());
    const QHeaderView* header = horizontalHeader();
    const int rows = RowCount();
    if (rows == 0 || header->count() == 0) {
        return;
    }
    const int grid = showGrid() ? 1 : 0;
    const QPen gridPen(QColor::fromRgba(static_cast<QRgb>(
                           style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this))),
                       1, gridStyle());
    // The last pixel of the last column and of the last row.
    const int lastX = header->length() - header->offset() - 1;
    const int lastY = RowTop(rows) - 1;

    // Each dirty rectangle is cut to the content, so nothing past the last column or row is
    // painted; one lying wholly outside is skipped.
    for (QRect dirty : event->region()) {
        dirty.setRight(std::min(dirty.right(), lastX));
        dirty.setBottom(std::min(dirty.bottom(), lastY));
        if (!dirty.isValid()) {
            continue;
        }
        int left = header->visualIndexAt(dirty.left());
        int right = header->visualIndexAt(dirty.right());
        left = left < 0 ? 0 : left;
        // A point past the last visible column means the last one, as a bottom below the last row
        // means the last row.
        right = right < 0 ? header->count() - 1 : right;
        const int top = std::max(0, rowAt(std::max(0, dirty.top())));
        const int bottom = rowAt(dirty.bottom()) < 0 ? rows - 1 : rowAt(dirty.bottom());

        for (int row = top; row <= bottom; ++row) {
            const int y = RowTop(row);
            for (int visual = left; visual <= right; ++visual) {
                const int column = header->logicalIndex(visual);
                if (header->isSectionHidden(column)) {
                    continue;
                }
                option.rect = QRect(header->sectionViewportPosition(column), y,
                                    header->sectionSize(column) - grid, m_nRowHeight - grid);
                DrawCell(painter, option, model()->index(row, column, rootIndex()));
            }
        }
        if (grid != 0) {
            const QPen old = painter.pen();
            painter.setPen(gridPen);
            for (int row = top; row <= bottom; ++row) {
                // Each line lies on a row's last pixel, the one visualRect leaves free; the
                // half-pixel shift centres the one-pixel pen on that pixel.
                const int y = RowTop(row) + m_nRowHeight - 1;
                painter.drawLine(QLineF(dirty.left(), y, dirty.right(), y).translated(0.5, 0.5));
            }
            for (int visual = left; visual <= right; ++visual) {
                const int column = header->logicalIndex(visual);
                if (header->isSectionHidden(column)) {
                    continue;
                }
                const int x = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
                painter.drawLine(QLineF(x, dirty.top(), x, dirty.bottom()).translated(0.5, 0.5));
            }
            painter.setPen(old);
        }
    }
}
