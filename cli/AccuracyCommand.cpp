// accuracy: the gauge accuracy report of a log file (analysis/Accuracy.h), as text or JSON, with the
// per-record data as CSV, the report as PDF and the plot of a run as a picture on request. Succeeds when at least one discharge run
// was analysed; otherwise the reason is the last line on stderr.

#include "analysis/Accuracy.h"
#include "analysis/AccuracyCsv.h"
#include "analysis/AccuracyPdf.h"
#include "analysis/AccuracyPlot.h"
#include "analysis/AccuracyReportText.h"
#include "analysis/AnalysisSetting.h"
#include "cli/AnalysisOptions.h"
#include "cli/CliContext.h"
#include "cli/CliValues.h"
#include "cli/CompareCommands.h"
#include "cli/ExitStatus.h"
#include "log/LogInfoLine.h"
#include "cli/LogInput.h"
#include "graph/GraphImageFile.h"

#include <QFileInfo>
#include <QJsonDocument>

#include <cstdio>

namespace {

// The bounds for --terminate, in millivolts; the usage message gives them as the accepted range,
// 1000 to 5000.
constexpr uint32_t kMinTerminateMv = 1000;
constexpr uint32_t kMaxTerminateMv = 5000;
// The accuracy plot always has this size and is written at scale 1, unlike the plot command, where
// the size is set by options.
constexpr int32_t kPlotWidth = 1000;
constexpr int32_t kPlotHeight = 400;

// Only the file name part of the path goes into the document, so "/data/run.log" becomes
// "run.log". The model and period stay empty when the header cannot be read. Otherwise the period
// is the receive interval with a unit, so an interval of 5 gives "5 s".
AccuracyDocumentInfo DocumentInfo(const QString& path) {
    AccuracyDocumentInfo info;
    info.logName = QFileInfo(path).fileName();
    if (const std::optional<LogInfo> header = ReadLogInfo(path)) {
        info.modelName = header->modelName;
        info.period = QStringLiteral("%1 s").arg(header->receiveInterval);
    }
    return info;
}

} // namespace

// Every option is checked before the log is read, so a usage error costs no file load. The outputs
// are written in this order: text or JSON, CSV, PDF, picture. A failed write stops the later ones.
// The missing-run failure comes last, so the requested files still exist when no run was analysed.
int RunAccuracy(CliContext& c) {
    CAnalysisSetting setting;
    setting.Load(c.settingsPath);
    AccuracyOptions o = AccuracyOptionsFrom(setting, false); // the mode follows the file, once it is read
    // A status here means --rsense was given but is not a usable resistor. The reason has already
    // been printed.
    if (const auto status = TakeSenseResistorOption(c, o.senseResistorMohm)) {
        return *status;
    }
    if (c.args.Has("terminate")) {
        const auto mv = ParseDecimal(c.args.Value("terminate"), kMinTerminateMv, kMaxTerminateMv);
        if (!mv) {
            return c.Fail(kExitUsage, QStringLiteral("--terminate must be %1 to %2 mV: %3")
                                          .arg(kMinTerminateMv)
                                          .arg(kMaxTerminateMv)
                                          .arg(c.args.Value("terminate")));
        }
        // The parsed value is at most 5000, so the narrowing cast keeps it unchanged.
        o.terminateMv = static_cast<int32_t>(*mv);
    }
    const QString reportPath = c.args.Value("report");
    // The suffix test ignores case, so "Report.PDF" passes. Value() is empty when the option is
    // absent, which is why the test needs Has() first.
    if (c.args.Has("report") && !reportPath.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        return c.Fail(kExitUsage,
                      QStringLiteral("--report needs a file name ending in .pdf: %1").arg(reportPath));
    }
    const QString plotPath = c.args.Value("plot");
    const std::optional<GraphImageFormat> plotFormat = GraphImageFormatOf(plotPath);
    if (c.args.Has("plot") && !plotFormat) {
        return c.Fail(kExitUsage, QStringLiteral("--plot needs a file name ending in .png or .svg: %1").arg(plotPath));
    }
    const QString csvPath = c.args.Value("csv");
    // Only an explicit empty value such as "--csv=" is rejected here. Whether the file can be
    // written is found out only when it is written.
    if (c.args.Has("csv") && csvPath.isEmpty()) {
        return c.Fail(kExitUsage, QStringLiteral("--csv needs a file name"));
    }

    // Comparison takes over with the options parsed so far. The single operand is not loaded here.
    if (c.args.Has("compare")) {
        return CompareAccuracy(c, o);
    }

    // The command table gives accuracy exactly one operand.
    const QString path = c.args.operands[0];
    LogInput log;
    if (const auto status = LoadLogInput(c, path, log)) {
        return *status;
    }
    // The mode is known only once the file is read, so it replaces the false given when the
    // options were built.
    o.extended = log.extendedFile;
    const AccuracyReport report = AnalyseAccuracy(log.records, o);

    if (c.args.Has("json")) {
        PrintText(QString::fromUtf8(QJsonDocument(AccuracyJson(report, o)).toJson(QJsonDocument::Indented)));
    } else {
        PrintText(AccuracyText(report, o));
    }
    if (c.args.Has("csv")) {
        if (const LogFileResult r = WriteAccuracyCsv(csvPath, report); !r.ok) {
            return c.Fail(kExitFailed, r.error);
        }
    }
    if (c.args.Has("report")) {
        if (const LogFileResult r = WriteAccuracyPdf(reportPath, report, o, DocumentInfo(path)); !r.ok) {
            return c.Fail(kExitFailed, r.error);
        }
    }
    if (c.args.Has("plot")) {
        // The first analysed run, else the first run; a report without runs has no plot.
        const AccuracyRun* shown = nullptr;
        // Example: for runs [A not analysed, B analysed, C analysed], A is taken first, B replaces
        // it because B is analysed and A is not, and C replaces nothing. B is plotted.
        for (const AccuracyRun& run : report.runs) {
            if (!shown || (run.analysed && !shown->analysed)) {
                shown = &run;
            }
        }
        // A report without runs only warns here; the exit status is decided below.
        if (!shown) {
            c.prompts.Print(QStringLiteral("warning: no discharge run to plot; %1 not written").arg(plotPath));
        } else {
            CAccuracyPlot plot;
            plot.Build(*shown, kPlotWidth, kPlotHeight);
            const LogFileResult r =
                WriteGraphImage(plotPath, *plotFormat, plot.Size(), 1, [&plot](QPainter& p) { plot.Paint(p); });
            if (!r.ok) {
                return c.Fail(kExitFailed, r.error);
            }
        }
    }
    // The report and files are already out; the reason printed by Fail is the last line on stderr.
    if (report.AnalysedRuns() == 0) {
        return c.Fail(kExitFailed, NoAnalysedRunText(report, o));
    }
    return kExitOk;
}
