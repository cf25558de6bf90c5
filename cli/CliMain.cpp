#include "cli/CliMain.h"

#include "cli/CliContext.h"
#include "cli/CliValues.h"
#include "cli/ExitStatus.h"
#include "cli/Usage.h"
#include "common/VersionInfo.h"
#include "link/HidDevice.h"
#include "session/Simulation.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

#include <clocale>
#include <cstdio>
#include <memory>

namespace {

using Runner = int (*)(CliContext&);

struct CommandEntry {
    const char* name;
    Runner run;
    bool device; // talks to a sub board
};

const CommandEntry kRunners[] = {
    {"detect", RunDetect, true},        {"measure", RunMeasure, true},    {"read-word", RunReadWord, true},
    {"write-word", RunWriteWord, true}, {"flash", RunFlash, true},        {"user-id", RunUserId, true},
    {"initial", RunInitial, true},      {"list", RunList, true},          {"flash-info", RunFlashInfo, false},
    {"convert", RunConvert, false},     {"settings", RunSettings, false}, {"stats", RunStats, false},
    {"plot", RunPlot, false},           {"accuracy", RunAccuracy, false},
    {"simulate-log", RunSimulateLog, false},
    {"snapshot", RunSnapshot, true},    {"diff", RunDiff, false},         {"restore", RunRestore, true},
};

// --period, --clock and --type over the settings file's values; an error text when one is wrong.
QString ApplyCommOverrides(const CliArguments& a, CIniSetting& setting) {
    if (a.Has("period")) {
        const auto period = ParseDecimal(a.Value("period"), 1, 300);
        if (!period) {
            return QStringLiteral("--period must be 1 to 300 seconds: %1").arg(a.Value("period"));
        }
        setting.ReceiveInterval = static_cast<uint16_t>(*period);
    }
    if (a.Has("clock")) {
        const auto clock = ParseDecimal(a.Value("clock"), 100, 400);
        if (!clock || (*clock != 100 && *clock != 400)) {
            return QStringLiteral("--clock must be 100 or 400: %1").arg(a.Value("clock"));
        }
        setting.I2cClock = static_cast<uint16_t>(*clock);
    }
    if (a.Has("type")) {
        const auto type = ParseCommType(a.Value("type"));
        if (!type) {
            return QStringLiteral("--type must be I2C or SOLO: %1").arg(a.Value("type"));
        }
        setting.CommType = *type;
    }
    return {};
}

// A GUI application started outside a desktop session (a cron job, SSH) warns that it has no
// runtime folder and goes on with one of its own; a command that only draws a file has no use for it,
// and its output should say only what the command did.
QtMessageHandler g_previousHandler = nullptr;

void DropRuntimeDirWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) {
        return;
    }
    if (g_previousHandler) {
        g_previousHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
    }
}

void QuietRuntimeDirWarning() {
    g_previousHandler = qInstallMessageHandler(DropRuntimeDirWarning);
}

} // namespace

int RunCli(int argc, char** argv) {
    CliContext c;
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    c.args = ParseCliArguments(args);

    // The application object gives the program's folder, where the settings file lives. Drawing a
    // picture needs the graph's fonts, hence a GUI application; it never shows a window, so it runs on
    // the offscreen platform whatever the environment names, and needs no display.
    std::unique_ptr<QCoreApplication> app;
    const bool draws = c.args.command == QLatin1String("plot") ||
                       (c.args.command == QLatin1String("accuracy") && (c.args.Has("report") || c.args.Has("plot")));
    if (draws && !c.args.help && c.args.error.isEmpty()) {
        // The file is read while the GUI application starts (a command line that is wrong after all
        // stops the read at once). Qt takes the first thread that asks for its thread data as the
        // main thread, so this one asks before the reading thread exists.
        QThread::currentThread();
        c.preload = std::make_unique<CLogPreload>(c.args.operands[0]);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QuietRuntimeDirWarning();
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Numbers in files and on the terminal always use "." as the decimal separator.
    std::setlocale(LC_NUMERIC, "C");

    if (!c.args.error.isEmpty()) {
        return c.Fail(kExitUsage, c.args.error);
    }
    if (c.args.help) {
        std::fputs(CliUsage(c.args.command).toLocal8Bit().constData(), stdout);
        return kExitOk;
    }
    if (c.args.version) {
        PrintLine(GetVersionText(kVersionProductName) + GetVersionText(kVersionText));
        return kExitOk;
    }

    c.settingsPath = c.args.settingsPath.isEmpty() ? GetIniFilePath() : c.args.settingsPath;
    c.setting.Load(c.settingsPath);
    if (const QString error = ApplyCommOverrides(c.args, c.setting); !error.isEmpty()) {
        return c.Fail(kExitUsage, error);
    }

    const CommandEntry* entry = nullptr;
    for (const CommandEntry& e : kRunners) {
        if (c.args.command == QLatin1String(e.name)) {
            entry = &e;
        }
    }
    if (!entry) {
        return c.Fail(kExitUsage, QStringLiteral("unknown command: %1").arg(c.args.command));
    }

    QString error;
    const std::unique_ptr<CSimulation> simulation = CSimulation::Create(c.args.simulate, c.args.simulateOptions, c.args.device, &error);
    if (!error.isEmpty()) {
        return c.Fail(kExitUsage, error);
    }
    if (!entry->device) {
        return entry->run(c);
    }

    std::unique_ptr<CHidDevice> hid;
    if (simulation) {
        if (!simulation->Prepare(&error)) {
            return c.Fail(kExitUsage, error);
        }
        c.simulation = simulation.get();
        c.transport = &simulation->Board();
    } else {
        hid = std::make_unique<CHidDevice>();
        hid->SetDeviceChoice(c.args.device.toStdString());
        c.transport = hid.get();
    }
    InstallStopSignals(c.wakeup);
    int status = entry->run(c);
    if (simulation && !simulation->SaveRecord(&error)) {
        status = c.Fail(kExitFailed, error);
    }
    return status;
}
