// The main window as its user meets it: start-up against the simulated sub board, measurement,
// report processing, the log list, layout and shutdown.

#include "tests/app/WindowFixture.h"

#include "app/AboutDlg.h"
#include "app/OperatingMode.h"
#include "app/ResizeHelper.h"
#include "app/WindowMessages.h"
#include "device/FlashFile.h"
#include "measure/IcModel.h"

#include <QMenu>
#include <QTest>
#include <QScrollBar>

namespace {

using Window = WindowFixture;

// Runs one full start-up for each simulated model. TearDown at the end of each pass lets the next
// Start begin from nothing. The last case feeds a model number that the expectations treat as
// unrecognised.
TEST_F(Window, StartUpConnectsDetectsAndShowsTheSettings) {
    const struct {
        uint16_t model;
        const char* pane4;
        bool initialMenu;
    } cases[] = {
        {kSimModelQX81A, "Detect : QX81A", false},
        {kSimModelQX81B, "Detect : QX81B", false},
        {kSimModelQX81C, "Detect : QX81C", true},
        {0x0100, " Unknown IC", false},
    };
    for (const auto& c : cases) {
        StartOptions o;
        o.sim.Model = c.model;
        Start(o);
        // Pane indexes count from 0. Pane 3 holds the connection state, pane 2 the communication
        // settings and pane 1 the mode text, which stays empty in the normal mode.
        EXPECT_EQ(dlg->StatusText(3), QStringLiteral("USB Connected"));
        EXPECT_EQ(dlg->StatusText(2), QStringLiteral("Interval : 2 sec / I2C : 100 kHz"));
        EXPECT_EQ(dlg->StatusText(1), QString());
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Voltaris For QX81x "));

        // Every command is written three identical times, so three equal set-communication reports
        // are expected. They match the 2 s interval and 100 kHz clock shown in pane 2.
        const auto setComm = WrittenWithCode(CMD_SET_COMM);
        ASSERT_EQ(setComm.size(), 3u);
        EXPECT_EQ(setComm[0], setComm[1]);
        EXPECT_EQ(setComm[1], setComm[2]);
        EXPECT_EQ(setComm[0], MakeSetCommCommand(2, 100, 0, false));

        // Detection finishes asynchronously, so pane 4 and the Initial Data menu are checked only
        // after the wait. Of the four cases, only the QX81C enables that menu.
        ASSERT_TRUE(WaitForDetection()) << c.pane4;
        EXPECT_EQ(dlg->StatusText(4), QString::fromLatin1(c.pane4));
        EXPECT_EQ(dlg->MenuAction(IDM_INITIAL)->isEnabled(), c.initialMenu) << c.pane4;
        EXPECT_EQ(WrittenWithCode(CMD_READ_WORD).size(), 3u) << "one detection read, written three times";

        // The communication settings are noted in the log as a blue message row.
        ASSERT_EQ(Rows(), 1);
        // Column 11 of row 0 carries the message text. This row is not a record, so Records()
        // stays empty while the list already has one row.
        EXPECT_EQ(Cell(0, 11), QStringLiteral("<Communicate> Period of measure:2s Communication type:I2C I2C clock frequency:100kHz"));
        EXPECT_EQ(Color(0, 11, Qt::ForegroundRole), QColor(0, 0, 200));
        EXPECT_TRUE(dlg->Records().empty());
        // TearDown runs inside the loop so each model gets its own window and simulated board.
        TearDown();
    }
}

// With the board unplugged, start-up writes no report and pane 3 stays empty. Pressing Start
// measure only shows a warning and leaves that button enabled.
TEST_F(Window, WithoutSubBoardStartMeasureSaysSo) {
    StartOptions o;
    o.sim.PluggedIn = false;
    Start(o);
    EXPECT_EQ(dlg->StatusText(3), QString());
    EXPECT_EQ(dlg->StatusText(2), QStringLiteral("Interval : 2 sec / I2C : 100 kHz"));
    EXPECT_TRUE(sim->WrittenReports().empty());
    Click(1000);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text, QStringLiteral("Sub board was not found"));
    EXPECT_EQ(prompts.Messages()[0].caption, QStringLiteral("error"));
    EXPECT_EQ(prompts.Messages()[0].icon, PromptIcon::Warning);
    EXPECT_TRUE(Enabled(1000));
    EXPECT_FALSE(dlg->IsMeasuring());
}

// manualTick hands the measurement clock to the test. Records past the first are taken only when
// tick.Advance moves the clock past the 1 s ReceiveInterval set here.
TEST_F(Window, MeasurementRecordsOneBlockPerPeriod) {
    StartOptions o;
    o.manualTick = true;
    o.settings = "[Comm]\r\nReceiveInterval=1\r\n";
    Start(o);
    ASSERT_TRUE(WaitForDetection());
    // Clearing the record leaves only the reports written after this point, so the start command
    // is counted alone.
    sim->ClearRecord();

    Click(1000);
    const auto start = WrittenWithCode(CMD_START);
    ASSERT_EQ(start.size(), 3u);
    EXPECT_EQ(start[0], start[2]);
    EXPECT_EQ(start[0], MakeStartCommand());
    // While measuring, Start, Communicate and controls 1040 and 1041 are disabled and Stop is
    // enabled. Loading a log and the user ID menu are blocked too.
    for (int id : {1000, 1009, 1040, 1041}) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
    EXPECT_TRUE(Enabled(1001));
    EXPECT_FALSE(dlg->MenuAction(IDM_LOADLOG)->isEnabled());
    EXPECT_FALSE(dlg->MenuAction(IDM_USERID)->isEnabled());

    // The first block after the start is taken at once; then the tick decides.
    ASSERT_TRUE(WaitFor([&] { return dlg->Records().size() == 1; }));
    // Settle runs the event loop for the given milliseconds. The tick has not moved, so the
    // board's further blocks are dropped rather than recorded.
    Settle(900); // three more blocks come from the board, none is due yet
    EXPECT_EQ(dlg->Records().size(), 1u);
    // Advancing 1000 ms reaches the 1 s period, so the next block to arrive becomes the second
    // record.
    tick.Advance(1000);
    ASSERT_TRUE(WaitFor([&] { return dlg->Records().size() == 2; }));
    Settle(700);
    EXPECT_EQ(dlg->Records().size(), 2u);

    // Row 0 is the communication message, so record 1 sits at row 1 and record 2 at row 2. ListRow
    // stores the list row, not the record index.
    const LOGDATA& last = dlg->Records()[1];
    EXPECT_EQ(last.ListRow, 2); // the message row counts
    EXPECT_EQ(Cell(2, 2), QString::number(last.Rsoc));
    EXPECT_EQ(dlg->Edit(1004)->text(), QString::number(last.Rsoc));
    EXPECT_EQ(dlg->Edit(1005)->text(), QString::asprintf("%.1f", last.Temp));
    EXPECT_EQ(dlg->BatteryBitmapId(), BatteryBitmapFor(static_cast<uint8_t>(last.Rsoc)));
    // The row just added is highlighted, while row 1, an odd row, keeps the grey stripe.
    EXPECT_EQ(Color(2, 0, Qt::BackgroundRole), QColor(164, 255, 255)) << "the newest row is light cyan";
    EXPECT_EQ(Color(1, 0, Qt::BackgroundRole), QColor(240, 240, 240)) << "odd rows are grey";
    EXPECT_EQ(Color(2, 0, Qt::ForegroundRole), QColor(0, 0, 0));

    Click(1001);
    const auto stop = WrittenWithCode(CMD_STOP);
    ASSERT_EQ(stop.size(), 3u);
    EXPECT_EQ(stop[0], MakeStopCommand());
    for (int id : {1000, 1009, 1040}) {
        EXPECT_TRUE(Enabled(id)) << id;
    }
    EXPECT_FALSE(Enabled(1001));
    EXPECT_TRUE(dlg->MenuAction(IDM_LOADLOG)->isEnabled());

    // A block queued before the stop but processed after it is ignored.
    ReportPayload late{};
    late[0] = ANS_MEASURE;
    dlg->Receiver().QueueForTest(late);
    tick.Advance(5000);
    Settle(400);
    EXPECT_EQ(dlg->Records().size(), 2u);
}

TEST_F(Window, MeasurementBlockFillsRecordPanelAndPicture) {
    Start();
    ASSERT_TRUE(WaitForDetection());
    // Setting the measuring flag directly lets a hand-made block be processed without pressing
    // Start.
    dlg->LinkState().m_bMeasuring.store(1);
    ReportPayload block{};
    block[0] = ANS_MEASURE;
    block[1] = 80;
    // Temperatures arrive as raw words. 2982 gives 25.0 and 2832 gives 10.0: 150 raw steps for 15
    // degrees, so each step is a tenth of a degree.
    PutWord(&block[2], 2982);  // 25.0 degrees
    PutWord(&block[4], 3800);
    PutWord(&block[14], 2832); // 10.0 degrees
    // The same raw word 0xFFFE is expected to read as signed in one item (-2) and as unsigned in
    // another (65534).
    PutWord(&block[16], 0xFFFE);
    PutWord(&block[8], 0xFFFE);
    dlg->Receiver().QueueForTest(block);
    ASSERT_TRUE(WaitFor([&] { return dlg->Records().size() == 1; }));
    const LOGDATA& r = dlg->Records()[0];
    EXPECT_EQ(r.Rsoc, 80u);
    EXPECT_EQ(r.Temp, 25.0);
    EXPECT_EQ(r.Temp2, 10.0);
    EXPECT_EQ(r.Volt, 3800);
    EXPECT_EQ(static_cast<int32_t>(r.Item[5]), -2);
    EXPECT_EQ(r.Item[1], 65534u);
    EXPECT_EQ(dlg->Edit(1004)->text(), QStringLiteral("80"));
    EXPECT_EQ(dlg->Edit(1005)->text(), QStringLiteral("25.0"));
    EXPECT_EQ(dlg->Edit(1010)->text(), QStringLiteral("10.0"));
    EXPECT_EQ(dlg->BatteryBitmapId(), 133);
    EXPECT_EQ(Cell(1, 6), QStringLiteral("10.0"));
    // Only the lengths of the first two columns are checked; their contents are not fixed by the
    // test.
    EXPECT_EQ(Cell(1, 0).size(), 10);
    EXPECT_EQ(Cell(1, 1).size(), 8);
}

// For the QX81C, the second temperature is hidden behind dashes in both the edit field and the
// list cell. The stored record still keeps the decoded 10.0.
TEST_F(Window, QX81CShowsDashesForTheAmbientTemperature) {
    StartOptions o;
    o.sim.Model = kSimModelQX81C;
    Start(o);
    ASSERT_TRUE(WaitForDetection());
    dlg->LinkState().m_bMeasuring.store(1);
    ReportPayload block{};
    block[0] = ANS_MEASURE;
    block[1] = 50;
    PutWord(&block[14], 2832);
    dlg->Receiver().QueueForTest(block);
    ASSERT_TRUE(WaitFor([&] { return dlg->Records().size() == 1; }));
    EXPECT_EQ(dlg->Edit(1010)->text(), QStringLiteral("-----"));
    EXPECT_EQ(Cell(1, 6), QStringLiteral("-----"));
    EXPECT_EQ(dlg->Records()[0].Temp2, 10.0) << "the record keeps the value";
}

// The board produces a block every 30 ms, so the 33 injected errors arrive quickly; 30 s is only
// an upper bound on the wait. One message is expected for all 33 errors, and a stop command must
// be sent.
TEST_F(Window, ThirtyThreeCommunicationErrorsEndTheMeasurement) {
    StartOptions o;
    o.sim.MeasureIntervalMs = 30;
    o.settings = "[Comm]\r\nReceiveInterval=1\r\n";
    Start(o);
    ASSERT_TRUE(WaitForDetection());
    Click(1000);
    ASSERT_TRUE(WaitFor([&] { return !dlg->Records().empty(); }));
    sim->InjectCommErrors(33);
    ASSERT_TRUE(WaitFor([&] { return !dlg->IsMeasuring(); }, 30000));
    ASSERT_EQ(prompts.MessageTexts(), QStringList{QStringLiteral("Communication error")});
    EXPECT_EQ(prompts.Messages()[0].caption, QStringLiteral("error"));
    EXPECT_TRUE(Enabled(1000));
    EXPECT_FALSE(Enabled(1001));
    EXPECT_FALSE(WrittenWithCode(CMD_STOP).empty());
}

// Reproduces a nested drain. The message box shown while the queue is processed runs the event
// loop, which delivers another data notification that drains the same queue again.
TEST_F(Window, ADrainReenteredFromAMessageBoxDoesNotTouchAnEmptyQueue) {
    Start();
    ASSERT_TRUE(WaitForDetection());
    dlg->LinkState().m_bMeasuring.store(1);
    ReportPayload error{};
    error[0] = ANS_COMM_ERROR;
    ReportPayload block{};
    block[0] = ANS_MEASURE;
    block[1] = 42;
    // The message box of the error lets the window handle its next notification meanwhile.
    int inner = 0;
    // The callback runs while the error's message box is open and calls the data handler exactly
    // once from inside it.
    prompts.QueueWhileShown([&] {
        ++inner;
        dlg->OnSubBoardData();
    });
    {
        // The queue's recursive mutex is held while queueing, so the three entries go in as one
        // batch in the order error, block, block.
        std::lock_guard<std::recursive_mutex> lock(dlg->Receiver().m_csQueue);
        dlg->Receiver().QueueForTest(error);
        dlg->Receiver().QueueForTest(block);
        dlg->Receiver().QueueForTest(block);
    }
    // The error stops the measurement, so the inner drain drops both blocks. The outer drain must
    // then find the queue empty rather than pop again.
    Settle(300);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(prompts.MessageTexts(), QStringList{QStringLiteral("Communication error")});
    // The error stopped the measurement, so the inner drain ignored both blocks; none is processed
    // twice and the queue is empty.
    EXPECT_TRUE(dlg->Records().empty());
    // QueuedCount is read under the same mutex that guards the queue.
    std::lock_guard<std::recursive_mutex> lock(dlg->Receiver().m_csQueue);
    EXPECT_EQ(dlg->Receiver().QueuedCount(), 0u);
}

// Each model-register answer replaces the shown model, and Initial Data follows it: enabled for
// QX81C, then disabled again for QX81A.
TEST_F(Window, DetectionFollowsTheLatestAnswerAndPendingState) {
    Start();
    ASSERT_TRUE(WaitForDetection());
    auto word = [](uint16_t value) {
        ReportPayload p{};
        p[0] = ANS_WORD;
        p[1] = kRegisterModel;
        PutWord(&p[2], value);
        return p;
    };
    dlg->Receiver().QueueForTest(word(0x0178));
    ASSERT_TRUE(WaitFor([&] { return dlg->StatusText(4) == QStringLiteral("Detect : QX81C"); }));
    EXPECT_TRUE(dlg->MenuAction(IDM_INITIAL)->isEnabled());
    dlg->Receiver().QueueForTest(word(0x0151));
    ASSERT_TRUE(WaitFor([&] { return dlg->StatusText(4) == QStringLiteral("Detect : QX81A"); }));
    EXPECT_FALSE(dlg->MenuAction(IDM_INITIAL)->isEnabled());

    // An acknowledgement without a pending detection sends nothing.
    sim->ClearRecord();
    ReportPayload ack{};
    ack[0] = ANS_COMM_ACK;
    dlg->Receiver().QueueForTest(ack);
    Settle(300);
    EXPECT_TRUE(WrittenWithCode(CMD_READ_WORD).empty());
}

TEST_F(Window, ClearLogAsksFirst) {
    Start();
    ASSERT_TRUE(WaitForDetection());
    ASSERT_EQ(Rows(), 1);
    // The queued Cancel answers only the first prompt, so the log keeps its row. No answer is
    // queued for the second click, and that click clears the row.
    prompts.QueueAnswer(PromptAnswer::Cancel);
    Click(1006);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text, QStringLiteral("Clear the log?"));
    EXPECT_EQ(prompts.Messages()[0].caption, QStringLiteral("Clear Log"));
    EXPECT_EQ(prompts.Messages()[0].buttons, PromptButtons::OkCancel);
    EXPECT_EQ(Rows(), 1);
    Click(1006);
    EXPECT_EQ(Rows(), 0);
}

// Sixty message rows overflow the list, so the view must scroll to keep the newest row visible
// near its bottom edge.
TEST_F(Window, NewRowsFollowTheBottomOnlyWhenTheViewIsThere) {
    Start();
    ASSERT_TRUE(WaitForDetection());
    dlg->show();
    CLogListView* view = dlg->ListView();
    for (int i = 0; i < 60; ++i) {
        dlg->AddLogMessage(QStringLiteral("row %1").arg(i));
    }
    QCoreApplication::processEvents();
    // rowAt two pixels above the viewport's bottom edge gives the last visible row. It must be one
    // of the last two rows.
    EXPECT_GE(view->rowAt(view->viewport()->height() - 2), Rows() - 2) << "the view follows the newest row";

    view->scrollToTop();
    QCoreApplication::processEvents();
    dlg->AddLogMessage(QStringLiteral("after scrolling up"));
    QCoreApplication::processEvents();
    // After the user scrolls to the top, a new row must not pull the view down, so row 0 stays at
    // the top.
    EXPECT_EQ(view->rowAt(0), 0) << "a user who scrolled up keeps the view";
}

// The IC snapshot items, after the device items and before the mode's own.
#define SNAPSHOT_ITEMS "IC snapshot...", "Compare snapshots...", "Flash write history...", "Restore from snapshot..."

// Separators are recorded as empty strings, so the expected lists show where the menu is divided.
// Only the extended mode adds the CSV and log item entries.
TEST_F(Window, SystemMenuOfEachMode) {
    const struct {
        const char* tail;
        std::vector<std::string> items;
        const char* pane1;
    } cases[] = {
        {"",
         {"Load LogFile(&L)...", "", "User ID(&U)...", "", "Initial Data(&D)...", "", SNAPSHOT_ITEMS, "", "Accuracy &report...", "",
          "About Voltaris(&A)...", "", "Close"},
         ""},
        {"-EXTENDED",
         {"Load LogFile(&L)...", "", "User ID(&U)...", "", "Initial Data(&D)...", "", SNAPSHOT_ITEMS, "", "Save CSV File(&S)...",
          "Log Item Setting(&I)...", "", "Accuracy &report...", "", "About Voltaris(&A)...", "", "Close"},
         " [Extended Mode]"},
        {"-demo2",
         {"Load LogFile(&L)...", "", "User ID(&U)...", "", "Initial Data(&D)...", "", SNAPSHOT_ITEMS, "", "Accuracy &report...", "",
          "About Voltaris(&A)...", "", "Close"},
         " [Demo Mode2]"},
    };
    for (const auto& c : cases) {
        StartOptions o;
        o.tail = QString::fromLatin1(c.tail);
        Start(o);
        std::vector<std::string> items;
        for (QAction* a : dlg->SystemMenu()->actions()) {
            items.push_back(a->isSeparator() ? std::string() : a->text().toStdString());
        }
        EXPECT_EQ(items, c.items) << c.tail;
        EXPECT_FALSE(dlg->MenuAction(IDM_INITIAL)->isEnabled());
        // In every mode, each listed command must have an action whose data() holds that same
        // command id.
        for (const int command : {IDM_LOADLOG, IDM_USERID, IDM_INITIAL, IDM_ABOUTBOX, IDM_SNAPSHOT,
                                  IDM_COMPARESNAPSHOTS, IDM_FLASHHISTORY, IDM_RESTORESNAPSHOT}) {
            ASSERT_NE(dlg->MenuAction(command), nullptr) << command;
            EXPECT_EQ(dlg->MenuAction(command)->data().toInt(), command);
        }
        // Pane 1 shows the mode in brackets after a leading space. The normal mode leaves it
        // empty.
        EXPECT_EQ(dlg->StatusText(1), QString::fromLatin1(c.pane1));
        TearDown();
    }
}
#undef SNAPSHOT_ITEMS

// A demo mode still shows USB Connected but writes no report to the board. The 300 s interval
// shows that the first demo record comes at Start, not after a period.
TEST_F(Window, DemoModeWritesNothingToTheSubBoard) {
    StartOptions o;
    o.tail = QStringLiteral("-demo1");
    o.settings = "[Comm]\r\nReceiveInterval=300\r\n";
    Start(o);
    EXPECT_EQ(dlg->StatusText(3), QStringLiteral("USB Connected"));
    EXPECT_EQ(dlg->StatusText(1), QStringLiteral(" [Demo Mode1]"));
    Click(1000);
    EXPECT_TRUE(dlg->IsMeasuring());
    EXPECT_EQ(dlg->Records().size(), 1u) << "the first demo record comes at once";
    Click(1001);
    EXPECT_FALSE(dlg->IsMeasuring());
    // Closing the window brings shutdown writes into the check as well; even then, nothing reaches
    // the board.
    dlg->close();
    EXPECT_TRUE(sim->WrittenReports().empty());
}

// Every pane shows its whole text: the pane is at least as wide as the text in the font the window
// uses, and it lies inside the status bar, which lies inside the window.
void ExpectWholeStatusTexts(const CVoltarisDlg& dlg, const QString& context) {
    QCoreApplication::processEvents(); // the layout follows a new text on its next pass
    // Pane 0's parent widget is taken as the status bar. The bar must fit in the window, and each
    // of the five panes must fit in the bar.
    const QWidget* bar = dlg.StatusPane(0)->parentWidget();
    ASSERT_LE(bar->width(), dlg.width());
    for (int pane = 0; pane < 5; ++pane) {
        const QLabel* label = dlg.StatusPane(pane);
        // horizontalAdvance gives the pixel width of the text in the label's own font. The
        // contents rect excludes the label's margins and frame.
        const int advance = label->fontMetrics().horizontalAdvance(label->text());
        const std::string where = "pane " + std::to_string(pane) + " (" + context.toStdString() + ")";
        EXPECT_GE(label->contentsRect().width(), advance) << where << " cuts " << label->text().toStdString();
        EXPECT_LE(label->geometry().right(), bar->width()) << where;
    }
}

// Tries every interval from 1 to 300 s with both communication types and both clocks, 1200 texts
// in all. Pane 1 holds the longest mode text meanwhile, so the panes compete for width.
TEST_F(Window, StatusPanesNeverCutTheirTexts) {
    Start();
    ASSERT_TRUE(WaitForDetection());
    dlg->show();
    const QSize start = dlg->minimumSize();
    dlg->StatusPane(1)->setText(ModeStatusText(OperatingMode{0, true})); // the longest mode text
    for (unsigned type : {0u, 1u}) {
        for (unsigned clock : {100u, 400u}) {
            for (unsigned period = 1; period <= 300; ++period) {
                dlg->ShowIntervalStatus(period, type, clock);
                ExpectWholeStatusTexts(*dlg, dlg->StatusText(2));
                // Stops at the first failing combination, so one layout fault is not reported
                // hundreds of times.
                if (HasFailure()) {
                    return;
                }
            }
        }
    }
    // Each of five model texts in pane 4 is paired with each of three profile ids in pane 0: the
    // extremes 0 and 65535, and one value between.
    for (IcModel model : {IC_NONE, IC_QX81A, IC_QX81B, IC_QX81C, IC_UNKNOWN}) {
        dlg->StatusPane(4)->setText(DetectedModelPaneText(model));
        for (uint16_t profileId : {uint16_t{0}, uint16_t{337}, uint16_t{65535}}) {
            dlg->StatusPane(0)->setText(CheckProfileAgainstModel(profileId, model).paneText);
            ExpectWholeStatusTexts(*dlg, dlg->StatusText(0));
        }
    }
    // Short texts again: the window may be made as small as at the start.
    dlg->StatusPane(0)->clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg->minimumSize(), start);
}

TEST_F(Window, EnterPressesTheFocusedButtonAndNothingElse) {
    Start();
    ASSERT_TRUE(WaitForDetection());
    dlg->show();
    // The key goes where the user's keyboard focus is.
    auto press = [this](QWidget* focus, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        focus->setFocus();
        ASSERT_EQ(dlg->focusWidget(), focus);
        QTest::keyClick(dlg->focusWidget(), key, modifiers);
        QCoreApplication::processEvents();
    };

    // Return in an edit field must neither close the window nor press any button.
    press(dlg->Edit(1036), Qt::Key_Return); // a field: nothing
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(prompts.Messages().empty());

    // Cancel is queued so the Clear log prompt is answered without clearing. The prompt text
    // proves the button was pressed.
    prompts.QueueAnswer(PromptAnswer::Cancel);
    press(dlg->Button(1006), Qt::Key_Return); // "Clear log"
    EXPECT_EQ(prompts.MessageTexts(), QStringList{QStringLiteral("Clear the log?")});

    // Keypad Enter acts like Return on a focused button.
    press(dlg->Button(1000), Qt::Key_Enter, Qt::KeypadModifier); // "Start measure"
    EXPECT_TRUE(dlg->IsMeasuring());
    press(dlg->Button(1001), Qt::Key_Return); // "Stop measure"
    EXPECT_FALSE(dlg->IsMeasuring());
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(Window, EscapeAndEnterKeepTheWindowOpenAndCloseShutsDown) {
    Start();
    ASSERT_TRUE(WaitForDetection());
    dlg->show();
    // Escape and Return sent to the window itself must leave it open.
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    QTest::keyClick(dlg.get(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg->isVisible());

    sim->ClearRecord();
    // Closing must write the stop command three times, close the board, stop the receiver and
    // leave the settings file on disk.
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(WrittenWithCode(CMD_STOP).size(), 3u);
    EXPECT_FALSE(sim->IsOpen());
    EXPECT_FALSE(dlg->Receiver().IsRunning());
    EXPECT_TRUE(QFile::exists(settingsPath));
}

TEST_F(Window, ResizingMovesAndStretchesTheRightControls) {
    Start();
    dlg->show();
    QCoreApplication::processEvents();
    const QSize start = dlg->size();
    EXPECT_EQ(dlg->minimumSize(), start);
    const QRect graph = dlg->Control(1054)->geometry();
    const QRect list = dlg->Control(1008)->geometry();
    const QRect startButton = dlg->Control(1000)->geometry();
    const QRect store = dlg->Control(1007)->geometry();
    const QRect communicate = dlg->Control(1009)->geometry();
    const int col0 = dlg->ListView()->columnWidth(0);

    // After growing by 200 by 100: the graph stretches only in width and the list in both
    // directions. Start moves down, 1007 moves down and right, 1009 stays put, and the list's
    // first column keeps its width.
    dlg->resize(start + QSize(200, 100));
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg->Control(1054)->geometry(), graph.adjusted(0, 0, 200, 0));
    EXPECT_EQ(dlg->Control(1008)->geometry(), list.adjusted(0, 0, 200, 100));
    EXPECT_EQ(dlg->Control(1000)->geometry(), startButton.translated(0, 100));
    EXPECT_EQ(dlg->Control(1007)->geometry(), store.translated(200, 100));
    EXPECT_EQ(dlg->Control(1009)->geometry(), communicate);
    EXPECT_EQ(dlg->ListView()->columnWidth(0), col0);

    // Shrinking below the start size is refused, and the window stays at its minimum.
    dlg->resize(start - QSize(100, 100));
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg->size(), start) << "the start size is the minimum";
}

TEST_F(Window, EveryControlHasANameForAssistiveTechnology) {
    Start();
    // Controls carry their numeric id as object name; other widgets and hidden ones are skipped.
    // Labels and push buttons show their own text, and every other control needs an accessible
    // name.
    for (QWidget* w : dlg->findChildren<QWidget*>()) {
        bool ok = false;
        const int id = w->objectName().toInt(&ok);
        if (!ok || id <= 0 || !w->isVisibleTo(dlg.get())) {
            continue;
        }
        const bool hasText = qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w);
        if (!hasText) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << id;
        }
    }
    EXPECT_EQ(dlg->Button(1000)->text(), QStringLiteral("Start measure"));
    EXPECT_EQ(dlg->Edit(1004)->accessibleName(), QStringLiteral("RSOC"));
    EXPECT_EQ(dlg->Edit(1042)->accessibleName(), QStringLiteral("Process result"));
}

} // namespace

namespace {

TEST_F(WindowFixture, AboutBoxAndCaptionFollowTheVersionInformation) {
    Start();
    // Builds one about box from the program's version information and another from an empty one.
    CAboutDlg about(BuildVersionInfo());
    const QString name = about.findChild<QLabel*>(QStringLiteral("1057"))->text();
    EXPECT_TRUE(name.startsWith(QStringLiteral("Voltaris For QX81x  Version "))) << name.toStdString();
    EXPECT_FALSE(about.findChild<QLabel*>(QStringLiteral("1056"))->text().isEmpty());
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Voltaris"));

    // A program without version information: empty caption, " " and nothing in the about box.
    CAboutDlg bare{VersionInfo{}};
    // With empty version information, the name label holds a single space and the other label is
    // empty.
    EXPECT_EQ(bare.findChild<QLabel*>(QStringLiteral("1057"))->text(), QStringLiteral(" "));
    EXPECT_TRUE(bare.findChild<QLabel*>(QStringLiteral("1056"))->text().isEmpty());
    TearDown();

    // After TearDown, the window is rebuilt by hand with an empty VersionInfo, so its caption must
    // come out empty.
    sim = std::make_unique<CSimSubBoard>();
    VoltarisDlgOptions options;
    options.transport = sim.get();
    options.prompts = &prompts;
    options.settingsPath = dir.File(QStringLiteral("Voltaris.ini"));
    options.version = VersionInfo{};
    dlg = std::make_unique<CVoltarisDlg>(options);
    EXPECT_TRUE(dlg->windowTitle().isEmpty());
}

} // namespace
