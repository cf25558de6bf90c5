// The commands over a log file's figures: stats and plot.

#include "analysis/AnalysisSetting.h"
#include "analysis/RangeStats.h"
#include "analysis/StatsReport.h"
#include "cli/AnalysisOptions.h"
#include "cli/CliContext.h"
#include "cli/CliValues.h"
#include "cli/CompareCommands.h"
#include "cli/ExitStatus.h"
#include "common/TextFormat.h"
#include "cli/LogInput.h"
#include "cli/PlotItems.h"
#include "graph/GraphImageFile.h"
#include "graph/GraphRangePlot.h"

#include <QFontMetrics>
#include <QJsonDocument>

#include <cstdio>

namespace {

// Picture limits. Each side is capped at 10000. Width times height times the scale squared is
// capped at 64e6 device pixels. So 8000 x 8000 at scale 1 or 4000 x 4000 at scale 2 just pass,
// while 10000 x 10000 fails.
constexpr uint32_t kDefaultPlotWidth = 1000;
constexpr uint32_t kDefaultPlotHeight = 400;
constexpr uint32_t kMaxPlotSide = 10000;
constexpr double kMaxPlotPixels = 64e6; // device pixels of one picture, so it fits in memory

} // namespace

// The option text is parsed as a decimal and checked with IsValidSenseResistor. Without --rsense
// the value passed in is kept and nullopt is returned, as it is for a valid value.
std::optional<int> TakeSenseResistorOption(CliContext& c, double& senseResistorMohm) {
    if (c.args.Has("rsense")) {
        const std::optional<double> r = ParseDecimalText(c.args.Value("rsense"));
        if (!r || !IsValidSenseResistor(*r)) {
            return c.Fail(kExitUsage, QStringLiteral("--rsense must be a resistance in milliohms above 0 and at "
                                                     "most %1: %2")
                                          .arg(SenseResistorText(kMaxSenseResistorMohm), c.args.Value("rsense")));
        }
        senseResistorMohm = *r;
    }
    return std::nullopt;
}

// Warnings about the resistor, an empty file or an empty range do not change the status. Once the
// file is loaded the command always ends with kExitOk.
int RunStats(CliContext& c) {
    CAnalysisSetting analysis;
    analysis.Load(c.settingsPath);
    // The mode is known only once the file is read; the false is replaced below.
    StatsOptions o = StatsOptionsFrom(analysis, false); // the mode follows the file, once it is read
    if (const auto status = TakeSenseResistorOption(c, o.senseResistorMohm)) {
        return *status;
    }
    TimeBounds bounds;
    if (const auto status = ParseTimeBounds(c, bounds)) {
        return *status;
    }

    LogInput log;
    if (const auto status = LoadLogInput(c, c.args.operands[0], log)) {
        return *status;
    }
    const RecordRange range = RangeByTime(log.records, bounds.fromS, bounds.toS);
    // An invalid --rsense has already been rejected, so an invalid value here came from the
    // settings file. The stats are still computed, after a warning that names the setting.
    if (!IsValidSenseResistor(o.senseResistorMohm)) {
        c.prompts.Print(QStringLiteral("warning: %1 ([Analysis] SenseResistor of %2; --rsense overrides it)")
                            .arg(InvalidSenseResistorText(o.senseResistorMohm), c.settingsPath));
    }
    // An empty file and an empty time range get separate warnings. The range warning is given only
    // when records exist.
    if (log.records.empty()) {
        c.prompts.Print(QStringLiteral("warning: \"%1\" holds no log records").arg(c.args.operands[0]));
    } else if (range.Empty()) {
        c.prompts.Print(QStringLiteral("warning: ") + EmptyRangeText(c));
    }
    o.extended = log.extendedFile;
    const RangeStats stats = ComputeRangeStats(log.records, range, o);
    if (c.args.Has("json")) {
        PrintText(QString::fromUtf8(QJsonDocument(StatsJson(stats, o)).toJson(QJsonDocument::Indented)));
    } else {
        PrintText(StatsText(stats, o, nullptr));
    }
    return kExitOk;
}

int RunPlot(CliContext& c) {
    const QString out = c.args.Value("out");
    const std::optional<GraphImageFormat> format = GraphImageFormatOf(out);
    // The option must be given and its name must map to a picture format; the same usage line is
    // printed in both cases.
    if (!c.args.Has("out") || !format) {
        return c.Fail(kExitUsage, QStringLiteral("plot needs --out FILE.png or --out FILE.svg"));
    }
    // Index 0 is the width and index 1 the height, each with its own minimum of 120 and 80 pixels.
    uint32_t size[2] = {kDefaultPlotWidth, kDefaultPlotHeight};
    const char* const sizeOptions[2] = {"width", "height"};
    const uint32_t minSize[2] = {120, 80};
    for (int i = 0; i < 2; ++i) {
        if (c.args.Has(sizeOptions[i])) {
            const auto v = ParseDecimal(c.args.Value(sizeOptions[i]), minSize[i], kMaxPlotSide);
            if (!v) {
                return c.Fail(kExitUsage, QStringLiteral("--%1 must be %2 to %3 pixels: %4")
                                              .arg(QLatin1String(sizeOptions[i]))
                                              .arg(minSize[i])
                                              .arg(kMaxPlotSide)
                                              .arg(c.args.Value(sizeOptions[i])));
            }
            size[i] = *v;
        }
    }
    uint32_t scale = 1;
    if (c.args.Has("scale")) {
        const auto v = ParseDecimal(c.args.Value("scale"), 1, 2);
        if (!v) {
            return c.Fail(kExitUsage, QStringLiteral("--scale must be 1 or 2: %1").arg(c.args.Value("scale")));
        }
        scale = *v;
    }
    // Example: 5000 x 4000 at scale 2 gives 80e6, above 64e6, so it is refused before any file is
    // read.
    if (static_cast<double>(size[0]) * size[1] * scale * scale > kMaxPlotPixels) {
        return c.Fail(kExitUsage, QStringLiteral("the picture would be too large: %1 x %2 pixels at scale %3")
                                      .arg(size[0])
                                      .arg(size[1])
                                      .arg(scale));
    }

    // A set alignment means overlays were asked for. That picture is drawn by PlotWithOverlays,
    // not by the range plot below.
    std::optional<RunAlignment> alignment;
    if (const auto status = ParseOverlayOptions(c, alignment)) {
        return *status;
    }
    TimeBounds bounds;
    if (const auto status = ParseTimeBounds(c, bounds)) {
        return *status;
    }

    // The fonts are looked up (the font database filled) while the file is still being read.
    QFontMetrics(MakeGraphFont(1.0)).height();
    LogInput log;
    if (const auto status = LoadLogInput(c, c.args.operands[0], log)) {
        return *status;
    }
    // The items are named by the mode of the file, so they are looked up once it is read.
    CGraphInfo info;
    // The item names come from the context's settings, not from the analysis settings the other
    // commands load.
    info.SetItemNames(c.setting);
    // An empty text means every --graph and --range choice was accepted for this file's mode.
    if (const QString error = ApplyPlotItems(c.args, log.extendedFile, info); !error.isEmpty()) {
        return c.Fail(kExitUsage, error);
    }
    // An empty file still yields a picture; it only warns.
    if (log.records.empty()) {
        c.prompts.Print(QStringLiteral("warning: \"%1\" holds no log records").arg(c.args.operands[0]));
    }
    // The overlay path returns before the time range is computed, so the empty-range warning below
    // is never printed there.
    if (alignment) {
        const OverlayPicture picture{out, *format, QSize(static_cast<int>(size[0]), static_cast<int>(size[1])),
                                     static_cast<int>(scale), *alignment};
        return PlotWithOverlays(c, log, info, picture);
    }
    const RecordRange range = RangeByTime(log.records, bounds.fromS, bounds.toS);
    // The records-empty test keeps an empty file from being warned about twice.
    if (!log.records.empty() && range.Empty()) {
        c.prompts.Print(QStringLiteral("warning: ") + EmptyRangeText(c));
    }

    CRangePlot plot(info, log.extendedFile);
    plot.Build(log.records, range.first, range.count, static_cast<int32_t>(size[0]), static_cast<int32_t>(size[1]));
    // The scale multiplies the picture's device pixels, while the plot is laid out at the given
    // size.
    const LogFileResult written = WriteGraphImage(out, *format, plot.Size(), static_cast<int>(scale),
                                                  [&plot](QPainter& p) { plot.Paint(p); });
    if (!written.ok) {
        return c.Fail(kExitFailed, written.error);
    }
    return kExitOk;
}
