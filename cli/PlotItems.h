#pragma once
// The graph items and ranges `voltaris-cli plot` draws: the graph's defaults (graph 1 RSOC, graph 2
// Temp, the default ranges; the window keeps no graph settings between runs either), changed by
//   --graph1 NAME, --graph2 NAME|none   an item by the name the graph shows (any letter case), or
//                                       Item1-Item29 in the extended mode
//   --range1 MIN,MAX, --range2 MIN,MAX  its range in the units the graph setting dialogs use
//                                       (a Temp-mode log item in degrees C, hexadecimal as 0x...)

#include "graph/GraphInfo.h"

#include <QString>

struct CliArguments;

// Applies the options to the selection of `info` for the mode. Returns a usage error text, or empty.
QString ApplyPlotItems(const CliArguments& args, bool extended, CGraphInfo& info);
