#pragma once
// Runs compared from the command line: `plot LOG --overlay OTHER ... [--align time|charge|soc]` draws
// stored logs over the log on one fitted axis (overlay/OverlayGraph.h), and `accuracy LOG --compare
// OTHER ...` sets the figures of each file's first complete discharge side by side
// (overlay/RunComparison.h).

#include "analysis/Accuracy.h"
#include "graph/GraphImageFile.h"
#include "overlay/AlignedPositions.h"

#include <QSize>
#include <QString>

#include <optional>

struct CliContext;
struct LogInput;
class CGraphInfo;

// --overlay (at most eight) and --align; `alignment` is set when plot has overlays to draw. Returns a
// usage status (after printing why) for a wrong combination.
std::optional<int> ParseOverlayOptions(CliContext& c, std::optional<RunAlignment>& alignment);

struct OverlayPicture {
    QString path;
    GraphImageFormat format;
    QSize size;
    int scale;
    RunAlignment alignment;
};

// Reads the --overlay files and writes the picture of `log` with them; returns the exit status.
int PlotWithOverlays(CliContext& c, LogInput& log, const CGraphInfo& info, const OverlayPicture& picture);

// accuracy --compare: the report of each file, its first complete discharge and the difference to the
// first file, as a table or JSON. Fails when a file cannot be read or has no complete discharge.
int CompareAccuracy(CliContext& c, const AccuracyOptions& options);
