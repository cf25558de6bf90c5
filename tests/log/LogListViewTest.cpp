// The log list view over the log list model, as a user meets it: rows placed, painted, hit, scrolled,
// selected by mouse and keyboard, and read by a screen reader, with no per-row state in the view.

#include "log/ui/LogListView.h"
#include "log/LogListModel.h"

#include "tests/log/LogTestData.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

class LogListViewTest : public ::testing::Test {
protected:
    // The view selects single whole rows, has no editing, no row header and 20-pixel rows; it is
    // shown and events are processed so its geometry is laid out before any test measures it.
    void SetUp() override {
        model = std::make_unique<CLogListModel>(records, settings, false);
        view = std::make_unique<CLogListView>();
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->verticalHeader()->hide();
        view->setModel(model.get());
        view->SetRowHeight(20);
        view->resize(500, 300);
        view->show();
        QCoreApplication::processEvents();
    }

    // Each record is stored with its row number and announced on its own.
    void Append(int count) {
        for (int i = 0; i < count; ++i) {
            AppendRecord(records, ExampleRecord(), model->RowCount());
            model->RecordAppended(false);
        }
    }
    int Rows() const { return model->RowCount(); }
    // Grabbing the viewport paints it afresh, which gives the full-repaint picture to compare with
    // what is on screen.
    QImage Shot() const { return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    CLogRecords records;
    CIniSetting settings;
    std::unique_ptr<CLogListModel> model;
    std::unique_ptr<CLogListView> view;
};

TEST_F(LogListViewTest, RowsArePlacedByTheirNumberAndTheViewKeepsNothingPerRow) {
    Append(1000);
    EXPECT_EQ(view->verticalHeader()->count(), 0) << "no header section per row";
    // The rows that fit whole are the viewport height divided by the row height of 20.
    const int fitting = view->RowsInViewport();
    EXPECT_EQ(fitting, view->viewport()->height() / 20);
    // The bar counts rows, so its value is the first row shown, and its maximum leaves the last
    // page full.
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 1000 - fitting);

    // At value 400, row 400 is at the top: each row's rectangle starts at (row - 400) * 20 and is
    // 19 pixels tall.
    view->verticalScrollBar()->setValue(400);
    for (const int row : {400, 401, 400 + fitting - 1}) {
        for (const int column : {0, 4, 11}) {
            const QModelIndex index = model->index(row, column);
            const QRect rect = view->visualRect(index);
            EXPECT_EQ(rect.top(), (row - 400) * 20) << row;
            EXPECT_EQ(rect.height(), 19) << "one pixel for the grid";
            EXPECT_EQ(rect.left(), view->columnViewportPosition(column));
            EXPECT_EQ(view->indexAt(rect.center()), index) << row << "," << column;
            EXPECT_EQ(view->rowAt(rect.center().y()), row);
        }
    }
    EXPECT_EQ(view->rowAt(-1), -1);
    EXPECT_EQ(view->indexAt(QPoint(5, -3)), QModelIndex());

    // Scrolled to any row it shows it whole; at the bottom the last row is whole at the bottom.
    view->scrollTo(model->index(10, 0));
    EXPECT_EQ(view->FirstVisibleRow(), 10);
    // Scrolling up to row 10 puts it at the top; scrolling down to row 900 puts it on the last
    // whole line, so with 14 rows fitting the first visible row would be 887.
    view->scrollTo(model->index(900, 0));
    EXPECT_EQ(view->FirstVisibleRow(), 900 - fitting + 1);
    view->scrollToBottom();
    const QRect last = view->visualRect(model->index(999, 0));
    EXPECT_GE(last.top(), 0);
    EXPECT_LE(last.bottom(), view->viewport()->height());
    // Fewer rows than fit: nothing to scroll.
    records.clear();
    model->Clear();
    // Three rows cover 60 pixels, so y = 65 lies below them.
    Append(3);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(view->rowAt(3 * 20 + 5), -1) << "below the last row";
}

TEST_F(LogListViewTest, PaintsTheModelsRowColoursAndTheSelection) {
    Append(5);
    QCoreApplication::processEvents();
    auto pixelOfRow = [this](const QImage& shot, int row) {
        const QRect rect = view->visualRect(model->index(row, 2)); // right-aligned: empty on the left
        return shot.pixel(rect.left() + 3, rect.center().y());
    };
    const QImage shot = Shot();
    // The last row is cyan, odd rows are light grey and even rows keep the list background, as the
    // model's BackgroundRole gives them.
    EXPECT_EQ(pixelOfRow(shot, 4), qRgb(164, 255, 255)) << "the last row";
    EXPECT_EQ(pixelOfRow(shot, 1), qRgb(240, 240, 240)) << "an odd row";
    EXPECT_EQ(pixelOfRow(shot, 3), qRgb(240, 240, 240));
    EXPECT_NE(pixelOfRow(shot, 2), qRgb(240, 240, 240)) << "an even row keeps the list's background";
    // Grid lines under and beside each cell.
    const QRect cell = view->visualRect(model->index(2, 0));
    // The pixel just under the cell is the grid line, which differs from the row background.
    EXPECT_NE(shot.pixel(cell.center().x(), cell.bottom() + 1), pixelOfRow(shot, 2));

    view->selectRow(2);
    QCoreApplication::processEvents();
    const QImage selected = Shot();
    // Selecting row 2 changes its colour and leaves row 3 as it was.
    EXPECT_NE(pixelOfRow(selected, 2), pixelOfRow(shot, 2)) << "the selected row is highlighted";
    EXPECT_EQ(pixelOfRow(selected, 3), pixelOfRow(shot, 3));
}

// What is on screen after scrolling (the picture moved, the uncovered strip painted) is what a full
// repaint draws, also at the end of the bar, where the last step is less than a row.
TEST_F(LogListViewTest, ScrolledPictureMatchesAFullRepaint) {
    view->resize(500, 307); // room for some rows and a part of one
    Append(40);
    QCoreApplication::processEvents();
    auto onScreen = [this] {
        QCoreApplication::processEvents();
        const QPoint at = view->viewport()->mapTo(view->window(), QPoint(0, 0));
        return view->screen()
            ->grabWindow(view->window()->winId(), at.x(), at.y(), view->viewport()->width(),
                         view->viewport()->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // The 30-row step clamps at the bottom of the bar, a new row is added there, and the 40 and
    // -40 steps clamp at the two ends.
    for (const int step : {1, 1, 5, 30, -1, -3, 40, -40}) {
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + step);
        if (step == 30) {
            Append(1); // a new row while at the end of the bar
        }
        const QImage shown = onScreen();
        // A null grab means the screen could not be read, and the comparison would then mean
        // nothing.
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown, Shot()) << "after a step of " << step;
    }
    for (const int pixels : {37, 300, -120}) { // across, by pixels
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + pixels);
        EXPECT_EQ(onScreen(), Shot()) << "after " << pixels << " pixels across";
    }
    // The pixel steps must actually have moved the bar, or the comparisons would not test
    // horizontal scrolling.
    EXPECT_GT(view->horizontalScrollBar()->value(), 0);
}

TEST_F(LogListViewTest, MouseAndKeyboardSelectWholeRows) {
    Append(200);
    // A click on one cell selects the whole row.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(3, 2)).center());
    QModelIndexList rows = view->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].row(), 3);

    const int page = view->RowsInViewport();
    struct Step {
        Qt::Key key;
        int row;
    };
    // Page keys move by the number of rows that fit: PageDown from row 4 goes to 4 + page, and End
    // goes to the last of the 200 rows.
    const Step steps[] = {{Qt::Key_Down, 4},  {Qt::Key_PageDown, 4 + page}, {Qt::Key_Up, 3 + page},
                          {Qt::Key_End, 199}, {Qt::Key_PageUp, 199 - page}, {Qt::Key_Home, 0}};
    for (const Step& s : steps) {
        QTest::keyClick(view.get(), s.key);
        rows = view->selectionModel()->selectedRows();
        ASSERT_EQ(rows.size(), 1) << s.key;
        EXPECT_EQ(rows[0].row(), s.row) << s.key;
        const QRect rect = view->visualRect(rows[0]);
        // After every key move, the selected row is fully visible.
        EXPECT_TRUE(rect.top() >= 0 && rect.bottom() <= view->viewport()->height())
            << "in view after " << s.key;
    }
    view->selectRow(150);
    rows = view->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].row(), 150);
    // selectRow also moves the current index, so later key moves start from row 150.
    EXPECT_EQ(view->currentIndex().row(), 150);
}

TEST_F(LogListViewTest, AScreenReaderReadsTheCells) {
    Append(30);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr) << "the list is a table to assistive technology";
    EXPECT_EQ(table->tableInterface()->rowCount(), 30);
    EXPECT_EQ(table->tableInterface()->columnCount(), model->columnCount());
    for (const int row : {0, 17, 29}) {
        for (const int column : {0, 1, 4, 10}) {
            QAccessibleInterface* cell = table->tableInterface()->cellAt(row, column);
            ASSERT_NE(cell, nullptr);
            // Each cell's accessible name is the model's display text for that cell.
            EXPECT_EQ(cell->text(QAccessible::Name), model->data(model->index(row, column)).toString());
        }
    }
}

} // namespace
