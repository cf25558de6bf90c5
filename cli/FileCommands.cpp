// The commands that need no sub board: flash-info, convert, settings.

#include "analysis/RangeStats.h"
#include "cli/CliContext.h"
#include "cli/CliValues.h"
#include "cli/CsvColumns.h"
#include "cli/ExitStatus.h"
#include "cli/LogInput.h"
#include "common/VersionInfo.h"
#include "device/FlashFile.h"
#include "log/CsvExport.h"
#include "log/LogFileWriter.h"
#include "log/LogInfoLine.h"

int RunFlashInfo(CliContext& c) {
    const FlashFileResult file = LoadFlashFile(c.args.operands[0]);
    switch (file.outcome) {
    case FlashFileOutcome::OpenError:
        return c.Fail(kExitFailed, QStringLiteral("open file error"));
    case FlashFileOutcome::SizeError:
        return c.Fail(kExitFailed, QStringLiteral("File size error"));
    case FlashFileOutcome::NotSupported81N:
        return c.Fail(kExitFailed, FileTypeText81N());
    case FlashFileOutcome::Parsed:
        break;
    }
    const FlashImageIds ids = DecodeImageIds(file.image.data());
    if (!IsSupportedProfile(ids.profileId)) {
        return c.Fail(kExitFailed, FileTypeText(ids.profileId, ids.fileId)); // "Not supported (---)"
    }
    PrintLine(QStringLiteral("File type: ") + FileTypeText(ids.profileId, ids.fileId));
    PrintLine(QStringLiteral("ID: ") + IdText(ids.id));
    PrintLine(QStringLiteral("Profile ID: %1").arg(ids.profileId));
    return kExitOk;
}

int RunConvert(CliContext& c) {
    const QString in = c.args.operands[0];
    const QString out = c.args.Value("out");
    if (!c.args.Has("out") || out.isEmpty()) {
        return c.Fail(kExitUsage, QStringLiteral("convert needs --out FILE"));
    }
    const bool toExtended = c.args.Has("extended");
    const bool toNormal = c.args.Has("normal");
    const bool toCsv = c.args.Has("csv");
    if (int(toExtended) + int(toNormal) + int(toCsv) > 1) {
        return c.Fail(kExitUsage, QStringLiteral("choose one of --extended, --normal and --csv"));
    }
    std::optional<CCsvColumnChecks> columns;
    if (toCsv) {
        QString error;
        columns = ParseCsvColumns(c.args.Value("csv"), c.setting.LogItem, &error);
        if (!columns) {
            return c.Fail(kExitUsage, error);
        }
    }

    // Read as the extended-mode window does: the normal-mode figures are filled from either kind of
    // file, and the log items too, so one load serves every output.
    TimeBounds bounds;
    if (const auto status = ParseTimeBounds(c, bounds)) {
        return *status;
    }
    LogInput log;
    if (const auto status = LoadLogInput(c, in, log)) {
        return *status;
    }
    const CLogRecords& records = log.records;
    const RecordRange range = RangeByTime(records, bounds.fromS, bounds.toS);
    if (records.empty()) {
        // Converting an empty log is allowed (it keeps its header), but a wrong file given by mistake
        // should not pass unnoticed.
        c.prompts.Print(QStringLiteral("warning: \"%1\" holds no log records").arg(in));
    } else if (range.Empty()) {
        c.prompts.Print(QStringLiteral("warning: ") + EmptyRangeText(c));
    }

    LogFileResult written;
    if (toCsv) {
        written = SaveCsvFile(out, records, c.setting.LogItem, *columns, range);
    } else {
        const bool extended = toExtended || (!toNormal && !log.extendedFile);
        // The run's own information (model, period, clock) goes over; the items are named by the settings.
        const std::optional<LogInfo> info = ReadLogInfo(in);
        LogFileHeader header = MakeLogFileHeader(c.setting, extended, info ? info->modelName : QString(),
                                                 GetVersionText(kVersionText));
        if (info) {
            header.receiveInterval = info->receiveInterval;
            header.commType = info->commType;
            if (info->i2cClock) {
                header.i2cClock = *info->i2cClock;
            }
        }
        written = WriteLogFile(out, records, header, range);
    }
    if (!written.ok) {
        return c.Fail(kExitFailed, written.error);
    }
    return kExitOk;
}

int RunSettings(CliContext& c) {
    // The overrides have been applied to c.setting; here they are kept.
    if (c.args.Has("period") || c.args.Has("clock") || c.args.Has("type")) {
        if (!c.setting.Save(c.settingsPath)) {
            return c.Fail(kExitFailed,
                          QStringLiteral("Cannot write the settings file %1").arg(c.settingsPath));
        }
    }
    PrintLine(QStringLiteral("Settings file: ") + c.settingsPath);
    PrintLine(QStringLiteral("Period of measure: %1 s").arg(c.setting.ReceiveInterval));
    PrintLine(QStringLiteral("Communication type: ") +
              (c.setting.CommType == 0 ? QStringLiteral("I2C") : QStringLiteral("SOLO")));
    PrintLine(QStringLiteral("I2C clock frequency: %1 kHz").arg(c.setting.I2cClock));
    return kExitOk;
}
