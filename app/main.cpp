// The application: chooses the sub board (the real HID device, or the simulated one with
// --simulate), runs the main window until it is closed, and ends the process.

#include "app/KeysAtStart.h"
#include "app/OperatingMode.h"
#include "app/VoltarisDlg.h"
#include "common/Version.h"
#include "common/VersionInfo.h"
#include "common/ui/FirstPaintReport.h"
#include "link/HidDevice.h"
#include "link/UdevDeviceWatcher.h"
#include "sim/SimSubBoard.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    const LaunchOptions launch = ParseLaunchArguments(args);
    if (!launch.error.isEmpty()) {
        std::fprintf(stderr, "voltaris: %s\n", qPrintable(launch.error));
        return 2;
    }
    if (launch.help) {
        std::fputs(UsageText().toUtf8().constData(), stdout);
        return 0;
    }
    if (launch.version) {
        std::printf("%s%s\n", qPrintable(GetVersionText(kVersionProductName)),
                    qPrintable(GetVersionText(kVersionText)));
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Voltaris"));
    QApplication::setOrganizationName(QStringLiteral("Voltaris"));
    // Lets the desktop match the window with its installed entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(VOLTARIS_APP_ID));
    // Numbers on screen and in files always use "." as the decimal separator.
    std::setlocale(LC_NUMERIC, "C");

    std::unique_ptr<ISubBoardTransport> device;
    std::unique_ptr<IDeviceEventSource> events;
    IDeviceEventSource* eventSource = nullptr;
    if (launch.simulateModel) {
        SimOptions options;
        options.Model = *launch.simulateModel;
        auto sim = std::make_unique<CSimSubBoard>(options);
        eventSource = sim.get();
        device = std::move(sim);
    } else {
        device = std::make_unique<CHidDevice>();
        events = std::make_unique<CUdevDeviceWatcher>();
        eventSource = events.get();
    }

    VoltarisDlgOptions options;
    options.transport = device.get();
    options.deviceEvents = eventSource;
    options.commandTail = launch.tail;
    options.keys = QueryKeysAtStart();
    int result = 0;
    {
        CVoltarisDlg dlg(options);
        ReportFirstPaintIfAsked(&dlg); // start-up benchmark only
        dlg.show();
        result = QApplication::exec();
    }
    return result;
}
