/*
 * Checks the overlay options of plot, draws a log together with its overlay logs into one picture
 * file, and compares the accuracy figures of several logs. ParseOverlayOptions runs first and
 * settles the alignment that PlotWithOverlays later reads from OverlayPicture. Every other log is
 * read through LoadLogInput, and a status from it ends the command at once. Both drawing and
 * comparing read the analysis settings or options per file, because each file's extended mode
 * decides how its current is read. Usage and failure texts go through CliContext::Fail, so each
 * one ends as a line on stderr with its exit status.
 */
#include "cli/CompareCommands.h"

#include "analysis/AccuracyReportText.h"
#include "analysis/AnalysisSetting.h"
#include "cli/CliContext.h"
#include "cli/ExitStatus.h"
#include "cli/LogInput.h"
#include "graph/GraphController.h"
#include "overlay/OverlayGraph.h"
#include "overlay/RunComparison.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <utility>

namespace {

// Only the exact lower-case names are known; any other text, "Time" included, gives nothing.
std::optional<RunAlignment> AlignmentNamed(const QString& name) {
    if (name == QLatin1String("time")) {
        return RunAlignment::ElapsedTime;
    }
    if (name == QLatin1String("charge")) {
        return RunAlignment::PassedCharge;
    }
    if (name == QLatin1String("soc")) {
        return RunAlignment::ReferenceSoc;
    }
    return std::nullopt;
}

} // namespace

std::optional<int> ParseOverlayOptions(CliContext& c, std::optional<RunAlignment>& alignment) {
    const QStringList overlays = c.args.Values("overlay");
    // Without overlays `alignment` is left untouched, so the caller draws a plain plot.
    if (overlays.isEmpty()) {
        if (c.args.Has("align")) {
            return c.Fail(kExitUsage, QStringLiteral("--align aligns the logs of --overlay with the log; give at "
                                                     "least one --overlay"));
        }
        return std::nullopt;
    }
    // More overlay logs than kMaxOverlays are refused before any of them is read.
    if (overlays.size() > static_cast<qsizetype>(kMaxOverlays)) {
        return c.Fail(kExitUsage, QStringLiteral("at most %1 --overlay logs: %2 given").arg(kMaxOverlays).arg(overlays.size()));
    }
    if (c.args.Has("from") || c.args.Has("to")) {
        // Runs are aligned from their starts, so a stretch of one has no place among the others.
        return c.Fail(kExitUsage, QStringLiteral("--from and --to do not combine with --overlay: whole logs are compared"));
    }
    // Time is the alignment when --align is not given; a wrong --align name leaves `alignment`
    // empty.
    alignment = RunAlignment::ElapsedTime;
    if (c.args.Has("align")) {
        alignment = AlignmentNamed(c.args.Value("align"));
        if (!alignment) {
            return c.Fail(kExitUsage, QStringLiteral("--align must be time, charge or soc: %1").arg(c.args.Value("align")));
        }
    }
    return std::nullopt;
}

int PlotWithOverlays(CliContext& c, LogInput& log, const CGraphInfo& info, const OverlayPicture& picture) {
    CAnalysisSetting setting;
    setting.Load(c.settingsPath);
    // Index 0 is the main log and the overlays follow in their command-line order, so a path's
    // index matches its run number in `overlays`.
    const QStringList paths = QStringList{c.args.operands[0]} + c.args.Values("overlay");

    COverlayGraph overlays(info, log.records, log.extendedFile);
    overlays.SetAlwaysFitted(true);
    overlays.SetAlignment(picture.alignment);
    overlays.SetLogName(QFileInfo(paths[0]).fileName());
    // One entry per run, pushed in the same order as AddOverlay, so extendedFile[run] belongs to
    // the same file as RunRecords(run).
    std::vector<bool> extendedFile{log.extendedFile};
    for (qsizetype i = 1; i < paths.size(); ++i) {
        LogInput other;
        if (const auto status = LoadLogInput(c, paths[i], other)) {
            return *status;
        }
        // An empty overlay is still added, with a warning, so the run numbers stay in step with
        // `paths`.
        if (other.records.empty()) {
            c.prompts.Print(QStringLiteral("warning: \"%1\" holds no log records").arg(paths[i]));
        }
        extendedFile.push_back(other.extendedFile);
        overlays.AddOverlay(OverlayLog{paths[i], QString(), std::move(other.records)});
    }
    // Charge and reference SOC alignments need each run's accuracy analysis to place its points;
    // elapsed time needs none.
    if (picture.alignment != RunAlignment::ElapsedTime) {
        for (size_t run = 0; run < overlays.RunCount(); ++run) {
            // Each file's current is read as its own mode holds it.
            const AccuracyOptions options = AccuracyOptionsFrom(setting, extendedFile[run]);
            const CLogRecords& records = overlays.RunRecords(run);
            overlays.SetAnalysis(run, RunAnalysisOf(AnalyseAccuracy(records, options), options, records.size()));
            // A run with no positions is left out of the picture; the warning names the file and
            // the reason PositionsOf gives, and the command still goes on.
            if (!overlays.Positions(run)) {
                c.prompts.Print(QStringLiteral("warning: \"%1\" is not drawn: %2")
                                    .arg(paths[static_cast<qsizetype>(run)],
                                         PositionsOf(*overlays.Analysis(run), picture.alignment).reason));
            }
        }
    }

    CGraphController graph(info, log.records, log.extendedFile);
    graph.SetControlSize(picture.size.width(), picture.size.height());
    graph.ApplySettings(); // the items and ranges of `info`, the layout
    // The overlay layer is attached before the points are built and the picture is painted.
    graph.SetLayer(&overlays);
    graph.BuildGraphPoints();
    const LogFileResult written = WriteGraphImage(picture.path, picture.format, picture.size, picture.scale,
                                                  [&graph](QPainter& p) { graph.PaintGraph(p); });
    // Only a failed image write turns into a failure status; warnings printed above do not.
    if (!written.ok) {
        return c.Fail(kExitFailed, written.error);
    }
    return kExitOk;
}

int CompareAccuracy(CliContext& c, const AccuracyOptions& options) {
    // These options write one output per file, so they are refused together with --compare before
    // any file is read.
    for (const char* alone : {"report", "csv", "plot"}) {
        if (c.args.Has(alone)) {
            return c.Fail(kExitUsage, QStringLiteral("--%1 does not combine with --compare; make it for each file on "
                                                     "its own")
                                          .arg(QLatin1String(alone)));
        }
    }
    const QStringList paths = QStringList{c.args.operands[0]} + c.args.Values("compare");
    const bool json = c.args.Has("json");
    std::vector<ComparedRun> runs;
    QJsonArray files;
    for (const QString& path : paths) {
        // One file in memory at a time: what is kept of each is its figures (and its report as JSON).
        LogInput log;
        if (const auto status = LoadLogInput(c, path, log)) {
            return *status;
        }
        // The options are copied for each file, so one file's extended flag never carries over to
        // the next file.
        AccuracyOptions o = options;
        o.extended = log.extendedFile;
        const AccuracyReport report = AnalyseAccuracy(log.records, o);
        ComparedRun run{path, FirstCompleteFigures(report), QString()};
        if (!run.figures) {
            run.reason = NoAnalysedRunText(report, o);
        }
        if (json) {
            QJsonObject entry;
            entry[QStringLiteral("file")] = path;
            entry[QStringLiteral("report")] = AccuracyJson(report, o);
            entry[QStringLiteral("first_complete")] =
                run.figures ? QJsonValue(DischargeFiguresJson(*run.figures)) : QJsonValue();
            // The first file has nothing before it, and either side may lack a complete discharge;
            // in each of those cases the difference is JSON null.
            const bool compared = !runs.empty() && runs.front().figures && run.figures;
            entry[QStringLiteral("difference")] =
                compared ? QJsonValue(FigureDifferencesJson(DifferenceToFirst(*run.figures, *runs.front().figures)))
                         : QJsonValue();
            files.append(entry);
        }
        runs.push_back(std::move(run));
    }
    if (json) {
        QJsonObject all;
        all[QStringLiteral("files")] = files;
        PrintText(QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Indented)));
    } else {
        PrintText(ComparisonText(MakeComparisonTable(runs)));
    }
    // The table or JSON is printed first and the failures after it. With three files where only
    // the second has no complete discharge, all three rows appear, one failure line follows and
    // the status is kExitFailed. The third file's difference is still taken against the first.
    int status = kExitOk;
    for (const ComparedRun& run : runs) {
        if (!run.figures) {
            status = c.Fail(kExitFailed, QStringLiteral("%1: %2").arg(run.name, run.reason));
        }
    }
    return status;
}
