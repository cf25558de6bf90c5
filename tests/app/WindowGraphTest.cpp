// The graph inside the main window: it follows the records, its cursor selects list rows, and the
// setting dialog of the current mode drives it.

#include "tests/app/WindowFixture.h"

#include "graph/ui/DebugGraphSettingDlg.h"
#include "graph/ui/GraphSettingDlg.h"
#include "graph/ui/GraphView.h"
#include "graph/ui/ReadoutLabel.h"
#include "log/LogItemFormat.h"

#include <QComboBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

namespace {

using WindowGraph = WindowFixture;

void AppendDemoRecords(CVoltarisDlg& dlg, int count) {
    for (int i = 0; i < count; ++i) {
        dlg.AddDemoRecord();
    }
}

TEST_F(WindowGraph, FollowsRecordsAndJumpsToTheCursorRow) {
    StartOptions o;
    o.tail = QStringLiteral("-demo2");
    o.sim.PluggedIn = false;
    Start(o);
    dlg->show();
    AppendDemoRecords(*dlg, 150);
    CGraphView* view = dlg->GraphView();
    EXPECT_EQ(view->Controller().Points().m_nPoints, 100) << "zoom 0 shows 100 samples";
    EXPECT_TRUE(dlg->Control(1055)->isEnabled()) << "more records than the plot shows";

    // A click 1 pixel left of the plot's right edge puts the cursor on the newest record.
    const GraphRect plot = view->Controller().Layout().m_rcPlot;
    const int midY = (plot.top + plot.bottom) / 2;
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(plot.right - 1, midY));
    EXPECT_FALSE(dlg->Label(1048)->text().trimmed().isEmpty());
    EXPECT_TRUE(dlg->Label(1049)->text().startsWith(QStringLiteral("RSOC\n")));
    EXPECT_TRUE(dlg->Label(1052)->text().startsWith(QStringLiteral("Temp\n")));

    // Further back, then "↓" selects that record's row (the list also holds no message rows here).
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(plot.left + 2, midY));
    Click(1053);
    const QModelIndexList selected = dlg->ListView()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    const int row = selected[0].row();
    EXPECT_EQ(row, static_cast<int>(dlg->Records().size()) - 1 - view->Controller().Navigation().m_nCursor);
    EXPECT_TRUE(dlg->ListView()->hasFocus() || !dlg->isActiveWindow());

    // Clearing the log empties the readouts; "↓" then does nothing.
    Click(1006);
    EXPECT_EQ(view->Controller().Points().m_nPoints, 0);
    EXPECT_TRUE(dlg->Label(1049)->text().isEmpty());
    dlg->ListView()->clearSelection();
    Click(1053);
    EXPECT_TRUE(dlg->ListView()->selectionModel()->selectedRows().isEmpty());
}

TEST_F(WindowGraph, ClearLogEmptiesTheScrollBarAtOnce) {
    StartOptions o;
    o.tail = QStringLiteral("-demo2");
    o.sim.PluggedIn = false;
    Start(o);
    AppendDemoRecords(*dlg, 150);
    auto* bar = static_cast<QScrollBar*>(dlg->Control(1055));
    bar->triggerAction(QAbstractSlider::SliderPageStepSub); // scrolled back in time
    ASSERT_TRUE(bar->isEnabled());
    ASSERT_EQ(bar->maximum(), 50);

    Click(1006); // "Clear log", answered OK
    EXPECT_FALSE(bar->isEnabled()) << "no zoom or append needed to follow the empty log";
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);

    // And it follows the log as it grows again.
    AppendDemoRecords(*dlg, 101);
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(bar->maximum(), 1);
    EXPECT_EQ(bar->value(), 1);
}

// Every displayed line of a readout fits the label's width, and all of them its height.
void ExpectReadoutFits(const CReadoutLabel& label) {
    const QFontMetrics fm = label.fontMetrics();
    const QStringList lines = label.DisplayedLines();
    EXPECT_LE(static_cast<int>(lines.size()) * fm.lineSpacing(), label.contentsRect().height());
    for (const QString& line : lines) {
        EXPECT_LE(fm.horizontalAdvance(line), label.contentsRect().width()) << line.toStdString();
    }
}

TEST_F(WindowGraph, ReadoutsWrapInsteadOfCuttingTheirTexts) {
    StartOptions o;
    o.tail = QStringLiteral("-Extended");
    o.sim.PluggedIn = false;
    o.settings = "[LogItem]\r\nItemName1=" + QByteArray(40, 'W') + "\r\n";
    Start(o);
    dlg->show();
    AppendDemoRecords(*dlg, 20);
    Click(1046);
    CDebugGraphSettingDlg* settings = dlg->DebugGraphSettingDlg();
    settings->findChild<QComboBox*>(QStringLiteral("1192"))->setCurrentIndex(3); // graph 2: log item 1
    settings->findChild<QPushButton*>(QStringLiteral("3"))->click();             // OK
    CGraphView* view = dlg->GraphView();
    const GraphRect plot = view->Controller().Layout().m_rcPlot;
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(plot.right - 1, (plot.top + plot.bottom) / 2));

    // Date over time.
    const LOGDATA& newest = dlg->Records().back();
    auto* dateTime = static_cast<CReadoutLabel*>(dlg->Label(1048));
    EXPECT_EQ(dateTime->text(), RecordDateText(newest) + QLatin1Char(' ') + RecordTimeText(newest));
    EXPECT_EQ(dateTime->DisplayedLines(), (QStringList{RecordDateText(newest), RecordTimeText(newest)}));
    EXPECT_FALSE(dateTime->IsShortened());
    ExpectReadoutFits(*dateTime);

    // A short name over its value.
    auto* value1 = static_cast<CReadoutLabel*>(dlg->Label(1049));
    EXPECT_EQ(value1->DisplayedLines(), value1->text().split(QLatin1Char('\n')));
    ExpectReadoutFits(*value1);

    // A name longer than the label: it runs on as far as there is room, the value line stays, and
    // the label's text (what a screen reader reads, and the tooltip) keeps the whole name.
    auto* value2 = static_cast<CReadoutLabel*>(dlg->Label(1052));
    const QStringList parts = value2->text().split(QLatin1Char('\n'));
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0], QString(40, QLatin1Char('W')));
    const QStringList lines = value2->DisplayedLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.back(), parts[1]);
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("WW")));
    EXPECT_TRUE(value2->IsShortened());
    ExpectReadoutFits(*value2);
}

TEST_F(WindowGraph, SettingDialogOfEachModeAppliesToTheWindow) {
    StartOptions o;
    o.tail = QStringLiteral("-demo2");
    o.sim.PluggedIn = false;
    Start(o);
    Click(1046);
    CGraphSettingDlg* normal = dlg->GraphSettingDlg();
    ASSERT_TRUE(normal->isVisible());
    EXPECT_FALSE(dlg->DebugGraphSettingDlg()->isVisible());
    normal->findChild<QRadioButton*>(QStringLiteral("1128"))->click(); // graph 2: None
    normal->findChild<QPushButton*>(QStringLiteral("1068"))->click();  // Apply
    EXPECT_EQ(dlg->GraphView()->Controller().Navigation().m_nGraphItem[1], 9);
    EXPECT_EQ(dlg->GraphInfo().m_nItem[1], 9);
    TearDown();

    o.tail = QStringLiteral("-Extended");
    Start(o);
    Click(1046);
    CDebugGraphSettingDlg* extended = dlg->DebugGraphSettingDlg();
    ASSERT_TRUE(extended->isVisible());
    extended->findChild<QComboBox*>(QStringLiteral("1191"))->setCurrentIndex(7); // log item 5 (AmbientTemp)
    extended->findChild<QPushButton*>(QStringLiteral("3"))->click();             // OK
    EXPECT_FALSE(extended->isVisible());
    EXPECT_EQ(dlg->GraphView()->Controller().Navigation().m_nGraphItem[0], 7);
}

} // namespace
