#pragma once
// What every command of voltaris-cli works with: the parsed command line, the settings (with the
// command line's overrides applied, never saved unless the command is "settings"), the prompts, the
// wake-up pipe of the event loop and the sub board (real, or simulated with --simulate).

#include "cli/CliArguments.h"
#include "cli/CliPrompts.h"
#include "cli/LogInput.h"
#include "session/Wakeup.h"
#include "settings/IniSetting.h"

#include <QString>

#include <memory>
#include <optional>

class CSimulation;
class ISubBoardTransport;

struct CliContext {
    CliArguments args;
    QString settingsPath;
    CIniSetting setting;
    CCliPrompts prompts;
    CWakeup wakeup;
    CSimulation* simulation = nullptr; // with --simulate
    ISubBoardTransport* transport = nullptr;
    std::unique_ptr<CLogPreload> preload; // the command's log file, already being read

    // Prints the reason on stderr and returns `status`.
    int Fail(int status, const QString& reason) {
        prompts.Print(reason);
        return status;
    }
};

// Text on stdout, as it stands (PrintText) or as a line.
void PrintText(const QString& text);
void PrintLine(const QString& text);

class CBoardSession;
// Connects and waits for the IC detection. Returns an exit status when the command cannot go on (it
// has printed why): no sub board, or no answer to the detection, since a board that does not answer
// that answers nothing else either. Nothing when the command can go on.
std::optional<int> OpenSubBoard(CliContext& c, CBoardSession& s);

// The commands; each returns the exit status.
int RunDetect(CliContext& c);
int RunMeasure(CliContext& c);
int RunReadWord(CliContext& c);
int RunWriteWord(CliContext& c);
int RunFlash(CliContext& c);
int RunUserId(CliContext& c);
int RunInitial(CliContext& c);
int RunList(CliContext& c);
int RunSnapshot(CliContext& c);
int RunDiff(CliContext& c);
int RunRestore(CliContext& c);
int RunFlashInfo(CliContext& c);
int RunConvert(CliContext& c);
int RunStats(CliContext& c);
int RunPlot(CliContext& c);
int RunSettings(CliContext& c);
int RunSimulateLog(CliContext& c);
int RunAccuracy(CliContext& c);
