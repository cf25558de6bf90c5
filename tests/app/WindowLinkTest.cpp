// The sub board coming and going while the window runs, and the demo modes' samples.

#include "tests/app/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QThread>

namespace {

using WindowLink = WindowFixture;

// Another HID device arriving and leaving must leave the sub board's connection as it was.
// ClearRecord empties the board's write history first, so the empty WrittenReports check means
// nothing at all was sent to it. Settle then gives any queued device-change handling 200 ms to
// run.
TEST_F(WindowLink, OtherHidDevicesChangeNothing) {
    Start();
    ASSERT_TRUE(WaitForDetection());
    sim->ClearRecord();
    sim->PlugInOtherDevice();
    sim->UnplugOtherDevice();
    Settle(200);
    EXPECT_EQ(dlg->StatusText(3), QStringLiteral("USB Connected"));
    EXPECT_EQ(dlg->StatusText(4), QStringLiteral("Detect : QX81A"));
    EXPECT_TRUE(sim->WrittenReports().empty());
    EXPECT_TRUE(dlg->Receiver().IsRunning());
}

// The board starts unplugged as a QX81B. Status pane 3 already reads "USB Connected" when PlugIn
// returns, before any event is processed, and exactly three CMD_SET_COMM reports have been written
// by then. Detection of the model follows later, through events.
TEST_F(WindowLink, PluggingInConnectsAndDetects) {
    StartOptions o;
    o.sim.PluggedIn = false;
    o.sim.Model = kSimModelQX81B;
    Start(o);
    EXPECT_EQ(dlg->StatusText(3), QString());
    sim->PlugIn();
    EXPECT_EQ(dlg->StatusText(3), QStringLiteral("USB Connected"));
    ASSERT_EQ(WrittenWithCode(CMD_SET_COMM).size(), 3u);
    ASSERT_TRUE(WaitForDetection());
    EXPECT_EQ(dlg->StatusText(4), QStringLiteral("Detect : QX81B"));
    EXPECT_EQ(Rows(), 1) << "the communication message row";
}

TEST_F(WindowLink, UnpluggingWhileIdleClearsThePanesSilently) {
    Start();
    ASSERT_TRUE(WaitForDetection());
    sim->Unplug();
    // Waits for the device to be closed first; the settle below then outlasts kRemovalNoticeBound,
    // so the later removal notice has been handled as well.
    ASSERT_TRUE(WaitFor([&] { return !sim->IsOpen(); }));
    Settle(CSimSubBoard::kRemovalNoticeBound.count() + 100); // the removal notification too
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(dlg->StatusText(3), QString());
    EXPECT_EQ(dlg->StatusText(4), QString());
    EXPECT_EQ(dlg->StatusText(0), QString());
    EXPECT_FALSE(dlg->Receiver().IsRunning());
    EXPECT_FALSE(sim->IsOpen());
    // With no board, Start (1000) stays enabled, and a click on it gives "Sub board was not found"
    // as the only message.
    ASSERT_TRUE(Enabled(1000));
    Click(1000);
    EXPECT_EQ(prompts.MessageTexts(), QStringList{QStringLiteral("Sub board was not found")});

    // Back again: connected and detected once more.
    sim->ClearRecord();
    // The write history was cleared just above, so the three CMD_SET_COMM reports counted next
    // belong to this reconnection only.
    sim->PlugIn();
    EXPECT_EQ(dlg->StatusText(3), QStringLiteral("USB Connected"));
    EXPECT_EQ(WrittenWithCode(CMD_SET_COMM).size(), 3u);
    // On failure, the message shows how many CMD_READ_WORD reports went out and whether the
    // receiver runs.
    EXPECT_TRUE(WaitForDetection()) << WrittenWithCode(CMD_READ_WORD).size() << " reads, receiver " << dlg->Receiver().IsRunning();
}

// With ReceiveInterval=1 the records come about a second apart. After two of them the unplug ends
// the measurement with one warning, captioned "error". Start is enabled again and Stop (1001)
// disabled, and the 300 ms settle proves no record is appended after the loss.
TEST_F(WindowLink, UnpluggingDuringAMeasurementKeepsTheRecords) {
    StartOptions o;
    o.settings = "[Comm]\r\nReceiveInterval=1\r\n";
    Start(o);
    ASSERT_TRUE(WaitForDetection());
    Click(1000);
    ASSERT_TRUE(WaitFor([&] { return dlg->Records().size() >= 2; }));
    sim->Unplug();
    ASSERT_TRUE(WaitFor([&] { return !dlg->IsMeasuring(); }));
    const size_t kept = dlg->Records().size();
    EXPECT_EQ(prompts.MessageTexts(), QStringList{QStringLiteral("Disconnect the USB device")});
    EXPECT_EQ(prompts.Messages()[0].caption, QStringLiteral("error"));
    EXPECT_EQ(prompts.Messages()[0].icon, PromptIcon::Warning);
    EXPECT_FALSE(dlg->IsMeasuring());
    EXPECT_TRUE(Enabled(1000));
    EXPECT_FALSE(Enabled(1001));
    Settle(300);
    EXPECT_EQ(dlg->Records().size(), kept);
    EXPECT_GE(kept, 2u);
}

TEST_F(WindowLink, PulledOutAndBackInBeforeTheLossIsHandledEndsConnected) {
    // udev's removal and arrival can reach the window before the receive thread's queued notice of
    // the failed read: the board that came back must end up connected all the same.
    Start();
    ASSERT_TRUE(WaitForDetection());
    sim->Unplug();
    // Polls up to 500 × 10 ms = 5 s for the receiver's loss flag, without running the event loop.
    for (int i = 0; i < 500 && !dlg->Receiver().HasLostDevice(); ++i) {
        QThread::msleep(10); // no events handled meanwhile: the loss notice stays queued
    }
    ASSERT_TRUE(dlg->Receiver().HasLostDevice());
    sim->ClearRecord();
    sim->PlugIn(); // the removal notice on its way, then the arrival
    dlg->OnDeviceChange(DeviceEvent::Arrival); // as a udev event handled before the queued notice
    ASSERT_TRUE(WaitForDetection());
    Settle(CSimSubBoard::kRemovalNoticeBound.count() + 100); // every notice still queued
    EXPECT_EQ(dlg->StatusText(3), QStringLiteral("USB Connected"));
    EXPECT_EQ(dlg->StatusText(4), QStringLiteral("Detect : QX81A"));
    EXPECT_TRUE(sim->IsOpen());
    EXPECT_TRUE(dlg->Receiver().IsRunning());
    // Once every queued notice has run, the loss flag is cleared on the reconnected board and no
    // prompt was shown.
    EXPECT_FALSE(dlg->Receiver().HasLostDevice());
    EXPECT_TRUE(prompts.Messages().empty());
}

// A removal request closes the device and clears status pane 3 before PlugIn-style event
// processing is needed. The unplug that follows shows no message.
TEST_F(WindowLink, RemovalRequestDisconnectsAndTheLaterRemovalIsIgnored) {
    Start();
    ASSERT_TRUE(WaitForDetection());
    sim->RaiseRemovalRequest();
    EXPECT_EQ(dlg->StatusText(3), QString());
    EXPECT_FALSE(sim->IsOpen());
    sim->Unplug(); // the removal-complete notification finds no open device
    Settle(CSimSubBoard::kRemovalNoticeBound.count() + 100);
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(dlg->StatusText(3), QString());
}

TEST_F(WindowLink, RemovalFromInsideADrainDoesNotDeadlock) {
    Start();
    ASSERT_TRUE(WaitForDetection());
    // The measuring flag is set directly, so the queued ANS_COMM_ERROR goes through the
    // measurement path whose drain shows the "Communication error" box.
    dlg->LinkState().m_bMeasuring.store(1);
    ReportPayload error{};
    error[0] = ANS_COMM_ERROR;
    // While the "Communication error" box of a drain is open, the receive thread reads a report and
    // waits for the queue lock the drain holds; then the board goes away.
    QElapsedTimer timer;
    // Runs while that box is shown. It injects an ANS_WORD report (byte 1 is the code, as in
    // WrittenWithCode), then sleeps 200 ms so the receive thread is blocked on the lock. Only then
    // does it start the timer and unplug.
    prompts.QueueWhileShown([&] {
        HidReport word{};
        word[1] = ANS_WORD;
        word[2] = 0x10;
        sim->InjectReport(word);
        QThread::msleep(200);
        timer.start();
        sim->Unplug(UnplugOrder::RemovalFirst); // handled inside the box
    });
    dlg->Receiver().QueueForTest(error);
    // timer.isValid() holds only once the callback has reached the unplug, so an empty status from
    // earlier cannot satisfy the wait.
    ASSERT_TRUE(WaitFor([&] { return timer.isValid() && dlg->StatusText(3).isEmpty(); }, 15000));
    EXPECT_LT(timer.elapsed(), 5000) << "stopping the thread must not wait for the held lock";
    EXPECT_FALSE(dlg->Receiver().IsRunning());
    EXPECT_EQ(prompts.MessageTexts().first(), QStringLiteral("Communication error"));
}

// In demo mode 2, plugging in opens nothing and Start gives one record at once. The unplug does
// not end the measurement, and the final Stop click leaves no measurement running into TearDown.
TEST_F(WindowLink, DemoModeTwoIgnoresTheSubBoard) {
    StartOptions o;
    o.tail = QStringLiteral("-demo2");
    o.sim.PluggedIn = false;
    Start(o);
    EXPECT_EQ(dlg->StatusText(3), QString());
    sim->PlugIn();
    EXPECT_EQ(dlg->StatusText(3), QString()) << "no connection after the start";
    EXPECT_FALSE(sim->IsOpen());
    Click(1000);
    EXPECT_TRUE(dlg->IsMeasuring()) << "demo mode 2 needs no sub board";
    EXPECT_EQ(dlg->Records().size(), 1u);
    sim->Unplug();
    Settle(CSimSubBoard::kRemovalNoticeBound.count() + 100);
    EXPECT_TRUE(dlg->IsMeasuring());
    EXPECT_TRUE(prompts.Messages().empty());
    Click(1001);
}

TEST_F(WindowLink, DemoSamplesComeOnAPreciseTimerOfThePeriod) {
    // A coarse timer may fire 5 % early: two samples of a 1 s period could carry the same second.
    for (const char* period : {"1", "300"}) {
        StartOptions o;
        o.tail = QStringLiteral("-demo2");
        o.sim.PluggedIn = false;
        o.settings = QByteArray("[Comm]\r\nReceiveInterval=") + period + "\r\n";
        Start(o);
        Click(1000);
        EXPECT_TRUE(dlg->DemoTimer().isActive());
        EXPECT_EQ(dlg->DemoTimer().timerType(), Qt::PreciseTimer);
        EXPECT_EQ(dlg->DemoTimer().interval(), QByteArray(period).toInt() * 1000);
        EXPECT_EQ(dlg->Records().size(), 1u) << "the first sample comes at once";
        Click(1001);
        EXPECT_FALSE(dlg->DemoTimer().isActive());
        // Each period gets a fresh window and board. The next Start rewrites Voltaris.ini in the
        // same folder.
        TearDown();
    }
}

// Demo mode 1 keeps the board plugged in but has no receive thread. After two samples the unplug
// stops the measurement with the disconnect warning. The 1500 ms settle is longer than the 1 s
// period, and no report is ever written to the board.
TEST_F(WindowLink, DemoModeOneStopsItsSamplesWhenTheBoardGoes) {
    StartOptions o;
    o.tail = QStringLiteral("-demo1");
    o.settings = "[Comm]\r\nReceiveInterval=1\r\n";
    Start(o);
    EXPECT_FALSE(dlg->Receiver().IsRunning()) << "no receive thread in the demo modes";
    Click(1000);
    ASSERT_TRUE(WaitFor([&] { return dlg->Records().size() >= 2; }));
    sim->Unplug(); // no receive thread in this mode: only the removal notification tells
    ASSERT_TRUE(WaitFor([&] { return !dlg->IsMeasuring(); }));
    EXPECT_EQ(prompts.MessageTexts(), QStringList{QStringLiteral("Disconnect the USB device")});
    const size_t kept = dlg->Records().size();
    Settle(1500);
    EXPECT_EQ(dlg->Records().size(), kept) << "the demo samples stopped";
    EXPECT_TRUE(sim->WrittenReports().empty());
}

TEST_F(WindowLink, DemoSamplesComeFromDemoTxtInTheCurrentFolder) {
    const QString previous = QDir::currentPath();
    // The working folder is switched only around Start and the Start/Stop clicks that read
    // Demo.txt, then restored.
    QDir::setCurrent(dir.Path());
    {
        QFile demo(dir.File(QStringLiteral("Demo.txt")));
        ASSERT_TRUE(demo.open(QIODevice::WriteOnly));
        demo.write("<<Title>> Date/Time,RSOC[%],Temp[C]\r\n"
                   "2021/03/04 05:06:07,80,25.3,3850,0,24.1,0,3900,3800,0\r\n"
                   "2021/03/04 05:06:08,79,25.4,3849,0,24.2,0,3899,3799,0\r\n");
    }
    StartOptions o;
    o.tail = QStringLiteral("-demo2");
    o.sim.PluggedIn = false;
    o.settings = "[Comm]\r\nReceiveInterval=1\r\n";
    Start(o);
    Click(1000);
    ASSERT_TRUE(WaitFor([&] { return dlg->Records().size() >= 3; }));
    Click(1001);
    QDir::setCurrent(previous);
    const auto& r = dlg->Records();
    EXPECT_EQ(r[0].Rsoc, 80u);
    EXPECT_EQ(r[1].Rsoc, 79u);
    EXPECT_EQ(r[2].Rsoc, 80u) << "the file is replayed in a loop";
    EXPECT_EQ(r[0].Volt, 3850);
    EXPECT_EQ(r[0].MaxCellVolt, 3900);
    // The RSOC edit shows the newest sample. The edit 1010 shows the sixth field, "24.1", of the
    // replayed line.
    EXPECT_EQ(dlg->Edit(1004)->text(), QString::number(r.back().Rsoc));
    EXPECT_EQ(dlg->Edit(1010)->text(), QStringLiteral("24.1"));
    EXPECT_EQ(dlg->BatteryBitmapId(), 133);

    // A second measurement continues where the first stopped.
    QDir::setCurrent(dir.Path());
    // After three samples the next unread line is the second one, so the new measurement's first
    // record has RSOC 79.
    Click(1000);
    QDir::setCurrent(previous);
    EXPECT_EQ(dlg->Records().back().Rsoc, 79u);
    Click(1001);
}

} // namespace
