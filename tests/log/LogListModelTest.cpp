/*
 * Checks CLogListModel, which shows an array of log records with message rows between them as a
 * table, in both normal and extended mode. Each test attaches a QAbstractItemModelTester; its
 * warnings are counted through a message handler and must be zero at tear-down. Records are stored
 * in the shared array first and then announced to the model, which maps rows to record indexes and
 * stores each record's row in ListRow. Item modes and names are taken from the settings when rows
 * are added or when ApplyLogItemFormat and SetItemHeaders run, not when the settings change.
 */
#include "log/LogListModel.h"

#include "tests/log/LogTestData.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QColor>
#include <QSignalSpy>

#include <memory>

namespace {

// Counts the model tester's complaints, which it reports as warnings in its own category.
int g_modelTestWarnings = 0;
// Holds the handler that was active before the test installed its own; it is restored at tear-down
// and gets every message passed on to it.
QtMessageHandler g_previousHandler = nullptr;

// Counts only non-debug messages from categories that start with qt.modeltest, then forwards every
// message so the output still appears.
void CountModelTestWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category && QByteArray(context.category).startsWith("qt.modeltest") && type != QtDebugMsg) {
        ++g_modelTestWarnings;
    }
    g_previousHandler(type, context, message);
}

class LogList : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { Build(GetParam()); }

    void Build(bool extended) {
        // The tester goes first so that it is never left watching a model that is about to be
        // replaced.
        tester.reset();
        model = std::make_unique<CLogListModel>(records, settings, extended);
        g_modelTestWarnings = 0;
        // The handler is installed before the tester is created, so problems the tester finds
        // while checking the model on construction are counted too.
        g_previousHandler = qInstallMessageHandler(CountModelTestWarnings);
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
    }

    void TearDown() override {
        // The tester is destroyed before the handler is restored, so any warning it gives on the
        // way out is still counted.
        tester.reset();
        qInstallMessageHandler(g_previousHandler);
        EXPECT_EQ(g_modelTestWarnings, 0) << "QAbstractItemModelTester reported problems";
    }

    void AddRecord(LOGDATA r, bool dashes = false) {
        // The record joins the array, with the row it will take, before the model is told about
        // it, because the model reads new rows from the array.
        AppendRecord(records, r, model->RowCount());
        model->RecordAppended(dashes);
    }

    void AddMessage(const QString& text) {
        model->AppendMessage(QStringLiteral("2022/01/01"), QStringLiteral("10:00:00"), text);
    }

    QString Text(int row, int column) const { return model->index(row, column).data().toString(); }

    // The model is built over these two members; because they are declared before it, they are
    // destroyed after it.
    CIniSetting settings;
    CLogRecords records;
    std::unique_ptr<CLogListModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_P(LogList, HeadersAndAlignment) {
    const bool extended = GetParam();
    // Normal mode has five fixed columns, six readings and Message; extended mode has five fixed
    // columns, 29 items and Message.
    const int columns = extended ? 35 : 12;
    ASSERT_EQ(model->columnCount(), columns);
    QStringList headers;
    for (int c = 0; c < columns; ++c) {
        headers << model->headerData(c, Qt::Horizontal).toString();
    }
    QStringList expected = Texts({"Date", "Time", "RSOC[%]", "Temp[\u2103]", "Volt[mV]"});
    if (extended) {
        for (const tagLOGITEM& item : CIniSetting::DefaultLogItems()) {
            expected << item.ItemName;
        }
    } else {
        expected << Texts({"ITE[(x10)%]", "Temp2[\u2103]", "Acurrent[uV]", "MaxCellVolt[mV]",
                           "MinCellVolt[mV]", "MinDcurrent[uV]"});
    }
    expected << QStringLiteral("Message");
    EXPECT_EQ(headers, expected);
    EXPECT_EQ(model->MessageColumn(), columns - 1);

    AddRecord(ExampleRecord());
    for (int c = 0; c < columns; ++c) {
        const int h = model->index(0, c).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask;
        // Date, time and Message align left, and every other column aligns right.
        const bool left = c == 0 || c == 1 || c == columns - 1;
        EXPECT_EQ(h, left ? Qt::AlignLeft : Qt::AlignRight) << c;
    }
}

TEST_P(LogList, RowsMessagesAndMapping) {
    // Rows: R0 M R1 R2 M M R3 R4 R5 (the last three in one bulk append).
    AddRecord(ExampleRecord());
    AddMessage(QStringLiteral("I2C 100kHz"));
    LOGDATA r = ExampleRecord();
    for (int i = 1; i <= 2; ++i) {
        r.Rsoc = static_cast<uint32_t>(80 + i);
        AddRecord(r);
    }
    AddMessage(QStringLiteral("first"));
    AddMessage(QStringLiteral("second"));
    for (int i = 3; i <= 5; ++i) {
        r.Rsoc = static_cast<uint32_t>(80 + i);
        // The row number counts the three message rows already in the table: with three records
        // stored, record 3 goes to row 6.
        AppendRecord(records, r, static_cast<int>(records.size()) + 3);
    }
    // One call announces several stored records.
    model->RecordsAppended(3);

    ASSERT_EQ(model->rowCount(), 9);
    const int expectedRecord[] = {0, -1, 1, 2, -1, -1, 3, 4, 5};
    for (int row = 0; row < 9; ++row) {
        EXPECT_EQ(model->RecordIndexOfRow(row), expectedRecord[row]) << row;
        EXPECT_EQ(model->IsMessageRow(row), expectedRecord[row] < 0) << row;
        if (expectedRecord[row] >= 0) {
            EXPECT_EQ(model->RowOfRecord(static_cast<size_t>(expectedRecord[row])), row);
            EXPECT_EQ(records[static_cast<size_t>(expectedRecord[row])].ListRow, row);
        }
    }
    // A record index past those shown, and rows outside the table, both give -1.
    EXPECT_EQ(model->RowOfRecord(6), -1);
    EXPECT_EQ(model->RecordIndexOfRow(9), -1);
    EXPECT_EQ(model->RecordIndexOfRow(-1), -1);

    // Row 2 is the second record with RSOC 81, and row 8 is the last with RSOC 85.
    EXPECT_EQ(Text(2, 2), QStringLiteral("81"));
    EXPECT_EQ(Text(8, 2), QStringLiteral("85"));
    // A message row: date, time and the text in the Message column, nothing else.
    const int msgCol = model->MessageColumn();
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString expected = c == 0        ? QStringLiteral("2022/01/01")
                                 : c == 1      ? QStringLiteral("10:00:00")
                                 : c == msgCol ? QStringLiteral("second")
                                               : QString();
        EXPECT_EQ(Text(5, c), expected) << c;
    }
    EXPECT_EQ(Text(0, msgCol), QString());
}

TEST_P(LogList, RowColours) {
    const QColor odd(240, 240, 240);
    const QColor last(164, 255, 255);
    const QColor blue(0, 0, 200);
    AddRecord(ExampleRecord());
    AddRecord(ExampleRecord());
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // The spy starts after the two records, so it sees only the repaint caused by the message.
    AddMessage(QStringLiteral("note"));
    // The former last row is repainted with its odd/even colour.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
    AddRecord(ExampleRecord());

    // Both roles are read from column 3; for the message row, column 0 is checked too.
    auto background = [&](int row) { return model->index(row, 3).data(Qt::BackgroundRole); };
    auto foreground = [&](int row) { return model->index(row, 3).data(Qt::ForegroundRole).value<QColor>(); };
    EXPECT_FALSE(background(0).isValid()); // even rows keep the view's own background
    EXPECT_EQ(background(1).value<QColor>(), odd);
    EXPECT_FALSE(background(2).isValid());
    EXPECT_EQ(background(3).value<QColor>(), last); // odd, but the last row wins
    EXPECT_EQ(foreground(0), QColor(0, 0, 0));
    // Row 2 is the message row, and its text is blue in every column, while record row 0 is black.
    EXPECT_EQ(foreground(2), blue);
    EXPECT_EQ(model->index(2, 0).data(Qt::ForegroundRole).value<QColor>(), blue);
}

TEST_P(LogList, DashesStayUntilTheItemFormatIsApplied) {
    const bool extended = GetParam();
    // Temp2 is column 6 in normal mode, and item kItemTemp2's column in extended mode.
    const int dashColumn = extended ? 5 + kItemTemp2 : 6;
    AddRecord(ExampleRecord(), true);
    AddRecord(ExampleRecord(), false);
    AddMessage(QStringLiteral("m"));
    AddRecord(ExampleRecord(), true);
    EXPECT_EQ(Text(0, dashColumn), QStringLiteral("-----"));
    EXPECT_EQ(Text(1, dashColumn), QStringLiteral("25.1"));
    EXPECT_EQ(Text(3, dashColumn), QStringLiteral("-----"));

    // The settings change in place; the shown texts do not follow until the re-format.
    settings.LogItem[1].ItemMode = kModeHex16;
    settings.LogItem[2].ItemMode = kModeHex32;
    settings.LogItem[0].ItemName = QStringLiteral("Renamed");
    const QString before = Text(1, 6);
    // Extended column 6 is item 1 in Dec (101); normal column 6 is Temp2.
    EXPECT_EQ(Text(1, 6), extended ? QStringLiteral("101") : QStringLiteral("25.1"));
    EXPECT_EQ(model->headerData(5, Qt::Horizontal).toString(),
              extended ? QStringLiteral("ITE") : QStringLiteral("ITE[(x10)%]"));

    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy headers(model.get(), &QAbstractItemModel::headerDataChanged);
    // Re-formatting every row and header raises one dataChanged and one headerDataChanged signal,
    // not one per row.
    model->ApplyLogItemFormat();
    model->SetItemHeaders();
    if (!extended) {
        // Normal mode has no item cells: nothing changes, the Temp2 dashes included.
        EXPECT_EQ(changed.size(), 0);
        EXPECT_EQ(headers.size(), 0);
        EXPECT_EQ(Text(0, dashColumn), QStringLiteral("-----"));
        EXPECT_EQ(Text(1, 6), before);
        return;
    }
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(headers.size(), 1);
    EXPECT_EQ(model->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Renamed"));
    // The re-format redraws the item cells from their modes, which clears the dashes on rows 0 and
    // 3.
    EXPECT_EQ(Text(0, dashColumn), QStringLiteral("25.1"));
    EXPECT_EQ(Text(3, dashColumn), QStringLiteral("25.1"));
    EXPECT_EQ(Text(1, 6), QStringLiteral("0x0065"));
    // As Hex32, item 2 takes item 3 as its upper half: 0x66 (102) under 0x67 (103) gives
    // 0x00670066, and the item 3 cell stays empty.
    EXPECT_EQ(Text(1, 7), QStringLiteral("0x00670066"));
    EXPECT_EQ(Text(1, 8), QString());
    EXPECT_EQ(Text(2, model->MessageColumn()), QStringLiteral("m")); // message row untouched
    EXPECT_EQ(Text(2, 6), QString());

    // Rows added after the re-format use the new modes and can carry dashes again.
    AddRecord(ExampleRecord(), true);
    EXPECT_EQ(Text(4, 6), QStringLiteral("0x0065"));
    EXPECT_EQ(Text(4, dashColumn), QStringLiteral("-----"));
}

TEST_P(LogList, ClearAndRefill) {
    AddRecord(ExampleRecord(), true);
    AddMessage(QStringLiteral("m"));
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    records.clear();
    model->Clear();
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(model->rowCount(), 0);

    // Loaded rows never carry the dashes of a row that stood at the same index before the clear.
    AppendRecord(records, ExampleRecord(), 0);
    model->RecordsAppended(1);
    EXPECT_EQ(Text(0, GetParam() ? 9 : 6), QStringLiteral("25.1"));
    EXPECT_EQ(model->RowOfRecord(0), 0);

    // Telling about more records than the array holds adds only those that exist.
    model->RecordsAppended(5);
    model->RecordAppended(false);
    // Only the one stored record is shown; the extra announcements add no rows.
    EXPECT_EQ(model->rowCount(), 1);
}

TEST(LogListDesign, ColumnWidths) {
    CIniSetting settings;
    CLogRecords records;
    // A five-character name for item 3 narrows its column, which is column 8.
    settings.LogItem[3].ItemName = QStringLiteral("Short");
    CLogListModel normal(records, settings, false);
    CLogListModel extended(records, settings, true);
    // -1 marks a width fitted to the header; the other values are fixed pixel widths.
    const int normalWidths[] = {90, 70, 75, 75, 75, -1, -1, -1, -1, -1, -1, 600};
    for (int c = 0; c < 12; ++c) {
        EXPECT_EQ(normal.DesignWidth(c), normalWidths[c]) << c;
    }
    EXPECT_EQ(extended.DesignWidth(4), 75);
    EXPECT_EQ(extended.DesignWidth(5), 60); // "ITE"
    EXPECT_EQ(extended.DesignWidth(6), -1); // "TimeToEmpty": fitted to the header
    EXPECT_EQ(extended.DesignWidth(8), 60); // "Short": five characters
    EXPECT_EQ(extended.DesignWidth(34), 250);
}

// The name function gives the instances readable suffixes instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Modes, LogList, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "Extended" : "Normal";
                         });

} // namespace
