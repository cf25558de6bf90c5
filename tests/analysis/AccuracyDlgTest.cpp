// The accuracy report dialog: the analysis off the window thread, the runs and their figures, the
// terminate voltage, Cancel, and the two files it saves.

#include "analysis/ui/AccuracyDlg.h"
#include "analysis/ui/AccuracyPlotView.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/SimulatedLog.h"
#include "tests/support/TestPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Processes events until the dialog's analysis is over; false after a generous bound.
bool WaitForAnalysis(const CAccuracyDlg& dlg, int ms = 60000) {
    QElapsedTimer timer;
    timer.start();
    while (dlg.IsAnalysing()) {
        if (timer.elapsed() > ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

template <class T> T* Child(const QWidget& dlg, const char* name) {
    return dlg.findChild<T*>(QString::fromLatin1(name));
}

// Two cycles at a 10 s period with a gauge that takes the capacity for 10 % smaller.
CLogRecords TwoCycles() {
    SimRunOptions o;
    o.periodS = 10;
    o.cycles = 2;
    o.gauge.capacityPercent = -10;
    return SimulatedLog(o);
}

TEST(AccuracyDlg, ListsTheRunsWithTheirFiguresAndPlot) {
    CScriptedPrompts prompts;
    const CLogRecords log = TwoCycles();
    CAccuracyDlg dlg(log.Snapshot(), AccuracyOptions{}, {QStringLiteral("run.txt"), {}, {}, {}}, prompts);
    dlg.show();
    ASSERT_TRUE(WaitForAnalysis(dlg));
    ASSERT_EQ(dlg.Report().AnalysedRuns(), 2u);
    auto* runs = Child<QListWidget>(dlg, "runs");
    ASSERT_EQ(runs->count(), 2);
    EXPECT_TRUE(runs->item(0)->text().startsWith(QStringLiteral("Run 1, 2024/05/06 08:10:00: complete")));
    EXPECT_EQ(runs->currentRow(), 0);
    EXPECT_TRUE(Child<QLabel>(dlg, "figures")->text().contains(QStringLiteral("Charge delivered")));
    EXPECT_FALSE(Child<CAccuracyPlotView>(dlg, "plot")->Plot().Curves().empty());
    EXPECT_FALSE(Child<QProgressBar>(dlg, "progress")->isVisible());
    EXPECT_TRUE(Child<QPushButton>(dlg, "saveReport")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(dlg, "saveData")->isEnabled());

    runs->setCurrentRow(1);
    const QString second = QStringLiteral("(record %1)").arg(dlg.Report().runs[1].first + 1);
    EXPECT_TRUE(Child<QLabel>(dlg, "figures")->text().contains(second))
        << Child<QLabel>(dlg, "figures")->text().toStdString();

    // Every control a keyboard user reaches has a name a screen reader can say.
    for (const char* name :
         {"runs", "figures", "plot", "terminate", "saveReport", "saveData", "close", "analyse"}) {
        EXPECT_FALSE(Child<QWidget>(dlg, name)->accessibleName().isEmpty()) << name;
    }
}

// The bench cut off at 2900 mV: a terminate voltage of 2800 is never reached, and analysing again
// with it lists both runs as incomplete, with nothing to save as data.
TEST(AccuracyDlg, AnalysesAgainWithAnotherTerminateVoltage) {
    CScriptedPrompts prompts;
    const CLogRecords log = TwoCycles();
    CAccuracyDlg dlg(log.Snapshot(), AccuracyOptions{}, {}, prompts);
    ASSERT_TRUE(WaitForAnalysis(dlg));
    Child<QSpinBox>(dlg, "terminate")->setValue(2800);
    dlg.Analyse();
    ASSERT_TRUE(WaitForAnalysis(dlg));
    EXPECT_EQ(dlg.TerminateVoltage(), 2800);
    EXPECT_EQ(dlg.Report().runs.size(), 2u);
    EXPECT_EQ(dlg.Report().AnalysedRuns(), 0u);
    EXPECT_TRUE(
        Child<QLabel>(dlg, "summary")->text().contains(QStringLiteral("no discharge reaches 2800 mV")));
    EXPECT_FALSE(Child<QPushButton>(dlg, "saveData")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(dlg, "saveReport")->isEnabled());
}

TEST(AccuracyDlg, SavesTheReportAndTheDataOrSaysWhyNot) {
    CScriptedPrompts prompts;
    const CTestDir dir;
    const CLogRecords log = TwoCycles();
    CAccuracyDlg dlg(log.Snapshot(), AccuracyOptions{},
                     {QStringLiteral("run.txt"), QStringLiteral("QX81A"), {}, {}}, prompts);
    ASSERT_TRUE(WaitForAnalysis(dlg));

    const QString pdf = dir.File(QStringLiteral("report.pdf"));
    const QString csv = dir.File(QStringLiteral("report.csv"));
    prompts.QueueFile(pdf);
    dlg.SaveReport();
    prompts.QueueFile(csv);
    dlg.SaveData();
    EXPECT_TRUE(ReadFile(pdf).startsWith("%PDF-"));
    EXPECT_TRUE(ReadFile(csv).startsWith("Run,Date/Time,Passed charge[mAh]"));
    ASSERT_EQ(prompts.FileDialogs().size(), 2u);
    EXPECT_TRUE(prompts.FileDialogs()[0].save);
    EXPECT_TRUE(prompts.FileDialogs()[0].request.confirmOverwrite);
    EXPECT_EQ(prompts.MessageTexts(),
              (QStringList{QStringLiteral("Save ") + pdf, QStringLiteral("Save ") + csv}));

    // A folder that does not exist: the path and the reason, nothing written.
    prompts.Clear();
    const QString missing = dir.File(QStringLiteral("no/such/report.pdf"));
    prompts.QueueFile(missing);
    dlg.SaveReport();
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].caption, QStringLiteral("Save report"));
    EXPECT_EQ(prompts.Messages()[0].icon, PromptIcon::Error);
    EXPECT_TRUE(prompts.Messages()[0].text.contains(QStringLiteral("report.pdf")));

    // A cancelled file dialog writes nothing and says nothing.
    prompts.Clear();
    prompts.QueueFile(std::nullopt);
    dlg.SaveData();
    EXPECT_TRUE(prompts.Messages().empty());
}

// Cancel stops the analysis (or comes after its end); either way the dialog comes back to a state
// that says what it has, within the bound of the analysis' cancel checks.
TEST(AccuracyDlg, CancelEndsTheAnalysisAndSaysSo) {
    CScriptedPrompts prompts;
    SimRunOptions o;
    o.cycles = 0;
    const CLogRecords log = SimulatedLog(o, 400000);
    CAccuracyDlg dlg(log.Snapshot(), AccuracyOptions{}, {}, prompts);
    ASSERT_TRUE(dlg.IsAnalysing());
    EXPECT_TRUE(Child<QPushButton>(dlg, "cancel")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(dlg, "saveReport")->isEnabled());
    dlg.CancelAnalysis();
    ASSERT_TRUE(WaitForAnalysis(dlg));
    if (dlg.Report().cancelled) {
        EXPECT_TRUE(
            Child<QLabel>(dlg, "summary")->text().contains(QStringLiteral("the analysis was cancelled")));
        EXPECT_FALSE(Child<QPushButton>(dlg, "saveReport")->isEnabled());
        EXPECT_EQ(Child<QListWidget>(dlg, "runs")->count(), 0);
    } else {
        EXPECT_GT(dlg.Report().AnalysedRuns(), 0u);
    }
    EXPECT_TRUE(Child<QPushButton>(dlg, "analyse")->isEnabled()) << "it can be started again";
}

// The dialog works on a snapshot: the log it came from may grow or be cleared meanwhile.
TEST(AccuracyDlg, TheLogMayChangeWhileItIsAnalysed) {
    CScriptedPrompts prompts;
    CLogRecords log = TwoCycles();
    const size_t count = log.size();
    CAccuracyDlg dlg(log.Snapshot(), AccuracyOptions{}, {}, prompts);
    log.push_back(log[0]);
    log.clear();
    ASSERT_TRUE(WaitForAnalysis(dlg));
    EXPECT_EQ(dlg.Report().records, count);
    EXPECT_EQ(dlg.Report().AnalysedRuns(), 2u);
}

} // namespace
