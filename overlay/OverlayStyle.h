#pragma once
// How stored logs are drawn over the log: each in the colours of the graph's two curves, lighter, in
// a thin dashed line of a pattern of its own, so up to eight stay apart from each other and from the
// log's own solid curves.

#include <QPen>
#include <QPoint>

#include <cstddef>
#include <vector>

class QPainter;

// The pen of stored log `overlay` (0 to 7) for graph 0 or 1.
QPen OverlayPen(size_t overlay, int graph);

// A polyline stroked piece by piece (one long path with many crossings costs the rasteriser far
// more), with each piece's dashes going on where the last piece's ended.
void DrawDashedPolyline(QPainter& p, QPen pen, const std::vector<QPoint>& points);
