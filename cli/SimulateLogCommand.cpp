// simulate-log: the log file of a bench run of the simulated cell, made in simulated time. Each record
// stands for one measurement period and carries the time stamp a real run started at --start would
// have given it, so hours of discharge and charge take a moment to make. The gauge can be told to
// misread the cell in known ways, which is how the accuracy report is checked against the truth.

#include "app/OperatingMode.h"
#include "cli/CliContext.h"
#include "cli/CliValues.h"
#include "cli/ExitStatus.h"
#include "common/SafeFileWrite.h"
#include "common/TextFormat.h"
#include "common/VersionInfo.h"
#include "log/LogFileOutput.h"
#include "log/LogFileWriter.h"
#include "measure/IcModel.h"
#include "measure/MeasurementRecord.h"
#include "sim/SimulatedRun.h"

#include <QDate>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>

namespace {

// A decimal number in [min, max].
std::optional<double> ParseNumber(const QString& text, double min, double max) {
    // Bounds are inclusive, and a value outside them is refused the same way as unreadable text.
    const std::optional<double> v = ParseDecimalText(text);
    if (!v || *v < min || *v > max) {
        return std::nullopt;
    }
    return v;
}

// "YYYY/MM/DD HH:MM:SS" as the log writes it.
std::optional<LocalDateTime> ParseStartTime(const QString& text) {
    // Built once; the pattern allows one-digit month, day, hour, minute and second and spaces
    // around the text.
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{4})/(\\d{1,2})/(\\d{1,2})\\s+(\\d{1,2}):(\\d{1,2}):(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    // QDate and QTime refuse what the pattern lets through, such as month 13 or minute 61.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    LocalDateTime t;
    t.valid = true;
    t.year = static_cast<uint16_t>(date.year());
    t.month = static_cast<uint16_t>(date.month());
    t.day = static_cast<uint16_t>(date.day());
    t.hour = static_cast<uint16_t>(time.hour());
    t.minute = static_cast<uint16_t>(time.minute());
    t.second = static_cast<uint16_t>(time.second());
    return t;
}

// "SOC:POINTS[,SOC:POINTS...]": below each true state of charge the reading is off by POINTS more.
std::optional<std::vector<SimGaugeJump>> ParseJumps(const QString& text) {
    // An empty text or a trailing comma yields an empty part, which fails the pair check. Jumps
    // are kept in the order given and duplicates are not merged.
    std::vector<SimGaugeJump> jumps;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QStringList pair = part.split(QLatin1Char(':'));
        if (pair.size() != 2) {
            return std::nullopt;
        }
        const auto soc = ParseNumber(pair[0], 0, 100);
        const auto points = ParseNumber(pair[1], -100, 100);
        if (!soc || !points) {
            return std::nullopt;
        }
        jumps.push_back({*soc, *points});
    }
    return jumps;
}

// The options that steer the run; an error text when one is wrong.
QString ParseRunOptions(const CliArguments& a, SimRunOptions& o) {
    // Each row ties an option to its inclusive range, the value it sets and the phrase its error
    // message uses.
    struct NumberOption {
        const char* name;
        double min, max;
        double* target;
        const char* what;
    };
    // The values already in o are the starting point, so an option not given keeps them; the
    // cutoff goes through a double so it is checked like the others, then rounded (3000.6 becomes
    // 3001).
    double load = o.dischargeMa, charge = o.chargeMa, cutoff = o.cutoffMv;
    const NumberOption numbers[] = {
        {"load", 1, 3200, &load, "a discharge current of 1 to 3200 mA"},
        {"charge", 1, 3200, &charge, "a charge current of 1 to 3200 mA"},
        {"cutoff", 2600, 4100, &cutoff, "a voltage of 2600 to 4100 mV"},
        {"gauge-capacity", -50, 100, &o.gauge.capacityPercent, "a capacity error of -50 to 100 %"},
        {"gauge-offset", -100, 100, &o.gauge.offsetPoints, "an offset of -100 to 100 points"},
        {"gauge-noise", 0, 50, &o.gauge.noisePoints, "a noise amplitude of 0 to 50 points"},
    };
    for (const NumberOption& n : numbers) {
        if (a.Has(n.name)) {
            const auto v = ParseNumber(a.Value(n.name), n.min, n.max);
            if (!v) {
                return QStringLiteral("--%1 must be %2: %3")
                    .arg(QLatin1String(n.name), QLatin1String(n.what), a.Value(n.name));
            }
            *n.target = *v;
        }
    }
    o.dischargeMa = load;
    o.chargeMa = charge;
    o.cutoffMv = static_cast<int>(std::lround(cutoff));
    if (a.Has("gauge-jump")) {
        const auto jumps = ParseJumps(a.Value("gauge-jump"));
        if (!jumps) {
            return QStringLiteral("--gauge-jump must be SOC:POINTS[,SOC:POINTS...] with SOC 0 to 100 and "
                                  "POINTS -100 to 100: %1")
                .arg(a.Value("gauge-jump"));
        }
        o.gauge.jumps = *jumps;
    }
    if (a.Has("rest")) {
        const auto rest = ParseDurationSeconds(a.Value("rest"));
        // The text "0" is accepted even when ParseDurationSeconds gives nothing, and then means no
        // rest at all.
        if (!rest && a.Value("rest") != QLatin1String("0")) {
            return QStringLiteral("--rest must be a time such as 0, 90s, 15m or 2h: %1").arg(a.Value("rest"));
        }
        o.restS = static_cast<uint32_t>(rest.value_or(0));
    }
    if (a.Has("cycles")) {
        const auto cycles = ParseDecimal(a.Value("cycles"), 1, 10000);
        if (!cycles) {
            return QStringLiteral("--cycles must be 1 to 10000: %1").arg(a.Value("cycles"));
        }
        o.cycles = *cycles;
    }
    if (a.Has("seed")) {
        const auto seed = ParseDecimal(a.Value("seed"), 0, UINT32_MAX);
        if (!seed) {
            return QStringLiteral("--seed must be a whole number: %1").arg(a.Value("seed"));
        }
        o.seed = *seed;
    }
    return {};
}

} // namespace

int RunSimulateLog(CliContext& c) {
    const CliArguments& a = c.args;
    const QString path = a.Value("out");
    if (!a.Has("out") || path.isEmpty()) {
        return c.Fail(kExitUsage, QStringLiteral("simulate-log needs --out FILE"));
    }
    if (a.Has("count") && a.Has("cycles")) {
        return c.Fail(kExitUsage, QStringLiteral("--count and --cycles exclude each other"));
    }
    SimRunOptions o;
    // The measurement period comes from the settings, where --period has already been applied.
    o.periodS = c.setting.ReceiveInterval; // --period has been applied to the settings
    if (const QString error = ParseRunOptions(a, o); !error.isEmpty()) {
        return c.Fail(kExitUsage, error);
    }
    std::optional<uint32_t> count;
    if (a.Has("count")) {
        count = ParseDecimal(a.Value("count"), 1, 100000000);
        if (!count) {
            return c.Fail(kExitUsage,
                          QStringLiteral("--count must be 1 to 100000000: %1").arg(a.Value("count")));
        }
        // With --count the run is not limited by cycles: the loop below then ends on the row count
        // and never asks run.Done().
        o.cycles = 0; // as many as the records take
    }
    // The current time matters only when --start is missing; an unknown local time then ends the
    // command instead of stamping records with it.
    LocalDateTime start = CurrentLocalTime();
    if (a.Has("start")) {
        const auto t = ParseStartTime(a.Value("start"));
        if (!t) {
            return c.Fail(
                kExitUsage,
                QStringLiteral("--start must be \"YYYY/MM/DD HH:MM:SS\": %1").arg(a.Value("start")));
        }
        start = *t;
    } else if (!start.valid) {
        return c.Fail(kExitFailed, QStringLiteral("the local time is unknown; give --start"));
    }
    // Without --model the header names QX81A.
    QString modelName = ModelName(IC_QX81A);
    if (a.Has("model")) {
        const auto model = SimulatedModelValue(a.Value("model"));
        if (!model) {
            return c.Fail(
                kExitUsage,
                QStringLiteral("--model must be QX81A, QX81B, QX81C or UNKNOWN: %1").arg(a.Value("model")));
        }
        modelName = ModelName(ModelFromRegister(*model));
    }

    const LogFileHeader header =
        MakeLogFileHeader(c.setting, a.Has("extended"), modelName, GetVersionText(kVersionText));
    // The header is built in memory first, so a failure to build it is reported before any file is
    // created.
    std::string head;
    if (const LogFileResult r = BuildLogHeader(header, head); !r.ok) {
        return c.Fail(kExitFailed, CannotWriteText(path, r.error));
    }
    // QSaveFile writes to a temporary file and replaces the target only when committed; each early
    // return below destroys it uncommitted, so the temporary is dropped and any older file is left
    // as it was.
    QSaveFile file(path);
    if (!OpenForSafeWrite(file)) {
        return c.Fail(kExitFailed, CannotCreateText(path, file.errorString()));
    }
    constexpr size_t kChunk = 1 << 20;
    CChunkWriter out(file, kChunk, kMaxLogLineBytes);
    out.Append(head.data(), head.size());
    CSimRun run(o);
    InstallStopSignals(c.wakeup); // Ctrl-C drops the unfinished file instead of leaving it beside the target
    // The loop ends on the first write failure (out.Ok() false), after count rows with --count, or
    // when the simulated run is done; row is also the record's index.
    for (uint32_t row = 0; out.Ok() && (count ? row < *count : !run.Done()); ++row) {
        if (StopSignal() != 0) {
            return kExitInterrupted; // the temporary file is dropped; an older file stays as it was
        }
        const ReportPayload block = run.Next();
        // Each record is stamped with --start (or the current time) plus the simulated seconds
        // elapsed so far.
        const LOGDATA record = MakeMeasurementRecord(block.data(), static_cast<int32_t>(row),
                                                     LocalDateTimeAfter(start, run.ElapsedS()));
        // The line is formatted with the same header that was written at the top, so records match
        // its mode.
        out.Commit(AppendLogDataLine(out.Room(), record, header));
    }
    // A write failure that ended the loop early is reported here, through the result of Finish.
    if (const LogFileResult r = out.Finish(path); !r.ok) {
        return c.Fail(kExitFailed, r.error);
    }
    return kExitOk;
}
