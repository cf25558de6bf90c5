// The commands that talk to a sub board and do one thing: detect, read-word, write-word, flash,
// user-id, initial, list.

#include "cli/CliContext.h"
#include "cli/CliValues.h"
#include "cli/ExitStatus.h"
#include "cli/SnapshotProgressLine.h"
#include "common/TextFormat.h"
#include "device/InitialParameters.h"
#include "link/HidDevice.h"
#include "session/BoardCommands.h"
#include "session/BoardSession.h"
#include "session/Simulation.h"
#include "snapshot/FlashWriteGuard.h"

namespace {

// Prints what the prompts have not shown yet and returns the status.
int Report(CliContext& c, const BoardOutcome& outcome) {
    // Only a failed outcome is printed, and only when the prompts have not shown it already and
    // there is text to show. The status is returned whatever it is, so a success passes its own
    // status through.
    if (!outcome.Ok() && !outcome.shown && !outcome.message.isEmpty()) {
        c.prompts.Print(outcome.message);
    }
    return outcome.status;
}

} // namespace

std::optional<int> OpenSubBoard(CliContext& c, CBoardSession& s) {
    // The stop request polls the signal state and is set before the board is opened.
    s.SetStopRequest([] { return StopSignal() != 0; });
    // The simulation pointer is null for a real board.
    const BoardOutcome opened = OpenBoard(s, c.simulation);
    if (!opened.Ok()) {
        return Report(c, opened);
    }
    return std::nullopt;
}

void PrintText(const QString& text) {
    // stdout is flushed after each text, so results and the stderr lines of the prompts appear in
    // the order they were made.
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

void PrintLine(const QString& text) {
    PrintText(text + QLatin1Char('\n'));
}

int RunDetect(CliContext& c) {
    CBoardSession s(*c.transport, c.setting, c.prompts, c.wakeup, false);
    if (const auto status = OpenSubBoard(c, s)) {
        return *status;
    }
    // The model found by the detection is printed on stdout.
    PrintLine(ModelName(s.Model()));
    return kExitOk;
}

int RunReadWord(CliContext& c) {
    // The register is checked before connecting, so a bad argument ends the command without
    // touching the board.
    const auto reg = ParseHexValue(c.args.operands[0], 0xFF);
    if (!reg) {
        return c.Fail(kExitUsage,
                      QStringLiteral("REG must be hexadecimal 00 to FF: %1").arg(c.args.operands[0]));
    }
    CBoardSession s(*c.transport, c.setting, c.prompts, c.wakeup, false);
    if (const auto status = OpenSubBoard(c, s)) {
        return *status;
    }
    uint16_t value = 0;
    const BoardOutcome read = ReadWord(s, static_cast<uint8_t>(*reg), &value);
    if (read.Ok()) {
        // The word is printed as four hex digits only when it was read: 0x1a prints as "001a". A
        // failed read prints nothing on stdout and reports through Report.
        PrintLine(QFormat("%04x", static_cast<unsigned>(value)));
    }
    return Report(c, read);
}

int RunWriteWord(CliContext& c) {
    const auto reg = ParseHexValue(c.args.operands[0], 0xFF);
    if (!reg) {
        return c.Fail(kExitUsage,
                      QStringLiteral("REG must be hexadecimal 00 to FF: %1").arg(c.args.operands[0]));
    }
    const auto value = ParseHexValue(c.args.operands[1], 0xFFFF);
    if (!value) {
        return c.Fail(kExitUsage,
                      QStringLiteral("VALUE must be hexadecimal 0000 to FFFF: %1").arg(c.args.operands[1]));
    }
    CBoardSession s(*c.transport, c.setting, c.prompts, c.wakeup, false);
    if (const auto status = OpenSubBoard(c, s)) {
        return *status;
    }
    // A successful write prints nothing; only a failure is reported.
    return Report(c, WriteWord(s, static_cast<uint8_t>(*reg), static_cast<uint16_t>(*value)));
}

int RunFlash(CliContext& c) {
    std::optional<uint32_t> id;
    if (c.args.Has("id")) {
        id = ParseHexValue(c.args.Value("id"), 0xFFFFFFFF);
        if (!id) {
            return c.Fail(
                kExitUsage,
                QStringLiteral("--id must be 1 to 8 hexadecimal digits: %1").arg(c.args.Value("id")));
        }
    }
    // Questions asked during the write are answered Yes only when --yes is given, and the answer
    // must be set before the session exists.
    c.prompts.SetAssumeYes(c.args.Has("yes"));
    CBoardSession s(*c.transport, c.setting, c.prompts, c.wakeup, false);
    if (const auto status = OpenSubBoard(c, s)) {
        return *status;
    }
    // The guard: a snapshot before the write (kept in the snapshot store), the history line, and a
    // snapshot after a successful write. The command itself is the confirmation; what the window's
    // question would say goes to stderr.
    FlashGuardOptions guardOptions;
    // The window would ask for confirmation here; on the command line the command itself is the
    // confirmation.
    guardOptions.askConfirmation = false;
    guardOptions.goOnWithoutSnapshot = c.args.Has("go-on-without-snapshot");
    CFlashWriteGuard guard(s.Operations(), c.prompts, c.setting, c.settingsPath, CSnapshotStore(), guardOptions);
    // The guard's notes go to stderr as prompt lines.
    guard.onNote = [&c](const QString& note) { c.prompts.Print(note); };
    CCliSnapshotProgress progress(c.prompts);
    BoardOutcome written = FlashWrite(s, c.args.operands[0], id, c.simulation, &guard, &progress);
    // A refused write gets a message that names the missing --yes.
    if (written.refused) {
        written.message = QStringLiteral("Flash write not started: the ID change needs --yes");
    } else if (guard.LastStart() == FlashGuardStart::NoSnapshot) {
        written.message += QStringLiteral(" (--go-on-without-snapshot writes without one)");
    }
    // The success message goes to stdout; a failure goes through Report to stderr.
    if (written.Ok()) {
        PrintLine(written.message);
    }
    return Report(c, written);
}

int RunUserId(CliContext& c) {
    std::optional<uint32_t> wanted;
    if (c.args.Has("write")) {
        wanted = ParseHexValue(c.args.Value("write"), 0xFFFFFFFF);
        if (!wanted) {
            return c.Fail(
                kExitUsage,
                QStringLiteral("--write must be 1 to 8 hexadecimal digits: %1").arg(c.args.Value("write")));
        }
    }
    CBoardSession s(*c.transport, c.setting, c.prompts, c.wakeup, false);
    if (const auto status = OpenSubBoard(c, s)) {
        return *status;
    }
    // Without --write there is no write to make, and the default outcome is not reported as a
    // failure below.
    const BoardOutcome written = wanted ? WriteUserId(s, *wanted) : BoardOutcome{};
    // As the dialog does: the ID is read back whatever the write gave.
    uint32_t readBack = 0;
    const BoardOutcome read = ReadUserId(s, &readBack);
    if (read.Ok()) {
        // The read-back ID is printed as eight hex digits whenever it was read, even when the
        // write failed.
        PrintLine(QFormat("%08x", readBack));
    }
    // A failed write is reported before a failed read, so the status of the write wins.
    if (!written.Ok()) {
        return Report(c, written);
    }
    if (!read.Ok()) {
        return Report(c, read);
    }
    // The change line is printed only when a write was asked for and both steps succeeded.
    if (wanted) {
        PrintLine(QStringLiteral("User ID Changed."));
    }
    return kExitOk;
}

int RunInitial(CliContext& c) {
    const bool read = c.args.Has("read");
    const bool write = c.args.Has("write");
    // Exactly one of --read and --write is needed; giving both and giving neither are refused
    // alike.
    if (read == write) {
        return c.Fail(kExitUsage, QStringLiteral("initial needs either --read or --write FILE.bin"));
    }
    if (write && c.args.Has("save")) {
        return c.Fail(kExitUsage, QStringLiteral("--save goes with --read"));
    }
    InitialParameterTable table{};
    // The file is loaded before connecting, so a bad file fails without touching the board.
    if (write) {
        if (const BoardOutcome loaded = LoadInitialDataFile(c.args.Value("write"), &table); !loaded.Ok()) {
            return Report(c, loaded);
        }
    }

    CBoardSession s(*c.transport, c.setting, c.prompts, c.wakeup, false);
    if (const auto status = OpenSubBoard(c, s)) {
        return *status;
    }
    if (write) {
        const BoardOutcome written = WriteInitialParameters(s, table);
        if (written.Ok()) {
            PrintLine(written.message);
        }
        return Report(c, written);
    }

    if (const BoardOutcome got = ReadInitialParameters(s, &table); !got.Ok()) {
        return Report(c, got);
    }
    // The table and the field list share their order: field i labels table[i]. Hex fields print as
    // 0x plus four digits, and the others as signed decimals.
    const auto& fields = InitialFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const QString value =
            fields[i].hex ? QFormat("0x%04x", table[i]) : QFormat("%d", static_cast<int>(table[i]));
        PrintLine(QStringLiteral("%1: %2").arg(QString::fromUtf8(fields[i].label), value));
    }
    if (c.args.Has("save")) {
        // The read values have already been printed, but a table that fails the check is not
        // saved.
        if (const BoardOutcome checked = CheckInitialParameters(table); !checked.Ok()) {
            return Report(c, checked);
        }
        QString error;
        if (!SaveInitialDataFile(c.args.Value("save"), BuildInitialDataBlock(table), &error)) {
            return c.Fail(kExitFailed, error);
        }
        PrintLine(QStringLiteral("Save Initila Data File. "));
    }
    return kExitOk;
}

int RunList(CliContext& c) {
    // With --simulate, the simulated board is listed only when it is found, with "-" where a
    // serial would be.
    if (c.simulation) {
        if (c.transport->FindDevice() != 0) {
            PrintLine(c.transport->DevicePath() + QStringLiteral("\t-"));
        }
        return kExitOk;
    }
    // Real boards are listed through a fresh HID device rather than the command's transport, so no
    // board is opened.
    CHidDevice device;
    std::vector<HidInterfaceEntry> boards;
    if (!device.ListSubBoards(boards)) {
        return c.Fail(kExitFailed, QStringLiteral("The HID devices cannot be listed"));
    }
    for (const HidInterfaceEntry& b : boards) {
        // Each board is listed as its path, a tab and its serial, or "-" when the serial is empty;
        // with no boards nothing is printed and the status is still OK.
        PrintLine(QString::fromStdString(b.Path) + QLatin1Char('\t') +
                  (b.Serial.empty() ? QStringLiteral("-") : QString::fromStdString(b.Serial)));
    }
    return kExitOk;
}
