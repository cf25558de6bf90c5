// Markers, range statistics, pictures of the graph and the range export in the main window, driven
// as a user drives them: the mouse on the graph, its context menu, the "Graph" menu, the dialogs.

#include "tests/app/WindowFixture.h"
#include "tests/support/ImageCompare.h"

#include "analysis/ui/AnalysisSettingDlg.h"
#include "analysis/ui/RangeStatsDlg.h"
#include "graph/GraphMarkers.h"
#include "graph/ui/GraphSettingDlg.h"
#include "graph/ui/GraphView.h"
#include "log/LogFileLoader.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cstring>

namespace {

class WindowAnalysis : public WindowFixture {
protected:
    // A window without a sub board (demo mode 2 unless `tail` says otherwise).
    void StartWithoutBoard(const QString& tail = QStringLiteral("-demo2")) {
        StartOptions o;
        o.tail = tail;
        o.sim.PluggedIn = false;
        Start(o);
    }
};

// Record i: 10 s after record i - 1 from 2024/03/05 08:00:00, RSOC falling from 100, -100 mA on the
// default 10 mOhm sense resistor (Acurrent -1000 uV), 4000 mV falling by 1 mV a record.
LOGDATA TimedRecord(int i) {
    LOGDATA r;
    std::memset(&r, 0, sizeof r);
    const int t = i * 10;
    r.Year = 2024;
    r.Month = 3;
    r.Day = 5;
    r.Hour = static_cast<uint16_t>(8 + t / 3600);
    r.Minute = static_cast<uint16_t>(t / 60 % 60);
    r.Second = static_cast<uint16_t>(t % 60);
    r.Rsoc = static_cast<uint32_t>(100 - i / 3);
    r.Temp = 25.0 + i % 10 * 0.1;
    r.Volt = static_cast<uint16_t>(4000 - i);
    r.Ite = 1000 - i;
    r.Acurrent = -1000;
    r.Item[kItemAcurrent] = static_cast<uint32_t>(-1000);
    return r;
}

void AppendTimedRecords(CVoltarisDlg& dlg, int count) {
    const int first = static_cast<int>(dlg.Records().size());
    for (int i = first; i < first + count; ++i) {
        dlg.AppendSample(TimedRecord(i));
    }
}

// A mouse event on the graph with modifiers and, for a move, the buttons held.
void Mouse(CGraphView* view, QEvent::Type type, QPoint pos, Qt::KeyboardModifiers modifiers,
           Qt::MouseButtons held = Qt::NoButton) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), view->mapToGlobal(QPointF(pos)), button,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : held, modifiers);
    QCoreApplication::sendEvent(view, &event);
}

// x of the sample `placesBack` from the newest on the graph at zoom 0.
int SampleX(const CGraphView* view, int placesBack) {
    const GraphLayout& layout = view->Controller().Layout();
    return static_cast<int>(layout.m_rcPlot.right - placesBack * layout.m_dPixPerSample[0]);
}

TEST_F(WindowAnalysis, MarkersBySetWithShiftAndCtrlDragAndStayOnTheirRecords) {
    StartWithoutBoard();
    dlg->show();
    AppendTimedRecords(*dlg, 150);
    CGraphView* view = dlg->GraphView();
    const int midY = (view->Controller().Layout().m_rcPlot.top + view->Controller().Layout().m_rcPlot.bottom) / 2;
    int changes = 0;
    QObject::connect(view, &CGraphView::markersChanged, [&changes] { ++changes; });

    // Shift+press: A on the record under the mouse; the cursor stays where it was.
    const int cursorBefore = view->Controller().Navigation().m_nCursor;
    Mouse(view, QEvent::MouseButtonPress, QPoint(SampleX(view, 10), midY), Qt::ShiftModifier);
    Mouse(view, QEvent::MouseButtonRelease, QPoint(SampleX(view, 10), midY), Qt::ShiftModifier);
    EXPECT_EQ(view->Controller().Markers().record[kMarkerA], view->Controller().RecordAt(QPoint(SampleX(view, 10), midY)));
    EXPECT_EQ(view->Controller().Navigation().m_nCursor, cursorBefore);

    // Ctrl+press and drag with the button held: B follows the mouse, even once Ctrl is let go.
    Mouse(view, QEvent::MouseButtonPress, QPoint(SampleX(view, 60), midY), Qt::ControlModifier);
    Mouse(view, QEvent::MouseMove, QPoint(SampleX(view, 40), midY), Qt::NoModifier, Qt::LeftButton);
    Mouse(view, QEvent::MouseButtonRelease, QPoint(SampleX(view, 40), midY), Qt::NoModifier);
    const std::optional<size_t> b = view->Controller().RecordAt(QPoint(SampleX(view, 40), midY));
    EXPECT_EQ(view->Controller().Markers().record[kMarkerB], b);
    EXPECT_GE(changes, 3);

    // A plain click still moves only the cursor.
    const GraphMarkers before = view->Controller().Markers();
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(SampleX(view, 20), midY));
    EXPECT_EQ(view->Controller().Markers(), before);
    EXPECT_NE(view->Controller().Navigation().m_nCursor, cursorBefore);

    // Both lines are drawn; a new record moves them left with their records.
    const auto linesBefore = view->Controller().MarkerLinesX();
    ASSERT_TRUE(linesBefore[kMarkerA] && linesBefore[kMarkerB]);
    AppendTimedRecords(*dlg, 1);
    EXPECT_EQ(view->Controller().Markers(), before);
    EXPECT_LT(*view->Controller().MarkerLinesX()[kMarkerA], *linesBefore[kMarkerA]);

    // The context menu sets and clears them too; "Clear log" removes them.
    QMenu* menu = view->BuildContextMenu(QPoint(SampleX(view, 5), midY), false);
    menu->findChild<QAction*>(QStringLiteral("setMarkerB"))->trigger();
    EXPECT_EQ(view->Controller().Markers().record[kMarkerB], 150u - 5u);
    menu->findChild<QAction*>(QStringLiteral("clearMarkers"))->trigger();
    EXPECT_FALSE(view->Controller().Markers().Any());
    delete menu;
    menu = view->BuildContextMenu(QPoint(0, 0), true); // from the keyboard: at the cursor's record
    menu->findChild<QAction*>(QStringLiteral("setMarkerA"))->trigger();
    EXPECT_EQ(view->Controller().Markers().record[kMarkerA], view->Controller().CursorRecord());
    EXPECT_EQ(menu->findChild<QAction*>(QStringLiteral("saveGraphImage"))->text(), QStringLiteral("Save graph image..."));
    delete menu;
    Click(1006);
    EXPECT_FALSE(view->Controller().Markers().Any());
}

TEST_F(WindowAnalysis, StatisticsDialogFollowsTheMarkersAndSetsThemFromTheKeyboard) {
    StartWithoutBoard();
    dlg->show();
    AppendTimedRecords(*dlg, 100);
    CGraphView* view = dlg->GraphView();
    view->SetMarker(kMarkerA, 79);
    view->SetMarker(kMarkerB, 20); // B before A: the same range
    dlg->GraphMenuAction(QStringLiteral("rangeStatistics"))->trigger();
    CRangeStatsDlg* stats = dlg->RangeStatsDlg();
    ASSERT_NE(stats, nullptr);
    ASSERT_TRUE(stats->isVisible());
    EXPECT_EQ(stats->Stats().records, 60);
    EXPECT_EQ(stats->Stats().durationS, 590);
    // 59 steps of -100 mA for 10 s each.
    EXPECT_NEAR(stats->Stats().chargeMah, -100.0 * 590 / 3600, 1e-9);
    EXPECT_EQ(stats->MarkerBox(kMarkerA)->value(), 80);
    EXPECT_EQ(stats->MarkerBox(kMarkerB)->value(), 21);
    EXPECT_EQ(stats->SummaryTable()->item(0, 0)->text(), QStringLiteral("From"));
    EXPECT_EQ(stats->SummaryTable()->item(0, 1)->text(), QStringLiteral("2024/03/05 08:03:20 (record 21)"));
    // RSOC, Temp, Volt, Current and graph 2's curve would repeat Temp: four rows.
    ASSERT_EQ(stats->QuantityTable()->rowCount(), 4);
    EXPECT_EQ(stats->QuantityTable()->item(2, 0)->text(), QStringLiteral("Volt"));
    EXPECT_EQ(stats->QuantityTable()->item(2, 2)->text(), QStringLiteral("3980"));
    EXPECT_EQ(stats->QuantityTable()->item(2, 3)->text(), QStringLiteral("3921"));

    // The record fields move the markers; a new record does not change a range between two markers.
    stats->MarkerBox(kMarkerB)->setValue(1);
    EXPECT_EQ(view->Controller().Markers().record[kMarkerB], 0u);
    EXPECT_EQ(stats->Stats().records, 80);
    AppendTimedRecords(*dlg, 1);
    EXPECT_EQ(stats->Stats().records, 80);
    stats->MarkerBox(kMarkerB)->setValue(0); // not set: the newest record stands in for B
    EXPECT_EQ(stats->Stats().records, 101 - 79);
    AppendTimedRecords(*dlg, 1);
    EXPECT_EQ(stats->Stats().records, 102 - 79) << "follows the newest record while B is not set";

    stats->findChild<QPushButton*>(QStringLiteral("copy"))->click();
    EXPECT_EQ(QApplication::clipboard()->text(), stats->Text());
    EXPECT_TRUE(stats->Text().contains(QStringLiteral("Passed charge:"))) << stats->Text().toStdString();

    // The graph's items are the table's curves: ITE on graph 2 adds its row.
    Click(1046); // "Graph Setting..."
    dlg->GraphSettingDlg()->findChild<QRadioButton*>(QStringLiteral("1122"))->click(); // graph 2: ITE
    dlg->GraphSettingDlg()->findChild<QPushButton*>(QStringLiteral("1068"))->click();  // Apply
    ASSERT_EQ(stats->QuantityTable()->rowCount(), 5);
    EXPECT_EQ(stats->QuantityTable()->item(4, 0)->text(), QStringLiteral("ITE"));
}

TEST_F(WindowAnalysis, SavedPicturesAreWhatTheScreenShows) {
    StartWithoutBoard();
    dlg->show();
    AppendTimedRecords(*dlg, 180);
    CGraphView* view = dlg->GraphView();
    view->SetMarker(kMarkerA, 120);
    view->SetMarker(kMarkerB, 170);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(SampleX(view, 30), 50));
    const QImage screen = view->grab().toImage().convertToFormat(QImage::Format_RGB32);

    const QString png = dir.File(QStringLiteral("graph.png"));
    prompts.QueueFile(png);
    dlg->GraphMenuAction(QStringLiteral("saveGraphImage"))->trigger();
    ASSERT_TRUE(prompts.Messages().empty()) << prompts.MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32), screen) << "pixel for pixel at 1x";
    EXPECT_EQ(prompts.FileDialogs().back().request.defaultSuffix, QStringLiteral("png"));

    const QString svg = dir.File(QStringLiteral("graph.svg"));
    prompts.QueueFile(svg);
    dlg->OnSaveGraphImage();
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    QImage fromSvg(screen.size(), QImage::Format_RGB32);
    fromSvg.fill(Qt::white);
    QPainter p(&fromSvg);
    renderer.render(&p);
    p.end();
    EXPECT_LT(ShareOfDifferingPixels(fromSvg, screen), 0.02);

    // Twice the pixels, also for the clipboard.
    dlg->GraphMenuAction(QStringLiteral("pictureScale2x"))->setChecked(true);
    const QString png2 = dir.File(QStringLiteral("graph2x.png"));
    prompts.QueueFile(png2);
    dlg->OnSaveGraphImage();
    EXPECT_EQ(QImage(png2).size(), screen.size() * 2);
    dlg->OnCopyGraph();
    EXPECT_EQ(QApplication::clipboard()->image().size(), screen.size() * 2);
    dlg->GraphMenuAction(QStringLiteral("pictureScale2x"))->setChecked(false);
    dlg->GraphMenuAction(QStringLiteral("copyGraph"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), screen);

    // A name of another kind and a folder that does not exist are told, with the path.
    prompts.QueueFile(dir.File(QStringLiteral("graph.jpg")));
    dlg->OnSaveGraphImage();
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_TRUE(prompts.Messages()[0].text.contains(QStringLiteral("graph.jpg")));
    prompts.QueueFile(dir.File(QStringLiteral("missing/graph.png")));
    dlg->OnSaveGraphImage();
    ASSERT_EQ(prompts.Messages().size(), 2u);
    EXPECT_TRUE(prompts.Messages()[1].text.contains(QStringLiteral("missing"))) << prompts.Messages()[1].text.toStdString();
    EXPECT_EQ(prompts.Messages()[1].icon, PromptIcon::Error);
}

TEST_F(WindowAnalysis, ExportRangeWritesALogFileThatLoadsAgain) {
    StartWithoutBoard();
    AppendTimedRecords(*dlg, 50);
    dlg->GraphView()->SetMarker(kMarkerA, 30);
    dlg->GraphView()->SetMarker(kMarkerB, 10);
    const QString path = dir.File(QStringLiteral("range.txt"));
    prompts.QueueFile(path);
    dlg->GraphMenuAction(QStringLiteral("exportRange"))->trigger();
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_TRUE(prompts.FileDialogs().back().request.title.contains(QStringLiteral("records 11 to 31")));
    CLogFileLoader loader;
    ASSERT_TRUE(loader.Open(path).ok);
    CLogRecords back;
    loader.Load(back, 0, false);
    ASSERT_EQ(back.size(), 21u);
    EXPECT_EQ(back[0].Volt, 4000 - 10);
    EXPECT_EQ(back[20].Volt, 4000 - 30);
    EXPECT_EQ(back[20].Minute, 5);

    // Nothing to export: said, no file dialog.
    Click(1006);
    const size_t dialogs = prompts.FileDialogs().size();
    dlg->OnExportRange();
    EXPECT_EQ(prompts.FileDialogs().size(), dialogs);
    EXPECT_EQ(prompts.MessageTexts().back(), QStringLiteral("The log holds no records."));
}

TEST_F(WindowAnalysis, ExtendedModeExportsCsvWithTheColumnsOfTheCsvDialog) {
    StartWithoutBoard(QStringLiteral("-Extended"));
    AppendTimedRecords(*dlg, 20);
    dlg->GraphView()->SetMarker(kMarkerA, 5);
    dlg->GraphView()->SetMarker(kMarkerB, 7);
    dlg->m_nCsvColumnCheck.ClickAll(); // nothing ticked
    dlg->m_nCsvColumnCheck.ClickColumn(1); // Time
    dlg->m_nCsvColumnCheck.ClickColumn(4); // Volt
    const QString path = dir.File(QStringLiteral("range.csv"));
    prompts.QueueFile(path);
    dlg->OnExportRange();
    EXPECT_TRUE(prompts.FileDialogs().back().request.filter.contains(QStringLiteral("*.csv")));
    EXPECT_EQ(ReadFile(path), QByteArray("Time,Volt\r\n08:00:50,3995\r\n08:01:00,3994\r\n08:01:10,3993\r\n"));
    EXPECT_EQ(prompts.MessageTexts().back(), QStringLiteral("Save %1").arg(path));
}

TEST_F(WindowAnalysis, AnalysisSettingsAreCheckedAndWrittenInTheirOwnSection) {
    StartOptions o;
    o.tail = QStringLiteral("-demo2");
    o.sim.PluggedIn = false;
    o.settings = "[Comm]\r\nReceiveInterval=5\r\n";
    Start(o);
    const QByteArray before = ReadFile(settingsPath);

    // A value that is no resistance is refused in the dialog, which stays open; then a good one.
    QTimer::singleShot(0, [this] {
        auto* dialog = qobject_cast<CAnalysisSettingDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->SenseResistorEdit()->setText(QStringLiteral("0"));
        dialog->OnOk();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(prompts.Messages().size(), 1u);
        dialog->SenseResistorEdit()->setText(QStringLiteral("2.5"));
        dialog->DischargeNegativeBox()->setChecked(false);
        dialog->OnOk();
    });
    dlg->GraphMenuAction(QStringLiteral("analysisSettings"))->trigger();
    EXPECT_EQ(dlg->AnalysisSettings().SenseResistor, 2.5);
    EXPECT_EQ(dlg->AnalysisSettings().DischargeNegative, 0);
    const QByteArray after = ReadFile(settingsPath);
    EXPECT_TRUE(after.startsWith(before)) << after.toStdString();
    EXPECT_EQ(after.mid(before.size()),
              QByteArray("[Analysis]\r\nSenseResistor=2.5\r\nDischargeNegative=0\r\nTerminateVoltage=3000\r\n"));

    // Cancel changes nothing.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    dlg->OnAnalysisSettings();
    EXPECT_EQ(dlg->AnalysisSettings().SenseResistor, 2.5);
}

} // namespace
