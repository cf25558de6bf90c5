// The log's file operations and dialogs inside the main window: store and load, the log item
// setting and the CSV export, with scripted file dialogs and message boxes.

#include "tests/app/WindowFixture.h"
#include "tests/app/LoadSlices.h"

#include "graph/ui/GraphView.h"
#include "log/ui/LogItemDlg.h"
#include "log/ui/ProgressDlg.h"
#include "log/ui/SaveCsvFileDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

#include <atomic>

namespace {

// Reads the file as Latin-1 and splits it on CRLF, dropping the empty piece after the final CRLF.
// A file that cannot be opened yields the single line "<missing>", so size checks fail with a
// readable value.
QStringList ReadLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {QStringLiteral("<missing>")};
    }
    QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

// A normal-mode log file of `lines` data lines; line k has Volt 3000 + k.
QByteArray NormalLogFile(int lines) {
    // Two header lines, information then title, as a normal-mode store writes them.
    QByteArray out =
        "<<Information>> Detect IC : QX81A    Period of measure : 2s    I2C clock frequency : 100kHz    "
        "GUI : Version 1.0.0.0\r\n"
        "<<Title>> Date/Time,RSOC[%],Temp[C],Volt[mV],ITE[(x10)%],Temp2[C],Acurrent[uV],"
        "MaxCellVolt[mV],MinCellVolt[mV],MinDcurrent[uV]\r\n";
    for (int k = 0; k < lines; ++k) {
        // The time comes from k, e.g. k = 3661 gives 01:01:01. RSOC is k % 101, so it stays within
        // 0..100, and Volt is 3000 + k, which the list shows in column 4.
        out += QStringLiteral("2024/05/06 %1:%2:%3,%4,25.5,%5,500,24.0,-12,3950,3940,-3\r\n")
                   .arg(k / 3600 % 24, 2, 10, QLatin1Char('0'))
                   .arg(k / 60 % 60, 2, 10, QLatin1Char('0'))
                   .arg(k % 60, 2, 10, QLatin1Char('0'))
                   .arg(k % 101)
                   .arg(3000 + k)
                   .toLatin1();
    }
    return out;
}

// An extended-mode record whose items differ per record and per item.
LOGDATA ExtendedRecord(int i) {
    // Date 2024/05/06 07:mm:ss, with minute and second from i. Item k is 2900 + 37k + 11i, e.g.
    // item 2 of record 0 is 2974. Item 3 becomes 0x1A2B + i for the hex format checks, and item 17
    // wraps to a large unsigned value.
    LOGDATA r{};
    r.Year = 2024;
    r.Month = 5;
    r.Day = 6;
    r.Hour = 7;
    r.Minute = static_cast<uint16_t>(i / 60);
    r.Second = static_cast<uint16_t>(i % 60);
    r.Rsoc = static_cast<uint32_t>(90 - i);
    r.Temp = 25.5 + i * 0.1;
    r.Volt = static_cast<uint16_t>(3900 - i);
    for (int k = 0; k < kLogItemCount; ++k) {
        r.Item[k] = static_cast<uint32_t>(2900 + 37 * k + 11 * i);
    }
    r.Item[3] = 0x1A2B + static_cast<uint32_t>(i);
    r.Item[17] = static_cast<uint32_t>(-120 - i); // a sign-extended register word
    return r;
}

// One parameter per mode; name is the suffix of the generated test name.
struct Modes {
    const char* name;
    bool extended;
};

class WindowLogLoad : public WindowFixture {
protected:
    // The extended mode needs the -Extended tail with Shift and Ctrl held at start; both modes run
    // as demo mode 2 with the board unplugged.
    void StartDemo2(bool extended, ITickSource* tickSource = nullptr) {
        StartOptions o;
        o.sim.PluggedIn = false;
        if (extended) {
            o.tail = QStringLiteral("-Extended");
            o.keys.shift = true;
            o.keys.ctrl = true;
        } else {
            o.tail = QStringLiteral("-demo2");
        }
        o.tickSource = tickSource;
        Start(o);
        ASSERT_EQ(dlg->m_nDemoMode, 2);
        ASSERT_EQ(dlg->m_bExtended, extended ? 1 : 0);
    }
    void AddRecords(int count) {
        for (int i = 0; i < count; ++i) {
            if (dlg->m_bExtended) {
                // The record index is the current record count, so extended records continue one
                // sequence across calls. ListRow is the row the new record will take.
                LOGDATA r = ExtendedRecord(static_cast<int>(dlg->Records().size()));
                r.ListRow = Rows();
                dlg->AddLogData(r);
            } else {
                dlg->AddDemoRecord();
            }
        }
    }
    // Every cell in row-major order, so two snapshots compare the whole list, message rows
    // included.
    QStringList AllCells() const {
        QStringList cells;
        for (int row = 0; row < Rows(); ++row) {
            for (int c = 0; c < dlg->ListModel()->columnCount(); ++c) {
                cells << Cell(row, c);
            }
        }
        return cells;
    }
    void Load(const QString& path) {
        // The file dialog's answer is queued before the menu action asks for it.
        prompts.QueueFile(path);
        dlg->MenuAction(IDM_LOADLOG)->trigger();
    }
};

class WindowLogModes : public WindowLogLoad, public ::testing::WithParamInterface<Modes> {};

TEST_P(WindowLogModes, StoreThenLoadGivesTheSameLog) {
    StartDemo2(GetParam().extended);
    dlg->show();
    AddRecords(25);
    const QStringList before = AllCells();
    const QString path = dir.File(QStringLiteral("log.txt"));

    // Store (1007) takes the queued path. The save dialog's filter, suffix and overwrite
    // confirmation are checked from the recorded request.
    prompts.QueueFile(path);
    Click(1007);
    ASSERT_EQ(prompts.FileDialogs().size(), 1u);
    const CScriptedPrompts::FileAsked& store = prompts.FileDialogs()[0];
    EXPECT_TRUE(store.save);
    EXPECT_EQ(store.request.filter, QStringLiteral("TEXT Files (*.txt)|*.txt||"));
    EXPECT_EQ(store.request.defaultSuffix, QStringLiteral("txt"));
    EXPECT_TRUE(store.request.confirmOverwrite);
    EXPECT_TRUE(prompts.Messages().empty()) << "no message on success";
    const QStringList lines = ReadLines(path);
    // Extended files start with the "<<Extended Mode LogData>>" line above the two lines a normal
    // file has.
    const int headerLines = GetParam().extended ? 3 : 2;
    ASSERT_EQ(lines.size(), headerLines + 25);
    EXPECT_EQ(lines[0] == QStringLiteral("<<Extended Mode LogData>>"), GetParam().extended);

    // More records, then the file: the question, and the log is the stored one again.
    AddRecords(5);
    // Answers the "Clear Current Logdata?" question that loading over a non-empty log asks.
    prompts.QueueAnswer(PromptAnswer::Yes);
    Load(path);
    ASSERT_EQ(prompts.FileDialogs().size(), 2u);
    const CScriptedPrompts::FileAsked& load = prompts.FileDialogs()[1];
    EXPECT_FALSE(load.save);
    EXPECT_EQ(load.request.filter, QStringLiteral("Voltaris Log File (*.txt)|*.txt|All Files (*.*)|*.*||"));
    EXPECT_EQ(load.request.defaultSuffix, QStringLiteral(".txt"));
    EXPECT_TRUE(load.request.mustExist);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text, QStringLiteral("Load LogFile.\nClear Current Logdata?"));
    EXPECT_EQ(prompts.Messages()[0].caption, QStringLiteral("Voltaris"));
    EXPECT_EQ(prompts.Messages()[0].buttons, PromptButtons::YesNo);

    // The five extra records are gone and the 25 stored ones are back. The graph's cursor is 25,
    // its scroll 0, and it shows 25 points.
    EXPECT_EQ(dlg->Records().size(), 25u);
    EXPECT_EQ(AllCells(), before);
    EXPECT_EQ(prompts.WaitDepth(), 0);
    EXPECT_TRUE(dlg->isEnabled());
    EXPECT_EQ(dlg->GraphView()->Controller().Navigation().m_nCursor, 25)
        << "the cursor counts the loaded lines";
    EXPECT_EQ(dlg->GraphView()->Controller().Navigation().m_nScroll, 0);
    EXPECT_EQ(dlg->GraphView()->Controller().Points().m_nPoints, 25);
}

// Names the instances after Modes::name, e.g.
// BothModes/WindowLogModes.StoreThenLoadGivesTheSameLog/Normal.
INSTANTIATE_TEST_SUITE_P(BothModes, WindowLogModes,
                         ::testing::Values(Modes{"Normal", false}, Modes{"Extended", true}),
                         [](const ::testing::TestParamInfo<Modes>& p) { return std::string(p.param.name); });

// While measuring, the load action is disabled, so OnLoadLogFile is called directly. The log item
// action stays enabled; both are refused with an OK box naming the refused operation. The guard
// rejects any log item dialog so the test cannot block in it, and no file dialog is asked for.
TEST_F(WindowLogLoad, RefusedWhileMeasuring) {
    StartDemo2(true);
    Click(1000);
    ASSERT_TRUE(dlg->IsMeasuring());
    EXPECT_FALSE(dlg->MenuAction(IDM_LOADLOG)->isEnabled());

    bool itemDialogOpened = false;
    CWhenEventsRun guard([&] {
        if (auto* d = dlg->findChild<CLogItemDlg*>()) {
            itemDialogOpened = true;
            d->reject();
        }
    });
    dlg->OnLoadLogFile();
    dlg->MenuAction(IDM_LOGITEM)->trigger(); // this one stays in the menu while measuring
    EXPECT_FALSE(itemDialogOpened);
    ASSERT_EQ(prompts.Messages().size(), 2u);
    EXPECT_EQ(prompts.Messages()[0].text, QStringLiteral("Log acquisition in progress"));
    EXPECT_EQ(prompts.Messages()[0].caption, QStringLiteral("Load LogFile"));
    EXPECT_EQ(prompts.Messages()[1].text, QStringLiteral("Log acquisition in progress"));
    EXPECT_EQ(prompts.Messages()[1].caption, QStringLiteral("Log Item Setting"));
    for (const auto& m : prompts.Messages()) {
        EXPECT_EQ(m.buttons, PromptButtons::Ok);
    }
    EXPECT_TRUE(prompts.FileDialogs().empty());
}

TEST_F(WindowLogLoad, TheLogStaysWhenTheLoadDoesNotGoAhead) {
    StartDemo2(false);
    AddRecords(4);
    const QStringList before = AllCells();
    const QString good = dir.File(QStringLiteral("good.txt"));
    WriteFile(good, NormalLogFile(3));
    const QString missing = dir.File(QStringLiteral("missing.txt"));

    // The question answered No.
    prompts.QueueAnswer(PromptAnswer::No);
    // No keeps the current log cell for cell.
    Load(good);
    EXPECT_EQ(prompts.MessageTexts(), QStringList{QStringLiteral("Load LogFile.\nClear Current Logdata?")});
    EXPECT_EQ(AllCells(), before);

    // A file that cannot be opened: said with its path and reason, before any question.
    prompts.Clear();
    // An unopenable file is reported with its path and the system reason under an error icon.
    // Being the only message, it comes before the clear question.
    Load(missing);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_TRUE(prompts.Messages()[0].text.contains(missing)) << prompts.Messages()[0].text.toStdString();
    EXPECT_TRUE(prompts.Messages()[0].text.contains(QStringLiteral("No such file")))
        << prompts.Messages()[0].text.toStdString();
    EXPECT_EQ(prompts.Messages()[0].caption, QStringLiteral("Load LogFile"));
    EXPECT_EQ(prompts.Messages()[0].icon, PromptIcon::Error);
    EXPECT_EQ(AllCells(), before);

    // The file dialog cancelled.
    prompts.Clear();
    dlg->MenuAction(IDM_LOADLOG)->trigger();
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(AllCells(), before);
    EXPECT_TRUE(dlg->isEnabled());
}

TEST_F(WindowLogLoad, ProgressShownAboveFiftyThousandBytesAndAbortEndsAfterTheCurrentLine) {
    struct Case {
        int lines;
        bool abort;
    };
    // 300 lines stay under 50000 bytes and 1500 lines exceed it; the assert below ties the abort
    // case to the large file.
    for (const Case c : {Case{300, false}, Case{1500, true}}) {
        CSteppingTick stepping;
        StartDemo2(false, &stepping);
        dlg->show();
        const QString path = dir.File(QStringLiteral("log%1.txt").arg(c.lines));
        const QByteArray file = NormalLogFile(c.lines);
        WriteFile(path, file);
        const bool large = file.size() > 50000;
        ASSERT_EQ(large, c.abort) << file.size();

        ProgressSeen seen;
        size_t recordsAtClick = 0;
        // Runs while the load processes events: it records the progress dialog's state. In the
        // abort case it notes the record count and clicks Abort.
        CWhenEventsRun during([&] {
            seen = SeeProgress(dlg.get());
            if (seen.abort && c.abort) {
                recordsAtClick = dlg->Records().size();
                seen.abort->click();
            }
        });
        Load(path);

        ASSERT_TRUE(seen.found) << c.lines;
        EXPECT_EQ(seen.visible, large);
        EXPECT_FALSE(seen.windowEnabled) << "the window takes no input while loading";
        EXPECT_EQ(seen.abortShown, large);
        EXPECT_EQ(seen.title, QStringLiteral("Load LogFile"));
        EXPECT_EQ(seen.message, path);
        EXPECT_EQ(dlg->findChild<CProgressDlg*>(), nullptr) << "the dialog goes with the load";
        EXPECT_TRUE(dlg->isEnabled());

        // Abort lets the line in progress finish, so one record more than at the click is kept.
        const size_t expected = c.abort ? recordsAtClick + 1 : static_cast<size_t>(c.lines);
        ASSERT_EQ(dlg->Records().size(), expected);
        if (c.abort) {
            EXPECT_GT(recordsAtClick, 0u);
            EXPECT_LT(expected, static_cast<size_t>(c.lines));
        }
        EXPECT_EQ(Rows(), static_cast<int>(expected));
        // Column 4 of the last row is Volt 3000 + (expected − 1), e.g. "3299" after 300 lines.
        EXPECT_EQ(Cell(static_cast<int>(expected) - 1, 4), QString::number(3000 + expected - 1));
        EXPECT_EQ(dlg->GraphView()->Controller().Navigation().m_nCursor, static_cast<int>(expected));
        // The newest row is in view.
        CLogListView* view = dlg->ListView();
        // The list has scrolled so the newest row intersects the viewport.
        const QRect last = view->visualRect(dlg->ListModel()->index(Rows() - 1, 0));
        EXPECT_TRUE(view->viewport()->rect().intersects(last));
        // Each case gets a fresh window.
        TearDown();
    }
}

TEST_F(WindowLogLoad, MessageRowsArrivingDuringALoadFollowTheLoadedRows) {
    CSteppingTick stepping;
    StartDemo2(false, &stepping);
    const QString path = dir.File(QStringLiteral("log.txt"));
    WriteFile(path, NormalLogFile(400));
    // The message row added while the load runs must land after all 400 loaded rows.
    CWhenEventsRun during([&] { dlg->AddLogMessage(QStringLiteral("note")); });
    Load(path);
    ASSERT_TRUE(during.Ran());
    ASSERT_EQ(Rows(), 401);
    EXPECT_EQ(Cell(400, 11), QStringLiteral("note"));
    EXPECT_TRUE(dlg->ListModel()->IsMessageRow(400));
    // Row 399 is the last loaded line, Volt 3000 + 399.
    EXPECT_EQ(Cell(399, 4), QStringLiteral("3399"));
}

TEST_F(WindowLogLoad, StoreFailuresAreToldAndAnOlderFileStaysWhole) {
    struct Case {
        const char* name;
        bool extended;
        QString itemName; // item 1's name; empty: the default
        bool missingFolder;
        const char* reason;
    };
    const Case cases[] = {
        {"missing folder", false, QString(), true, "Cannot create"},
        {"name outside the code page", true, QStringLiteral("温度"), false, "温度"},
    };
    // A folder that does not exist fails with "Cannot create". An item name the file's code page
    // cannot hold fails with that name in the message, and the older file keeps its contents.
    for (const Case& c : cases) {
        StartDemo2(c.extended);
        if (!c.itemName.isEmpty()) {
            // Sets item 1's name straight in the settings, so it goes into the title line of the
            // store.
            dlg->Settings().LogItem[0].ItemName = c.itemName;
        }
        AddRecords(3);
        const QString path = c.missingFolder ? dir.File(QStringLiteral("no/such/folder/log.txt"))
                                             : dir.File(QStringLiteral("older.txt"));
        if (!c.missingFolder) {
            WriteFile(path, "older file\r\n");
        }
        prompts.Clear();
        prompts.QueueFile(path);
        Click(1007);
        ASSERT_EQ(prompts.Messages().size(), 1u) << c.name;
        const QString text = prompts.Messages()[0].text;
        EXPECT_TRUE(text.contains(path)) << c.name << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.reason))) << c.name << ": " << text.toStdString();
        EXPECT_EQ(prompts.Messages()[0].icon, PromptIcon::Error);
        // WaitDepth 0: the wait state begun for the store has ended even though it failed.
        EXPECT_EQ(prompts.WaitDepth(), 0);
        if (!c.missingFolder) {
            EXPECT_EQ(ReadFile(path), QByteArray("older file\r\n")) << c.name;
        }
        TearDown();
    }
}

// ---- Log item setting

TEST_F(WindowLogLoad, LogItemSettingRenamesAndReformatsTheColumns) {
    StartDemo2(true);
    dlg->show();
    AddRecords(3);
    const int item3 = kFirstItemColumn + 3; // LogItem[3]
    // By default item 3 shows in decimal: 0x1A2B is 6699.
    ASSERT_EQ(Cell(0, item3), QString::number(0x1A2B));
    dlg->AddLogMessage(QStringLiteral("a message row"));

    // Drives the log item dialog while it is open. It sets item 3's format to Hex16, clears item
    // 29's name, and clicks 1189 to accept.
    CWhenEventsRun driver([&] {
        auto* d = dlg->findChild<CLogItemDlg*>();
        ASSERT_NE(d, nullptr);
        d->findChild<QComboBox*>(QStringLiteral("1163"))->setCurrentIndex(1); // 1: Hex16
        d->findChild<QLineEdit*>(QStringLiteral("1157"))->clear();            // name of item 29
        d->findChild<QPushButton*>(QStringLiteral("1189"))->click();
    });
    dlg->MenuAction(IDM_LOGITEM)->trigger();
    ASSERT_TRUE(driver.Ran());

    // Hex16 output is lower case with a 0x prefix; row 2 holds 0x1A2B + 2.
    EXPECT_EQ(Cell(0, item3), QStringLiteral("0x1a2b"));
    EXPECT_EQ(Cell(2, item3), QStringLiteral("0x1a2d"));
    EXPECT_EQ(Cell(3, dlg->ListModel()->MessageColumn()), QStringLiteral("a message row"));
    EXPECT_EQ(Cell(3, item3), QString()) << "message rows stay as they are";
    const int item29 = kFirstItemColumn + 28;
    // A cleared name falls back to "Reg29", both in the header and in the settings.
    EXPECT_EQ(dlg->ListModel()->headerData(item29, Qt::Horizontal).toString(), QStringLiteral("Reg29"));
    EXPECT_EQ(dlg->Settings().LogItem[28].ItemName, QStringLiteral("Reg29"));
    EXPECT_EQ(dlg->Settings().LogItem[3].ItemMode, 1);
    // The reformat entered a wait state at least once and left it.
    EXPECT_EQ(prompts.WaitDepth(), 0);
    EXPECT_GT(prompts.WaitCount(), 0);

    // A short name keeps the design width; a longer one is as wide as its header text.
    QHeaderView* header = dlg->ListView()->horizontalHeader();
    // The design width of 60 is scaled by the horizontal DPI factor.
    EXPECT_EQ(header->sectionSize(item29), static_cast<int>(60 * dlg->m_dDpiX));
    const int longName = kFirstItemColumn + 5; // "DynamicCellCurrent"
    EXPECT_EQ(header->sectionSize(longName), header->sectionSizeHint(longName));

    // The next stored file names the column and writes the item by its new mode.
    const QString path = dir.File(QStringLiteral("after.txt"));
    prompts.QueueFile(path);
    Click(1007);
    const QStringList lines = ReadLines(path);
    // 3 header lines and 3 records; the message row is not stored.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(",Ext8,Reg29"))) << lines[2].toStdString();
    // Field 4 + 3 of the first data line is item 3, written in its new hex format.
    EXPECT_EQ(lines[3].split(QLatin1Char(','))[4 + 3], QStringLiteral("0x1a2b"));
}

TEST_F(WindowLogLoad, ItemFormatProgressShownAboveFiveHundredRecordsWithoutAbort) {
    StartDemo2(true);
    dlg->show();
    AddRecords(500);
    // 500 records give a hidden progress dialog and 501 a visible one; neither has Abort.
    for (const size_t records : {size_t{500}, size_t{501}}) {
        if (dlg->Records().size() < records) {
            AddRecords(1);
        }
        ProgressSeen seen;
        CWhenEventsRun during([&] { seen = SeeProgress(dlg.get()); });
        dlg->ApplyLogItemFormat();
        ASSERT_TRUE(during.Ran());
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.visible, records > 500) << records;
        EXPECT_FALSE(seen.abortShown);
        EXPECT_EQ(seen.title, QStringLiteral("<< Log Item Setting >>"));
        EXPECT_EQ(seen.message, QStringLiteral(" Change Log Item Format....."));
        EXPECT_TRUE(dlg->isEnabled());
    }
}

// ---- CSV export

TEST_F(WindowLogLoad, CsvWithTimeAndItemThreeRemembersTheChoiceButNotACancel) {
    StartDemo2(true);
    AddRecords(4);
    dlg->AddLogMessage(QStringLiteral("not exported"));
    const QString path = dir.File(QStringLiteral("out.csv"));

    // Finds a check box of the CSV dialog by its numeric object name.
    auto box = [](QDialog* d, int id) { return d->findChild<QCheckBox*>(QString::number(id)); };
    CWhenEventsRun first([&] {
        auto* d = dlg->findChild<CSaveCsvFileDlg*>();
        ASSERT_NE(d, nullptr);
        // 1235 toggles every box off before Time (1202) and item 3 (1208) are ticked. Item 3 is
        // LogItem[2], so record 0 gives 2900 + 37·2 = 2974.
        box(d, 1235)->click(); // everything off
        box(d, 1202)->click(); // Time
        box(d, 1208)->click(); // item 3
        prompts.QueueFile(path);
        // The file is queued inside the dialog, just before 1197 asks for it.
        d->findChild<QPushButton*>(QStringLiteral("1197"))->click();
    });
    dlg->MenuAction(IDM_SAVECSV)->trigger();
    ASSERT_TRUE(first.Ran());
    const QStringList lines = ReadLines(path);
    // Header plus 4 records; the message row is left out.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("Time,") + dlg->Settings().LogItem[2].ItemName);
    EXPECT_EQ(lines[1], QStringLiteral("07:00:00,") + QString::number(2900 + 37 * 2));
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text, QStringLiteral("Save ") + path);
    EXPECT_EQ(prompts.Messages()[0].caption, QStringLiteral("Voltaris"));
    EXPECT_EQ(prompts.WaitDepth(), 0);

    // Unticking Time and cancelling is forgotten; the next opening shows Time and item 3 again.
    CWhenEventsRun second([&] {
        auto* d = dlg->findChild<CSaveCsvFileDlg*>();
        ASSERT_NE(d, nullptr);
        box(d, 1202)->click();
        // Button 2 cancels the dialog after Time was unticked.
        d->findChild<QPushButton*>(QStringLiteral("2"))->click();
    });
    dlg->MenuAction(IDM_SAVECSV)->trigger();
    ASSERT_TRUE(second.Ran());
    std::vector<int> ticked;
    CWhenEventsRun third([&] {
        auto* d = dlg->findChild<CSaveCsvFileDlg*>();
        ASSERT_NE(d, nullptr);
        // Collects every ticked box; only the choice of the last successful export, Time and item
        // 3, should remain.
        for (int id = 1201; id <= 1235; ++id) {
            if (box(d, id)->isChecked()) {
                ticked.push_back(id);
            }
        }
        d->reject();
    });
    dlg->MenuAction(IDM_SAVECSV)->trigger();
    ASSERT_TRUE(third.Ran());
    EXPECT_EQ(ticked, (std::vector<int>{1202, 1208}));
    EXPECT_EQ(prompts.Messages().size(), 1u) << "Cancel writes and says nothing";
}

// The CSV goes to a folder that does not exist. The one message is an error with the path instead
// of "Save <path>", and no file is created.
TEST_F(WindowLogLoad, CsvFailureIsToldInsteadOfSave) {
    StartDemo2(true);
    AddRecords(2);
    const QString path = dir.File(QStringLiteral("no/such/folder/out.csv"));
    CWhenEventsRun driver([&] {
        auto* d = dlg->findChild<CSaveCsvFileDlg*>();
        ASSERT_NE(d, nullptr);
        prompts.QueueFile(path);
        d->findChild<QPushButton*>(QStringLiteral("1197"))->click();
    });
    dlg->MenuAction(IDM_SAVECSV)->trigger();
    ASSERT_TRUE(driver.Ran());
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_FALSE(prompts.Messages()[0].text.startsWith(QStringLiteral("Save ")));
    EXPECT_TRUE(prompts.Messages()[0].text.contains(path)) << prompts.Messages()[0].text.toStdString();
    EXPECT_EQ(prompts.Messages()[0].icon, PromptIcon::Error);
    EXPECT_FALSE(QFile::exists(path));
}

// Normal mode has neither menu action. Calling the handlers directly opens neither dialog, which
// the guard would otherwise catch and reject.
TEST_F(WindowLogLoad, NormalModeHasNoItemSettingOrCsv) {
    StartDemo2(false);
    EXPECT_EQ(dlg->MenuAction(IDM_LOGITEM), nullptr);
    EXPECT_EQ(dlg->MenuAction(IDM_SAVECSV), nullptr);
    bool opened = false;
    CWhenEventsRun guard([&] {
        for (QDialog* d : dlg->findChildren<QDialog*>()) {
            if (qobject_cast<CLogItemDlg*>(d) || qobject_cast<CSaveCsvFileDlg*>(d)) {
                opened = true;
                d->reject();
            }
        }
    });
    dlg->OnLogItemSetting();
    dlg->OnSaveCsvFile();
    EXPECT_FALSE(opened);
}

} // namespace
