#include "cli/CliMain.h"

#include "cli/CliContext.h"
#include "cli/CliValues.h"
#include "cli/ExitStatus.h"
#include "cli/Simulation.h"
#include "cli/Usage.h"
#include "common/VersionInfo.h"
#include "link/HidDevice.h"

#include <QCoreApplication>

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
    {"convert", RunConvert, false},     {"settings", RunSettings, false},
    {"simulate-log", RunSimulateLog, false},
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

} // namespace

int RunCli(int argc, char** argv) {
    QCoreApplication app(argc, argv); // for the program's folder, where the settings file lives
    // Numbers in files and on the terminal always use "." as the decimal separator.
    std::setlocale(LC_NUMERIC, "C");

    CliContext c;
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    c.args = ParseCliArguments(args);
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
    const std::unique_ptr<CSimulation> simulation = CSimulation::Create(c.args, &error);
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
