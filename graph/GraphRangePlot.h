#pragma once
// The graph of a whole stretch of records fitted into one picture (voltaris-cli plot): the window's
// frame, scales, colours and drawing, with the oldest record of the stretch on the left axis and the
// newest on the right, as the window shows its visible samples. When the stretch has more records
// than the plot has pixel columns, each column is drawn as the lowest and the highest value of its
// records, so a spike of one record still shows and the drawing costs the same for any length.

#include "graph/GraphInfo.h"
#include "graph/GraphNavigation.h"
#include "graph/GraphRenderer.h"
#include "log/LogRecords.h"

#include <QFont>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <optional>

class QPainter;

// The polyline of each graph for records first .. first + count - 1, one point per record or at most
// two per pixel column. `layout` must be made for `count` visible samples (LayoutGraph).
void BuildRangePolylines(GraphPolylines& lines, const GraphLayout& layout, const CGraphNavigation& nav,
                         const CLogRecords& records, size_t first, size_t count, bool extended);

class CRangePlot {
public:
    // The items and ranges of graph 1 and graph 2 are the selection of `info` for the mode; `info`
    // outlives the plot.
    CRangePlot(const CGraphInfo& info, bool extended);

    // Lays out a picture of width x height pixels for the stretch and builds its curves.
    void Build(const CLogRecords& records, size_t first, size_t count, int32_t width, int32_t height);

    QSize Size() const { return {m_layout.m_rcGraph.Width(), m_layout.m_rcGraph.Height()}; }
    // Paints the picture with `p` onto a device of Size() logical pixels.
    void Paint(QPainter& p);

    const GraphLayout& Layout() const { return m_layout; }
    const GraphPolylines& Lines() const { return m_lines; }
    const CGraphNavigation& Navigation() const { return m_nav; }

private:
    const CGraphInfo& m_info;
    const bool m_bExtended;
    CGraphNavigation m_nav;
    GraphLayout m_layout;
    GraphPoints m_noPoints;
    GraphPolylines m_lines;
    std::optional<QFont> m_font;
};
