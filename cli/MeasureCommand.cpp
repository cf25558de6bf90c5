// measure: a measurement run written to a log file as it goes, in the window's "Store log..." format.
// The header is written first and every record is written through to the disk as it arrives, so a
// killed process or a power cut loses at most the line being written. SIGINT and SIGTERM end the run
// as "Stop measure" does.

#include "cli/CliContext.h"
#include "cli/CliValues.h"
#include "cli/ExitStatus.h"
#include "cli/ProgressLine.h"
#include "common/TextFormat.h"
#include "common/VersionInfo.h"
#include "log/LogFileWriter.h"
#include "session/BoardCommands.h"
#include "session/BoardSession.h"
#include "session/Simulation.h"

#include <chrono>

int RunMeasure(CliContext& c) {
    const QString path = c.args.Value("out");
    if (!c.args.Has("out") || path.isEmpty()) {
        return c.Fail(kExitUsage, QStringLiteral("measure needs --out FILE"));
    }
    if (c.args.Has("count") && c.args.Has("duration")) {
        return c.Fail(kExitUsage, QStringLiteral("--count and --duration exclude each other"));
    }
    std::optional<uint32_t> count;
    if (c.args.Has("count")) {
        count = ParseDecimal(c.args.Value("count"), 1, UINT32_MAX);
        if (!count) {
            return c.Fail(kExitUsage,
                          QStringLiteral("--count must be a positive number: %1").arg(c.args.Value("count")));
        }
    }
    std::optional<uint64_t> duration;
    if (c.args.Has("duration")) {
        duration = ParseDurationSeconds(c.args.Value("duration"));
        if (!duration) {
            return c.Fail(kExitUsage,
                          QStringLiteral("--duration must be a time such as 90, 90s, 15m, 2h or 3d: %1")
                              .arg(c.args.Value("duration")));
        }
    }
    const bool extended = c.args.Has("extended");

    CBoardSession s(*c.transport, c.setting, c.prompts, c.wakeup, extended);
    if (const auto status = OpenSubBoard(c, s)) {
        return *status == kExitInterrupted ? kExitOk : *status; // stopped before anything was measured
    }

    CLogFileStream stream;
    stream.SetSyncEachLine(true);
    const LogFileHeader header =
        MakeLogFileHeader(c.setting, extended, ModelName(s.Model()), GetVersionText(kVersionText));
    if (const LogFileResult opened = stream.Open(path, header); !opened.ok) {
        return c.Fail(kExitFailed, opened.error);
    }

    CProgressLine progress;
    c.prompts.SetBeforeLine([&progress] { progress.End(); });
    uint64_t written = 0;
    QString writeError;
    s.onRecord = [&](const LOGDATA& record) {
        if (!writeError.isEmpty() || (count && written >= *count)) {
            return; // the run is ending; a record processed in the same drain is not wanted
        }
        if (const LogFileResult r = stream.Append(record); !r.ok) {
            writeError = r.error;
            return;
        }
        ++written;
        progress.Show(QFormat("%llu records  last %04u/%02u/%02u %02u:%02u:%02u  RSOC %u%%  %.1f C  %u mV",
                              static_cast<unsigned long long>(written), record.Year, record.Month, record.Day,
                              record.Hour, record.Minute, record.Second, record.Rsoc, record.Temp,
                              static_cast<unsigned>(record.Volt)));
        if (c.simulation) {
            c.simulation->AfterRecord(written);
        }
    };

    StartMeasurement(s, c.simulation);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    int status = kExitOk;
    for (;;) {
        if (!writeError.isEmpty()) {
            status = kExitFailed;
            break;
        }
        if ((count && written >= *count) || StopSignal() != 0) {
            break;
        }
        int slice = kWaitSliceMs;
        if (duration) {
            const auto left = std::chrono::seconds(*duration) - (Clock::now() - start);
            if (left <= Clock::duration::zero()) {
                break;
            }
            slice = static_cast<int>(std::min<long long>(
                slice, std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1));
        }
        if (const BoardOutcome ended = MeasurementEnded(s); !ended.Ok()) {
            status = ended.status; // each of these ends has told the user already
            break;
        }
        s.Pump(slice);
    }
    if (s.IsMeasuring()) {
        s.StopMeasure();
    }
    s.Disconnect();
    stream.Close();
    progress.End();
    c.prompts.SetBeforeLine({});
    if (status == kExitFailed && !writeError.isEmpty()) {
        c.prompts.Print(writeError);
    }
    return status;
}
