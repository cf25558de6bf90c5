// The commands that talk to a sub board and do one thing: detect, read-word, write-word, flash,
// user-id, initial, list.

#include "cli/CliContext.h"
#include "cli/CliSession.h"
#include "cli/CliValues.h"
#include "cli/ExitStatus.h"
#include "cli/Simulation.h"
#include "common/TextFormat.h"
#include "device/FlashFile.h"
#include "device/InitialParameters.h"
#include "link/HidDevice.h"

#include <QFile>

#include <chrono>

namespace {

// An operation that failed while the board went away failed because it went away.
int GoneOr(const CCliSession& s, int status) {
    return s.IsGone() ? kExitDisconnected : status;
}

} // namespace

std::optional<int> OpenSubBoard(CliContext& c, CCliSession& s) {
    if (!s.Connect()) {
        return c.Fail(kExitNotFound, QStringLiteral("Sub board was not found"));
    }
    if (!s.WaitForDetection(kDetectWaitMs)) {
        if (StopSignal() != 0) {
            return c.Fail(kExitInterrupted, QStringLiteral("Interrupted"));
        }
        return s.IsGone() ? c.Fail(kExitDisconnected, QStringLiteral("Disconnect the USB device"))
                          : c.Fail(kExitNoAnswer, QStringLiteral("No answer from the sub board"));
    }
    if (c.simulation) {
        c.simulation->AfterDetection();
    }
    return std::nullopt;
}

void PrintLine(const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

int RunDetect(CliContext& c) {
    CCliSession s(*c.transport, c.setting, c.prompts, c.wakeup, false);
    if (const auto status = OpenSubBoard(c, s)) {
        return *status;
    }
    PrintLine(ModelName(s.Model()));
    return kExitOk;
}

int RunReadWord(CliContext& c) {
    const auto reg = ParseHexValue(c.args.operands[0], 0xFF);
    if (!reg) {
        return c.Fail(kExitUsage,
                      QStringLiteral("REG must be hexadecimal 00 to FF: %1").arg(c.args.operands[0]));
    }
    CCliSession s(*c.transport, c.setting, c.prompts, c.wakeup, false);
    if (const auto status = OpenSubBoard(c, s)) {
        return *status;
    }
    CRegisterAccess& registers = s.Operations().Registers();
    s.SetControlText(kIdReadRegister, QFormat("%02X", *reg));
    switch (registers.ReadRegisterWaiting(static_cast<uint8_t>(*reg), kRequestUserId)) {
    case CRegisterAccess::ReadOutcome::Answered:
        PrintLine(QFormat("%04x", static_cast<unsigned>(registers.m_wRegisterValue)));
        return kExitOk;
    case CRegisterAccess::ReadOutcome::Cancelled:
        return kExitCommError; // "Communication error" has been printed
    case CRegisterAccess::ReadOutcome::NoAnswer:
        break;
    }
    registers.ReportNoAnswer(static_cast<uint8_t>(*reg));
    return GoneOr(s, kExitNoAnswer);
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
    CCliSession s(*c.transport, c.setting, c.prompts, c.wakeup, false);
    if (const auto status = OpenSubBoard(c, s)) {
        return *status;
    }
    // The window's Write word: no answer is expected, none is waited for.
    s.SetControlText(kIdWriteRegister, QFormat("%02X", *reg));
    s.SetControlText(kIdWriteData, QFormat("%04X", *value));
    s.Operations().OnWriteWord();
    return s.IsGone() ? c.Fail(kExitDisconnected, QStringLiteral("Disconnect the USB device")) : kExitOk;
}

namespace {

// The exit status for the text the result field shows when a flash write has ended.
int FlashResultStatus(const QString& text, bool i2cErrorShown) {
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
    c.prompts.SetAssumeYes(c.args.Has("yes"));
    CCliSession s(*c.transport, c.setting, c.prompts, c.wakeup, false);
    if (const auto status = OpenSubBoard(c, s)) {
        return *status;
    }
    CDeviceOperations& ops = s.Operations();
    const int messages = c.prompts.MessageCount();
    ops.FlashFile().LoadFile(c.args.operands[0]);
    if (c.prompts.MessageCount() != messages) {
        return kExitFailed; // "open file error" or "File size error" has been printed
    }
    if (ops.FlashFile().ProfileId() == 0) {
        return c.Fail(kExitFailed, s.ControlText(kIdFileType)); // "Not supported (81N)" or "(---)"
    }
    if (!ops.CheckProfileId()) {
        return c.Fail(kExitFailed, s.StatusPane0Text());
    }
    if (id) {
        // The ID edit takes eight digits; a typed "0x" would make the window read the ID as 0.
        s.SetControlText(kIdFlashId, IdText(*id));
    }
    const int refused = c.prompts.RefusedCount();
    ops.OnFlashWrite();
    if (!ops.IsFlashWriting()) {
        if (c.prompts.RefusedCount() != refused) {
            return c.Fail(kExitFailed, QStringLiteral("Flash write not started: the ID change needs --yes"));
        }
        return GoneOr(s, kExitNotFound); // "Sub board was not found" has been printed
    }
    if (c.simulation) {
        c.simulation->AfterFlashStart();
    }
    const auto limit = std::chrono::steady_clock::now() + kFlashWriteLimit;
    while (ops.IsFlashWriting() && std::chrono::steady_clock::now() < limit) {
        s.Pump(kWaitSliceMs);
    }
    if (ops.IsFlashWriting()) {
        return c.Fail(kExitFlashAborted, QStringLiteral("Flash write aborted."));
    }
    const QString result = s.ResultText();
    const int status = FlashResultStatus(result, s.I2cErrorShown());
    if (status == kExitOk) {
        PrintLine(result);
    } else if (result != QLatin1String("I2C communication error")) { // that one is printed when shown
        c.prompts.Print(result);
    }
    return status;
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
    CCliSession s(*c.transport, c.setting, c.prompts, c.wakeup, false);
    if (const auto status = OpenSubBoard(c, s)) {
        return *status;
    }
    CDeviceOperations& ops = s.Operations();
    int result = 0;
    if (wanted) {
        result = ops.WriteUserId(*wanted);
    }
    // As the dialog does: the ID is read back whatever the write gave.
    const int messages = c.prompts.MessageCount();
    const uint32_t readBack = ops.ReadUserId();
    const bool readOk = c.prompts.MessageCount() == messages;
    if (readOk) {
        PrintLine(QFormat("%08x", readBack));
    }
    if (wanted && result != 0) {
        return GoneOr(s, c.Fail(kExitFailed, QStringLiteral("User ID Write Failed.")));
    }
    if (!readOk) {
        return GoneOr(s, kExitNoAnswer); // the read's failure has been printed
    }
    if (wanted) {
        PrintLine(QStringLiteral("User ID Changed."));
    }
    return kExitOk;
}

namespace {

// The first parameter out of its range, reported with the dialog's message; true when all pass.
bool CheckInitialTable(CliContext& c, const InitialParameterTable& table) {
    const auto& fields = InitialFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!InitialValueAccepted(static_cast<int>(i), table[i])) {
            c.prompts.Print(QString::fromUtf8(fields[i].message));
            return false;
        }
    }
    return true;
}

} // namespace

int RunInitial(CliContext& c) {
    const bool read = c.args.Has("read");
    const bool write = c.args.Has("write");
    if (read == write) {
        return c.Fail(kExitUsage, QStringLiteral("initial needs either --read or --write FILE.bin"));
    }
    if (write && c.args.Has("save")) {
        return c.Fail(kExitUsage, QStringLiteral("--save goes with --read"));
    }
    InitialParameterTable fromFile{};
    if (write) {
        const QString path = c.args.Value("write");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return c.Fail(kExitFailed, QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
        }
        const QByteArray bytes = file.read(kFlashBlockSize + 1);
        if (bytes.size() != static_cast<qsizetype>(kFlashBlockSize)) {
            return c.Fail(kExitFailed, QStringLiteral("An initial data file holds 128 bytes: %1").arg(path));
        }
        for (size_t i = 0; i < fromFile.size(); ++i) {
            fromFile[i] = ReadFlashWord(reinterpret_cast<const uint8_t*>(bytes.constData()), i);
        }
        if (!CheckInitialTable(c, fromFile)) {
            return kExitFailed;
        }
    }

    CCliSession s(*c.transport, c.setting, c.prompts, c.wakeup, false);
    if (const auto status = OpenSubBoard(c, s)) {
        return *status;
    }
    if (s.Model() != IC_QX81C) {
        const QString model = s.Model() == IC_NONE ? QStringLiteral("none") : ModelName(s.Model());
        return c.Fail(kExitFailed, QStringLiteral("Initial data needs a QX81C (detected: %1)").arg(model));
    }
    CDeviceOperations& ops = s.Operations();
    if (write) {
        ops.InitialParameters() = fromFile;
        if (ops.WriteInitialData() != 0) {
            return GoneOr(s, c.Fail(kExitFailed, QStringLiteral("Flash Write Error!!!")));
        }
        PrintLine(QStringLiteral("Flash Write Done."));
        return kExitOk;
    }

    const int messages = c.prompts.MessageCount();
    ops.ReadInitialData();
    if (c.prompts.MessageCount() != messages) {
        return GoneOr(s, kExitNoAnswer); // the register that got no answer has been printed
    }
    const InitialParameterTable& table = ops.InitialParameters();
    const auto& fields = InitialFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const QString value =
            fields[i].hex ? QFormat("0x%04x", table[i]) : QFormat("%d", static_cast<int>(table[i]));
        PrintLine(QStringLiteral("%1: %2").arg(QString::fromUtf8(fields[i].label), value));
    }
    if (c.args.Has("save")) {
        if (!CheckInitialTable(c, table)) {
            return kExitFailed;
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
    if (c.simulation) {
        if (c.transport->FindDevice() != 0) {
            PrintLine(c.transport->DevicePath() + QStringLiteral("\t-"));
        }
        return kExitOk;
    }
    CHidDevice device;
    std::vector<HidInterfaceEntry> boards;
    if (!device.ListSubBoards(boards)) {
        return c.Fail(kExitFailed, QStringLiteral("The HID devices cannot be listed"));
    }
    for (const HidInterfaceEntry& b : boards) {
        PrintLine(QString::fromStdString(b.Path) + QLatin1Char('\t') +
                  (b.Serial.empty() ? QStringLiteral("-") : QString::fromStdString(b.Serial)));
    }
    return kExitOk;
}
