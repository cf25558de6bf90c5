/*
 * Implements each sub-board command as a sequence of calls on CBoardSession and its
 * CDeviceOperations, and turns their side effects into a BoardOutcome. Most commands note the
 * prompts' MessageCount before acting and treat a changed count as failure; Failure then reuses
 * the last prompt text as the message. FlashWrite pumps the session until the device operations
 * stop writing, and FlashResultStatus maps the result text left in the session to a status. For
 * one FlashWrite, CFlashEndToGuard routes the transfer's end-of-write callback to a
 * CFlashWriteGuard.
 */
#include "session/BoardCommands.h"

#include "common/TextFormat.h"
#include "device/FlashFile.h"
#include "device/InitialParameters.h"
#include "session/BoardSession.h"
#include "session/Simulation.h"
#include "snapshot/FlashWriteGuard.h"

#include <QFile>

#include <chrono>

namespace {

// The outcome of an operation that may have told the user why it failed through the prompts since
// `messagesBefore`: then with that text, else with `text`. One that failed while the board went away
// failed because it went away.
BoardOutcome Failure(CBoardSession& s, int status, int messagesBefore, const QString& text = QString()) {
    BoardOutcome outcome;
    // A board that went away overrides the given status: a write failing with kExitFailed after
    // the device vanished reports kExitDisconnected.
    outcome.status = s.IsGone() ? kExitDisconnected : status;
    // A changed count means the operation raised its own prompt, so its text is reused and marked
    // shown, since the user has seen it already.
    if (s.Prompts().MessageCount() != messagesBefore) {
        outcome.message = s.Prompts().LastMessage();
        outcome.shown = true;
    } else {
        outcome.message = text;
    }
    return outcome;
}

BoardOutcome Plain(int status, const QString& text) {
    BoardOutcome outcome;
    outcome.status = status;
    // The text passes through OneLine because a BoardOutcome message is one line.
    outcome.message = OneLine(text);
    return outcome;
}

BoardOutcome RequireQX81C(CBoardSession& s) {
    if (s.Model() == IC_QX81C) {
        // An empty outcome is success, because status defaults to kExitOk.
        return {};
    }
    // IC_NONE is spelled "none" in the message instead of going through ModelName.
    const QString model = s.Model() == IC_NONE ? QStringLiteral("none") : ModelName(s.Model());
    return Plain(kExitFailed, QStringLiteral("Initial data needs a QX81C (detected: %1)").arg(model));
}

// The status for the text the result field shows when a flash write has ended.
int FlashResultStatus(const QString& text, bool i2cErrorShown) {
    // Only these exact texts map directly; any other text, an empty one included, falls through to
    // the watchdog case below.
    if (text == QLatin1String("Flash write success")) {
        return kExitOk;
    }
    if (text == QLatin1String("Verify error")) {
        return kExitVerifyError;
    }
    if (text == QLatin1String("USB communication error")) {
        return kExitDisconnected;
    }
    if (text == QLatin1String("I2C communication error")) {
        return kExitI2cError;
    }
    // An I2C error the write never recovered from is its cause, though the watchdog ended it.
    return i2cErrorShown ? kExitI2cError : kExitFlashAborted;
}

// A flash write's end is bounded by its watchdog; this only guards against a board that keeps
// acknowledging forever.
constexpr auto kFlashWriteLimit = std::chrono::minutes(10);

} // namespace

BoardOutcome OpenBoard(CBoardSession& s, CSimulation* simulation) {
    if (!s.Connect()) {
        return Plain(kExitNotFound, QStringLiteral("Sub board was not found"));
    }
    if (!s.WaitForDetection(kDetectWaitMs)) {
        // A stop request is checked before the gone state, so a stopped wait reads as interrupted
        // even if the board also vanished.
        if (s.StopRequested()) {
            return Plain(kExitInterrupted, QStringLiteral("Interrupted"));
        }
        return s.IsGone() ? Plain(kExitDisconnected, QStringLiteral("Disconnect the USB device"))
                          : Plain(kExitNoAnswer, QStringLiteral("No answer from the sub board"));
    }
    // The simulation hook runs only after detection has succeeded.
    if (simulation) {
        simulation->AfterDetection();
    }
    return {};
}

BoardOutcome ReadWord(CBoardSession& s, uint8_t reg, uint16_t* value) {
    const int messages = s.Prompts().MessageCount();
    CRegisterAccess& registers = s.Operations().Registers();
    // The register number goes into the read-register control as two hex digits (0x0A gives "0A").
    s.SetControlText(kIdReadRegister, QFormat("%02X", static_cast<unsigned>(reg)));
    // Only Answered leaves a value to copy. A cancelled read counts as a communication error, and
    // NoAnswer falls through to the report below.
    switch (registers.ReadRegisterWaiting(reg, kRequestUserId)) {
    case CRegisterAccess::ReadOutcome::Answered:
        *value = registers.m_wRegisterValue;
        return {};
    case CRegisterAccess::ReadOutcome::Cancelled:
        return Failure(s, kExitCommError, messages, QStringLiteral("Communication error"));
    case CRegisterAccess::ReadOutcome::NoAnswer:
        break;
    }
    // ReportNoAnswer may show a prompt, which Failure then picks up through the message count
    // taken on entry.
    registers.ReportNoAnswer(reg);
    return Failure(s, kExitNoAnswer, messages);
}

BoardOutcome WriteWord(CBoardSession& s, uint8_t reg, uint16_t value) {
    s.SetControlText(kIdWriteRegister, QFormat("%02X", static_cast<unsigned>(reg)));
    // The data goes in as four hex digits (300 gives "012C").
    s.SetControlText(kIdWriteData, QFormat("%04X", static_cast<unsigned>(value)));
    s.Operations().OnWriteWord();
    // Nothing is waited for here, so the only failure this can see is the board going away.
    return s.IsGone() ? Plain(kExitDisconnected, QStringLiteral("Disconnect the USB device")) : BoardOutcome{};
}

BoardOutcome ReadUserId(CBoardSession& s, uint32_t* id) {
    const int messages = s.Prompts().MessageCount();
    *id = s.Operations().ReadUserId();
    if (s.Prompts().MessageCount() != messages) {
        return Failure(s, kExitNoAnswer, messages);
    }
    return {};
}

BoardOutcome WriteUserId(CBoardSession& s, uint32_t id) {
    const int messages = s.Prompts().MessageCount();
    if (s.Operations().WriteUserId(id) != 0) {
        // A message the write showed is not its result: that is said here.
        BoardOutcome failed = Failure(s, kExitFailed, messages);
        failed.message = QStringLiteral("User ID Write Failed.");
        failed.shown = false;
        return failed;
    }
    return {};
}

BoardOutcome CheckInitialParameters(const InitialParameterTable& table) {
    const auto& fields = InitialFields();
    // Fields are checked in table order, and the first rejected field ends the check, so only its
    // message is returned.
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!InitialValueAccepted(static_cast<int>(i), table[i])) {
            return Plain(kExitFailed, QString::fromUtf8(fields[i].message));
        }
    }
    return {};
}

BoardOutcome LoadInitialDataFile(const QString& path, InitialParameterTable* table) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Plain(kExitFailed, QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    }
    // Reading one byte past the block size catches oversized files as well as short ones: with a
    // 128-byte block, a 127-byte or a 200-byte file both fail.
    const QByteArray bytes = file.read(kFlashBlockSize + 1);
    if (bytes.size() != static_cast<qsizetype>(kFlashBlockSize)) {
        return Plain(kExitFailed, QStringLiteral("An initial data file holds 128 bytes: %1").arg(path));
    }
    for (size_t i = 0; i < table->size(); ++i) {
        (*table)[i] = ReadFlashWord(reinterpret_cast<const uint8_t*>(bytes.constData()), i);
    }
    // The table is filled even when this check then fails, so the caller still sees the rejected
    // values.
    return CheckInitialParameters(*table);
}

BoardOutcome ReadInitialParameters(CBoardSession& s, InitialParameterTable* table) {
    if (BoardOutcome model = RequireQX81C(s); !model.Ok()) {
        return model;
    }
    const int messages = s.Prompts().MessageCount();
    CDeviceOperations& ops = s.Operations();
    // ReadInitialData signals failure only through a prompt; the table is copied out only when no
    // prompt appeared.
    ops.ReadInitialData();
    if (s.Prompts().MessageCount() != messages) {
        return Failure(s, kExitNoAnswer, messages); // the register that got no answer has been told
    }
    *table = ops.InitialParameters();
    return {};
}

BoardOutcome WriteInitialParameters(CBoardSession& s, const InitialParameterTable& table) {
    if (BoardOutcome model = RequireQX81C(s); !model.Ok()) {
        return model;
    }
    CDeviceOperations& ops = s.Operations();
    // The table is stored in the device operations first, because WriteInitialData writes the
    // table they hold.
    ops.InitialParameters() = table;
    if (ops.WriteInitialData() != 0) {
        return Plain(s.IsGone() ? kExitDisconnected : kExitFailed, QStringLiteral("Flash Write Error!!!"));
    }
    BoardOutcome done;
    // Success still carries the program's text, with status left at kExitOk.
    done.message = QStringLiteral("Flash Write Done.");
    return done;
}

namespace {

// The guard hears of the end of the write for as long as it runs; the transfer outlives the guard.
class CFlashEndToGuard {
public:
    // Without a guard no handler is set, and m_bSet makes the destructor leave the transfer's
    // handler untouched.
    CFlashEndToGuard(CFlashTransfer& transfer, CFlashWriteGuard* guard) : m_transfer(transfer), m_bSet(guard != nullptr) {
        if (guard) {
            // The lambda holds only the guard pointer; the destructor clears the handler, so it is
            // not called after this object is gone.
            m_transfer.SetFlashWriteEndedHandler([guard](const QString& result) { guard->OnFlashWriteEnded(result); });
        }
    }
    ~CFlashEndToGuard() {
        if (m_bSet) {
            m_transfer.SetFlashWriteEndedHandler({});
        }
    }
    CFlashEndToGuard(const CFlashEndToGuard&) = delete;
    CFlashEndToGuard& operator=(const CFlashEndToGuard&) = delete;

private:
    CFlashTransfer& m_transfer;
    bool m_bSet;
};

} // namespace

BoardOutcome FlashWrite(CBoardSession& s, const QString& path, std::optional<uint32_t> id, CSimulation* simulation,
                        CFlashWriteGuard* guard, ISnapshotProgress* progress) {
    CDeviceOperations& ops = s.Operations();
    CHeadlessPrompts& prompts = s.Prompts();
    const int messages = prompts.MessageCount();
    // LoadFile signals its errors only through prompts, so the message count is the test.
    ops.FlashFile().LoadFile(path);
    if (prompts.MessageCount() != messages) {
        return Failure(s, kExitFailed, messages); // "open file error" or "File size error"
    }
    if (ops.FlashFile().ProfileId() == 0) {
        return Plain(kExitFailed, s.ControlText(kIdFileType)); // "Not supported (81N)" or "(---)"
    }
    if (!ops.CheckProfileId()) {
        // When CheckProfileId fails, its reason is left in status pane 0, which becomes the
        // message.
        return Plain(kExitFailed, s.StatusPane0Text());
    }
    if (id) {
        // The ID edit takes eight digits; a typed "0x" would make the window read the ID as 0.
        s.SetControlText(kIdFlashId, IdText(*id));
    }
    // Both counters are taken before starting, so that afterwards a refused question can be told
    // apart from a failure prompt raised by the start.
    const int refused = prompts.RefusedCount();
    const int beforeStart = prompts.MessageCount();
    // Declared before the start, so the guard hears the end of any write begun below, and the
    // handler is cleared on every return path.
    const CFlashEndToGuard endToGuard(ops.Transfer(), guard);
    // The guarded start needs both guard and progress; with either one missing, the write is
    // started directly through OnFlashWrite.
    if (guard && progress) {
        switch (guard->Start(*progress)) {
        case FlashGuardStart::Started:
            break;
        case FlashGuardStart::IdChangeNotConfirmed: {
            BoardOutcome notStarted = Plain(kExitFailed, QStringLiteral("Flash write not started"));
            notStarted.refused = true;
            return notStarted;
        }
        case FlashGuardStart::NoSnapshot:
            return Plain(kExitFailed, QStringLiteral("Flash write not started: no snapshot could be kept before it"));
        case FlashGuardStart::Cancelled:
            return Plain(kExitInterrupted, QStringLiteral("Interrupted"));
        case FlashGuardStart::NotConfirmed:
        case FlashGuardStart::NotPossible:
        case FlashGuardStart::SubBoardLost:
            return Failure(s, kExitNotFound, beforeStart); // "Sub board was not found"
        }
    } else {
        ops.OnFlashWrite();
    }
    // A write that did not start is a refusal if the refused count rose; otherwise it is treated
    // as the board not being found.
    if (!ops.IsFlashWriting()) {
        if (prompts.RefusedCount() != refused) {
            BoardOutcome notStarted = Plain(kExitFailed, QStringLiteral("Flash write not started"));
            notStarted.refused = true;
            return notStarted;
        }
        return Failure(s, kExitNotFound, beforeStart); // "Sub board was not found"
    }
    if (simulation) {
        simulation->AfterFlashStart();
    }
    // Pumping delivers the reports and watchdog ticks that end the write; the time limit is only a
    // backstop.
    const auto limit = std::chrono::steady_clock::now() + kFlashWriteLimit;
    while (ops.IsFlashWriting() && std::chrono::steady_clock::now() < limit) {
        s.Pump(kWaitSliceMs);
    }
    if (ops.IsFlashWriting()) {
        return Plain(kExitFlashAborted, QStringLiteral("Flash write aborted."));
    }
    BoardOutcome outcome;
    // The result field's last text decides the status; "Verify error", for example, gives
    // kExitVerifyError.
    outcome.message = s.ResultText();
    outcome.status = FlashResultStatus(outcome.message, s.I2cErrorShown());
    // "I2C communication error" is told when the result field shows it.
    outcome.shown = outcome.message == QLatin1String("I2C communication error");
    // The after-snapshot is taken only when the guard says it is due, and it does not change the
    // returned outcome.
    if (guard && progress && guard->AfterSnapshotDue()) {
        guard->TakeAfterSnapshot(*progress);
    }
    return outcome;
}

void StartMeasurement(CBoardSession& s, CSimulation* simulation) {
    s.StartMeasure();
    if (simulation) {
        simulation->AfterMeasureStart();
    }
}

BoardOutcome MeasurementEnded(CBoardSession& s) {
    // The window's own ends of a measurement; each has told the user already.
    if (s.IsGone()) {
        BoardOutcome gone = Plain(kExitDisconnected, QStringLiteral("Disconnect the USB device"));
        gone.shown = true;
        return gone;
    }
    if (!s.IsMeasuring()) {
        BoardOutcome ended = Plain(s.CommunicationErrorEnded() ? kExitCommError : kExitFailed,
                                   s.CommunicationErrorEnded() ? QStringLiteral("Communication error")
                                                               : QStringLiteral("The measurement stopped"));
        ended.shown = true;
        return ended;
    }
    // Still measuring counts as success, so this can be polled throughout a measurement.
    return {};
}
