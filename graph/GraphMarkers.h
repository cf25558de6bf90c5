#pragma once
// Markers A and B of the graph: two records the user picked, between which the statistics and the
// range export work. A marker is kept as a record index (0 = oldest), so it stays on its record while
// records are appended and when the view scrolls or zooms; it is drawn as a vertical line labelled
// "A" or "B" while its record is visible.

#include "graph/GraphGeometry.h"
#include "log/LogRecords.h"

#include <QPoint>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

class QPainter;

inline constexpr int kMarkerA = 0;
inline constexpr int kMarkerB = 1;

struct GraphMarkers {
    std::array<std::optional<size_t>, 2> record; // A, B
    bool Both() const { return record[kMarkerA].has_value() && record[kMarkerB].has_value(); }
    bool Any() const { return record[kMarkerA].has_value() || record[kMarkerB].has_value(); }
    bool operator==(const GraphMarkers&) const = default;
};

// The records between the markers, both included, in either order; a marker that is not set stands
// for the oldest (A) or the newest (B) record, so no marker at all is the whole log.
RecordRange MarkerRange(const GraphMarkers& markers, size_t recordCount);

// x of the line of a marker on record `index` of `recordCount`, where the cursor line of that record
// would be; nothing when the record is not among the visible samples. Unlike the cursor, a marker on
// the newest visible sample is drawn too (just inside the right axis).
std::optional<int32_t> MarkerLineX(const GraphLayout& layout, const CGraphNavigation& nav, int64_t recordCount,
                                   size_t index);

// The record (index from the oldest) under a point of the control, by the rule that puts the cursor
// there; nothing outside the plot or with an empty log.
std::optional<size_t> RecordAt(const GraphLayout& layout, const CGraphNavigation& nav, int64_t recordCount,
                               QPoint pos);

// Lines and labels of the markers whose x is given, over everything else of the picture.
void DrawGraphMarkers(QPainter& p, const GraphLayout& layout, const std::array<std::optional<int32_t>, 2>& markerX);
