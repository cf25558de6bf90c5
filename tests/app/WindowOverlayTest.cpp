// Stored logs laid over the graph in the main window: adding and removing them leaves the log, its
// list and its stored file as they were; the commands sit in the "&Graph" menu and the graph's
// context menu; the alignment, the comparison table and the readout of every run work on the
// window's runs; files that cannot be laid over are refused with a message.

#include "graph/ui/GraphView.h"
#include "log/LogFileWriter.h"
#include "overlay/ui/OverlayActions.h"
#include "overlay/ui/RunComparisonDlg.h"
#include "overlay/ui/RunReadoutDlg.h"
#include "log/ui/ProgressDlg.h"
#include "tests/app/LoadSlices.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/SimulatedLog.h"

#include <QFile>
#include <QMenu>
#include <QTableWidget>

#include <memory>

namespace {

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class WindowOverlay : public WindowFixture {
protected:
    void StartDemo2(ITickSource* tickOfTest = nullptr) {
        StartOptions o;
        o.sim.PluggedIn = false;
        o.tail = QStringLiteral("-demo2");
        o.tickSource = tickOfTest;
        Start(o);
    }
    // A log file of one simulated bench cycle.
    QString WriteRun(const QString& name, uint32_t periodS, double dischargeMa) {
        SimRunOptions o;
        o.periodS = periodS;
        o.dischargeMa = dischargeMa;
        const QString path = dir.File(name);
        CIniSetting settings;
        EXPECT_TRUE(WriteLogFile(path, SimulatedLog(o),
                                 MakeLogFileHeader(settings, false, QStringLiteral("QX81B"), QStringLiteral("Version 1")))
                        .ok);
        return path;
    }
    void Load(const QString& path) {
        prompts.QueueFile(path);
        dlg->MenuAction(IDM_LOADLOG)->trigger();
    }
    QString Store(const QString& name) {
        const QString path = dir.File(name);
        prompts.QueueFile(path);
        Click(1007);
        return path;
    }
    COverlayActions& Overlays() { return *dlg->Overlays(); }
    // A command of the graph's context menu, as the user finds it there.
    QAction* ContextAction(const QString& name) {
        m_menu.reset(dlg->GraphView()->BuildContextMenu(QPoint(100, 100), false));
        return m_menu->findChild<QAction*>(name);
    }
    QAction* GraphMenuAction(const QString& name) {
        emit dlg->GraphMenu()->aboutToShow();
        return dlg->GraphMenu()->findChild<QAction*>(name);
    }

    void TearDown() override {
        m_menu.reset(); // a child of the graph view until then
        WindowFixture::TearDown();
    }

    std::unique_ptr<QMenu> m_menu;
};

TEST_F(WindowOverlay, AddingAndRemovingOverlaysLeavesTheLogAsItWas) {
    StartDemo2();
    dlg->show();
    const QString logPath = WriteRun(QStringLiteral("run.txt"), 10, 2000);
    Load(logPath);
    ASSERT_GT(dlg->Records().size(), 1000u);
    const QByteArray logFile = FileBytes(logPath);
    const QByteArray before = FileBytes(Store(QStringLiteral("before.txt")));
    const int rows = dlg->ListModel()->RowCount();
    const QString lastRow = dlg->ListModel()->data(dlg->ListModel()->index(rows - 1, 0)).toString();

    const QString cold = WriteRun(QStringLiteral("cold.txt"), 20, 1500);
    const QString aged = WriteRun(QStringLiteral("aged.txt"), 5, 2500);
    const QByteArray coldFile = FileBytes(cold);
    ASSERT_TRUE(GraphMenuAction(QStringLiteral("addOverlay"))->isEnabled());
    EXPECT_FALSE(GraphMenuAction(QStringLiteral("removeOverlays"))->isEnabled());
    prompts.QueueFiles({cold, aged});
    ContextAction(QStringLiteral("addOverlay"))->trigger();
    ASSERT_EQ(Overlays().Layer().OverlayCount(), 2u) << prompts.MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(prompts.FileDialogs().back().request.title, QStringLiteral("Add overlay"));
    EXPECT_EQ(dlg->GraphView()->Controller().Layer(), &Overlays().Layer());
    EXPECT_EQ(Overlays().Layer().RunName(1), QStringLiteral("cold.txt"));
    EXPECT_TRUE(dlg->isEnabled()) << "the window takes input again after the load";

    // By passed charge: every run analysed on its thread, the graph on the layer's axis.
    ContextAction(QStringLiteral("alignByCharge"))->trigger();
    ASSERT_TRUE(WaitFor([&] { return Overlays().AnalysesDone(); }, 60000));
    EXPECT_TRUE(dlg->GraphView()->Controller().LayerOwnsAxis());
    for (size_t run = 0; run < 3; ++run) {
        EXPECT_NE(Overlays().Layer().Positions(run), nullptr) << run;
    }
    EXPECT_TRUE(ContextAction(QStringLiteral("alignByCharge"))->isChecked());
    EXPECT_FALSE(dlg->GraphView()->Controller().DrawGraph().isNull());

    ASSERT_TRUE(GraphMenuAction(QStringLiteral("removeOverlays"))->isEnabled());
    GraphMenuAction(QStringLiteral("removeOverlays"))->trigger();
    EXPECT_EQ(Overlays().Layer().OverlayCount(), 0u);
    EXPECT_EQ(dlg->GraphView()->Controller().Layer(), nullptr);
    EXPECT_FALSE(dlg->GraphView()->Controller().LayerOwnsAxis());

    EXPECT_EQ(dlg->ListModel()->RowCount(), rows);
    EXPECT_EQ(dlg->ListModel()->data(dlg->ListModel()->index(rows - 1, 0)).toString(), lastRow);
    EXPECT_EQ(FileBytes(Store(QStringLiteral("after.txt"))), before) << "the stored log is the same";
    EXPECT_EQ(FileBytes(logPath), logFile) << "the log's file is not written";
    EXPECT_EQ(FileBytes(cold), coldFile) << "an overlay's file is only read";
}

TEST_F(WindowOverlay, ComparisonTableAndReadoutOfEveryRun) {
    StartDemo2();
    dlg->show();
    Load(WriteRun(QStringLiteral("run.txt"), 10, 2000));
    ASSERT_EQ(Overlays().AddOverlays({WriteRun(QStringLiteral("weak.txt"), 20, 1500)}), 1u);

    // The table analyses what it needs whatever the alignment.
    GraphMenuAction(QStringLiteral("compareRuns"))->trigger();
    CRunComparisonDlg* table = Overlays().ComparisonDlg();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(WaitFor([&] { return Overlays().AnalysesDone(); }, 60000));
    EXPECT_EQ(table->StateText(), QStringLiteral("All runs analysed."));
    ASSERT_EQ(table->Table()->rowCount(), 2);
    EXPECT_EQ(table->Table()->item(0, 0)->text(), QStringLiteral("Current log"));
    EXPECT_EQ(table->Table()->item(1, 0)->text(), QStringLiteral("weak.txt"));
    // Columns 2 and 3: Q and ΔQ, the stored log's against the log's; the log has no difference.
    const RunAnalysis* log = Overlays().Layer().Analysis(0);
    const RunAnalysis* weak = Overlays().Layer().Analysis(1);
    ASSERT_TRUE(log && log->figures && weak && weak->figures);
    EXPECT_EQ(table->Table()->item(0, 2)->text(), QString::number(log->figures->chargeMah, 'f', 1));
    EXPECT_EQ(table->Table()->item(1, 2)->text(), QString::number(weak->figures->chargeMah, 'f', 1));
    EXPECT_TRUE(table->Table()->item(0, 3)->text().isEmpty());
    const double dq = weak->figures->chargeMah - log->figures->chargeMah;
    EXPECT_EQ(table->Table()->item(1, 3)->text(), (dq >= 0 ? QStringLiteral("+") : QString()) + QString::number(dq, 'f', 1));

    // By reference SOC, the cursor in the middle of the plot and marker A on a record of the log:
    // every run has values at both.
    Overlays().SetAlignment(RunAlignment::ReferenceSoc);
    ASSERT_TRUE(WaitFor([&] { return Overlays().AnalysesDone(); }, 60000));
    CGraphController& graph = dlg->GraphView()->Controller();
    const GraphRect plot = graph.Layout().m_rcPlot;
    ASSERT_TRUE(graph.MoveCursorTo(QPoint((plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2)));
    const std::optional<size_t> atCursor = graph.CursorRecord();
    ASSERT_TRUE(atCursor.has_value());
    dlg->GraphView()->SetMarker(kMarkerA, atCursor);
    GraphMenuAction(QStringLiteral("runReadout"))->trigger();
    CRunReadoutDlg* readout = Overlays().ReadoutDlg();
    ASSERT_NE(readout, nullptr);
    ASSERT_EQ(readout->Table()->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        for (int column : {1, 2}) { // cursor, marker A
            EXPECT_TRUE(readout->Table()->item(row, column)->text().startsWith(QStringLiteral("RSOC")))
                << row << "," << column << ": " << readout->Table()->item(row, column)->text().toStdString();
        }
        EXPECT_TRUE(readout->Table()->item(row, 3)->text().isEmpty()) << "no marker B";
    }
    EXPECT_TRUE(readout->PositionsText().contains(QLatin1Char('%'))) << readout->PositionsText().toStdString();

    // Removing the overlays leaves both dialogs with the log alone.
    Overlays().OnRemoveOverlays();
    EXPECT_EQ(table->Table()->rowCount(), 1);
    EXPECT_EQ(readout->Table()->rowCount(), 1);
}

TEST_F(WindowOverlay, FilesThatCannotBeLaidOverAreRefused) {
    StartDemo2();
    const QString run = WriteRun(QStringLiteral("run.txt"), 30, 2000);
    QFile empty(dir.File(QStringLiteral("empty.txt")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    prompts.QueueFiles({dir.File(QStringLiteral("missing.txt")), empty.fileName(), run});
    Overlays().OnAddOverlay();
    EXPECT_EQ(Overlays().Layer().OverlayCount(), 1u) << "the readable file is added";
    ASSERT_EQ(prompts.Messages().size(), 2u);
    EXPECT_EQ(prompts.Messages()[0].icon, PromptIcon::Error);
    EXPECT_TRUE(prompts.Messages()[0].text.contains(QStringLiteral("missing.txt")));
    EXPECT_EQ(prompts.Messages()[1].text, QStringLiteral("\"%1\" holds no log records.").arg(empty.fileName()));

    // Eight at most: the ninth and those after it are named and left out.
    prompts.Clear();
    QStringList nine;
    for (int k = 0; k < 9; ++k) {
        nine << run;
    }
    EXPECT_EQ(Overlays().AddOverlays(nine), 7u);
    EXPECT_EQ(Overlays().Layer().OverlayCount(), 8u);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_TRUE(prompts.Messages()[0].text.startsWith(QStringLiteral("At most 8 overlays are drawn")));
    EXPECT_FALSE(GraphMenuAction(QStringLiteral("addOverlay"))->isEnabled());
    // The same file twice is told apart in the legend.
    EXPECT_NE(Overlays().Layer().RunName(1), Overlays().Layer().RunName(2));

    // The settings written at the end remember nothing of them.
    dlg->OnDestroy();
    EXPECT_FALSE(FileBytes(settingsPath).contains("run.txt"));
    EXPECT_FALSE(FileBytes(settingsPath).contains("<missing>")) << "the settings were written";
}

TEST_F(WindowOverlay, ALargeFileShowsItsProgressAndAbortAddsNothing) {
    CSteppingTick stepping;
    StartDemo2(&stepping);
    dlg->show();
    Load(WriteRun(QStringLiteral("run.txt"), 10, 2000));
    const size_t records = dlg->Records().size();
    const QString large = WriteRun(QStringLiteral("large.txt"), 5, 2000);
    ASSERT_GT(QFile(large).size(), 50000);

    ProgressSeen seen;
    CWhenEventsRun during([&] {
        seen = SeeProgress(dlg.get());
        if (seen.abort) {
            seen.abort->click();
        }
    });
    EXPECT_EQ(Overlays().AddOverlays({large, large}), 0u) << "Abort ends the whole command";
    ASSERT_TRUE(seen.found);
    EXPECT_TRUE(seen.visible);
    EXPECT_FALSE(seen.windowEnabled) << "the window takes no input while the file is read";
    EXPECT_EQ(seen.title, QStringLiteral("Add overlay"));
    EXPECT_EQ(seen.message, large);
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(dlg->findChild<CProgressDlg*>(), nullptr);
    EXPECT_TRUE(dlg->isEnabled());
    EXPECT_EQ(Overlays().Layer().OverlayCount(), 0u);
    EXPECT_EQ(dlg->Records().size(), records);
}

} // namespace
