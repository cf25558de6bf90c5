#pragma once
// A main window on the offscreen platform with the simulated sub board, scripted prompts, a
// settings file in a temporary folder and, where a test wants it, a manual tick for the pacing.

#include "app/VoltarisDlg.h"
#include "common/Tick.h"
#include "link/ReportReceiver.h"
#include "log/LogListModel.h"
#include "log/ui/LogListView.h"
#include "sim/SimSubBoard.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include <functional>
#include <memory>

class WindowFixture : public ::testing::Test {
protected:
    struct StartOptions {
        SimOptions sim;
        QString tail;
        KeysAtStart keys;
        bool manualTick = false;
        ITickSource* tickSource = nullptr; // a tick of the test's own; overrides manualTick
        QByteArray settings; // contents of Voltaris.ini; empty: no file
    };

    void Start(const StartOptions& o) {
        sim = std::make_unique<CSimSubBoard>(o.sim);
        settingsPath = dir.File(QStringLiteral("Voltaris.ini"));
        if (!o.settings.isEmpty()) {
            QFile f(settingsPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(o.settings);
        }
        VoltarisDlgOptions options;
        options.transport = sim.get();
        options.deviceEvents = sim.get();
        options.prompts = &prompts;
        options.tick = o.tickSource ? o.tickSource : o.manualTick ? &tick : nullptr;
        options.settingsPath = settingsPath;
        options.journalPath = dir.File(QStringLiteral("Recovery.log"));
        options.snapshotFolder = SnapshotFolder();
        options.commandTail = o.tail;
        options.keys = o.keys;
        dlg = std::make_unique<CVoltarisDlg>(options);
    }
    void Start() { Start(StartOptions{}); }

    void TearDown() override {
        dlg.reset();
        sim.reset();
    }

    // Processes events until `done` holds; false after `ms` milliseconds.
    static bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > ms) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return true;
    }
    // Processes events for `ms` milliseconds.
    static void Settle(int ms) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    }

    // The test's own IC snapshots and flash-write history.
    QString SnapshotFolder() const { return dir.File(QStringLiteral("snapshots")); }

    bool WaitForDetection() {
        return WaitFor([&] { return !dlg->StatusText(4).isEmpty(); });
    }

    // Reports written to the sub board with the given command code in P0.
    std::vector<HidReport> WrittenWithCode(uint8_t code) const {
        std::vector<HidReport> out;
        for (const auto& w : sim->WrittenReports()) {
            if (w.Report[1] == code) {
                out.push_back(w.Report);
            }
        }
        return out;
    }

    QString Cell(int row, int column) const {
        return dlg->ListModel()->data(dlg->ListModel()->index(row, column)).toString();
    }
    QColor Color(int row, int column, int role) const {
        return dlg->ListModel()->data(dlg->ListModel()->index(row, column), role).value<QColor>();
    }
    int Rows() const { return dlg->ListModel()->rowCount(); }
    bool Enabled(int id) const { return dlg->Control(id)->isEnabled(); }
    void Click(int id) { dlg->Button(id)->click(); }

    CTestDir dir;
    QString settingsPath;
    CScriptedPrompts prompts;
    CManualTick tick{1000};
    std::unique_ptr<CSimSubBoard> sim;
    std::unique_ptr<CVoltarisDlg> dlg;
};
