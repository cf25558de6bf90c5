#pragma once
// What another part of the program adds to the graph of the log: more curves under the log's own
// (stored logs laid over it), a legend over everything, and, when it needs one, a horizontal axis of
// its own instead of the records' places (a quantity such as passed charge fitted into the plot).
// The controller builds the layer with its points, hands it to the renderer with the scene, and asks
// it where records lie while it owns the axis; the graph itself knows nothing of what the layer shows.

#include "graph/GraphGeometry.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

class QPainter;
struct GraphPolylines;
struct GraphScene;

class IGraphLayer {
public:
    virtual ~IGraphLayer() = default;

    // The log was cleared or loaded anew (appended records are seen by Build).
    virtual void RecordsReplaced() = 0;
    // The layout, the view or the records changed: make what the paints draw.
    virtual void Build(const GraphLayout& layout, const CGraphNavigation& nav) = 0;
    // After the frame and before the log's curves, so the log's own stay on top.
    virtual void PaintUnder(QPainter& p, const GraphScene& scene) const = 0;
    // Over everything else (a legend).
    virtual void PaintOver(QPainter& p, const GraphScene& scene) const = 0;

    // True while the horizontal axis is the layer's own. The zoom and the scroll position then show
    // nothing, and the calls below place the log's curves, its cursor and its markers.
    virtual bool OwnsAxis() const = 0;
    // The log's curves on that axis, and the texts under it: left end, middle, right end.
    virtual const GraphPolylines* LogLines() const = 0;
    virtual std::array<QString, 3> AxisTexts() const = 0;
    // x of a record of the log, nothing for one that has no place on the axis.
    virtual std::optional<int32_t> XOfRecord(size_t record) const = 0;
    // The record of the log at x, nothing where it has none.
    virtual std::optional<size_t> RecordAtX(int32_t x) const = 0;
    // The cursor: it may stand where the log has no record (the stored logs still have values there).
    virtual void SetCursorX(int32_t x) = 0;
    virtual std::optional<int32_t> CursorX() const = 0;
};
