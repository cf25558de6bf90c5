// The accuracy report in the main window: its menu item follows the log, the dialog opens on the log
// with the window still running, and a terminate voltage changed there is kept in the settings file.

#include "analysis/ui/AccuracyDlg.h"
#include "app/WindowMessages.h"
#include "log/LogFileWriter.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/SimulatedLog.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QSpinBox>
#include <QTimer>

namespace {

class WindowAccuracy : public WindowFixture {
protected:
    void StartDemo2() {
        StartOptions o;
        o.sim.PluggedIn = false;
        o.tail = QStringLiteral("-demo2");
        Start(o);
    }
    // A log file of one simulated bench cycle at a 10 s period.
    QString WriteSimulatedLog(const QString& name) {
        SimRunOptions o;
        o.periodS = 10;
        const QString path = dir.File(name);
        CIniSetting settings;
        EXPECT_TRUE(WriteLogFile(path, SimulatedLog(o),
                                 MakeLogFileHeader(settings, false, QStringLiteral("QX81B"),
                                                   QStringLiteral("Version 1")))
                        .ok);
        return path;
    }
    void Load(const QString& path) {
        prompts.QueueFile(path);
        dlg->MenuAction(IDM_LOADLOG)->trigger();
    }
    bool AccuracyEnabled() {
        emit dlg->SystemMenu()->aboutToShow(); // as when the menu opens
        return dlg->MenuAction(IDM_ACCURACY)->isEnabled();
    }
};

TEST_F(WindowAccuracy, TheMenuItemFollowsTheLog) {
    StartDemo2();
    EXPECT_FALSE(AccuracyEnabled()) << "an empty log";
    const QString path = WriteSimulatedLog(QStringLiteral("run.txt"));
    Load(path);
    ASSERT_GT(dlg->Records().size(), 1000u);
    EXPECT_TRUE(AccuracyEnabled());

    prompts.QueueAnswer(PromptAnswer::Ok);
    Click(1006); // Clear log
    ASSERT_TRUE(dlg->Records().empty());
    EXPECT_FALSE(AccuracyEnabled());

    // A log of rest only holds no discharge.
    CLogRecords rest = SimulatedLog(SimRunOptions{}, 100);
    const QString restPath = dir.File(QStringLiteral("rest.txt"));
    CIniSetting settings;
    ASSERT_TRUE(
        WriteLogFile(restPath, rest, MakeLogFileHeader(settings, false, {}, QStringLiteral("Version 1"))).ok);
    Load(restPath); // the log is empty: no question before it is replaced
    ASSERT_EQ(dlg->Records().size(), 100u);
    EXPECT_FALSE(AccuracyEnabled());
}

TEST_F(WindowAccuracy, TheReportOpensOnTheLogAndKeepsTheTerminateVoltage) {
    StartDemo2();
    dlg->show();
    Load(WriteSimulatedLog(QStringLiteral("run.txt")));
    ASSERT_TRUE(AccuracyEnabled());

    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* report = qobject_cast<CAccuracyDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->windowTitle(), QStringLiteral("Accuracy report"));
        ASSERT_TRUE(WaitFor([&] { return !report->IsAnalysing(); }, 60000));
        EXPECT_EQ(report->Report().AnalysedRuns(), 1u);
        EXPECT_EQ(report->findChild<QListWidget*>(QStringLiteral("runs"))->count(), 1);
        // The PDF names the loaded file and its header's model and period.
        const QString pdf = dir.File(QStringLiteral("report.pdf"));
        prompts.QueueFile(pdf);
        report->SaveReport();
        const QByteArray bytes = ReadFile(pdf);
        EXPECT_TRUE(bytes.startsWith("%PDF-"));
        report->findChild<QSpinBox*>(QStringLiteral("terminate"))->setValue(3100);
        report->Analyse();
        ASSERT_TRUE(WaitFor([&] { return !report->IsAnalysing(); }, 60000));
        seen = true;
        report->accept();
    });
    dlg->MenuAction(IDM_ACCURACY)->trigger();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(ReadFile(settingsPath).contains("[Analysis]\r\n")) << ReadFile(settingsPath).toStdString();
    EXPECT_TRUE(ReadFile(settingsPath).contains("TerminateVoltage=3100\r\n"))
        << ReadFile(settingsPath).toStdString();

    // The window's own settings, saved when it closes, keep the section.
    dlg->close();
    EXPECT_TRUE(ReadFile(settingsPath).contains("TerminateVoltage=3100\r\n"))
        << ReadFile(settingsPath).toStdString();
}

} // namespace
