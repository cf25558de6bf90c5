#pragma once
// Draws the graph into an off-screen image of the control's size: white plot with a black frame,
// three grey grid lines, an axis on each side, the item titles, the scales with their unit labels,
// the dotted cursor line and the two curves, graph 2 over graph 1. The cost depends on the visible
// points only.

#include "graph/GraphGeometry.h"
#include "graph/GraphInfo.h"
#include "graph/GraphLayer.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class QPainter;

// The curves of a whole stretch of records fitted into the plot (graph/GraphRangePlot.h), drawn
// instead of the points of the visible samples.
struct GraphPolylines {
    std::array<std::vector<QPoint>, 2> m_ptLine;
};

// A curve drawn over the scale of graph 1 or graph 2 besides (or instead of) the two graphs, named in
// a legend along the top of the plot: pictures with more than two curves, such as the accuracy
// report's.
struct GraphExtraCurve {
    std::vector<QPoint> points;
    QColor color;
    Qt::PenStyle style = Qt::SolidLine;
    QString name;
};

// Everything one picture is drawn from.
struct GraphScene {
    const CGraphInfo& info;
    bool extended;
    const GraphLayout& layout;
    const GraphPoints& points;
    const CGraphNavigation& nav;
    std::optional<int32_t> cursorX;
    const GraphPolylines* polylines = nullptr; // when set, drawn instead of `points`
    std::array<std::optional<int32_t>, 2> markerX{}; // x of the lines of markers A and B, when shown
    const std::vector<GraphExtraCurve>* extraCurves = nullptr; // drawn over the graphs, with a legend
    // Texts under the plot's left edge, its middle and its right edge, for a horizontal axis that is
    // not the records' time (the accuracy report's passed charge).
    std::optional<std::array<QString, 3>> axisTexts;
    const IGraphLayer* layer = nullptr;               // painted under the curves and over everything
};

// The graph font: the dialog face ("IPAPGothic", else the system sans), trunc(10 * dpiY) pixels
// high, normal weight.
QFont MakeGraphFont(double dpiY);

// Renders the scene into `image`, (re)sized to the layout's control rectangle; an empty control
// gives a null image.
void RenderGraph(QImage& image, const QFont& font, const GraphScene& scene);

// Paints the scene with `p` onto any device whose logical size is the layout's control rectangle (a
// QImage, an image at twice the pixels with a device pixel ratio of 2, an SVG generator): the one
// drawing of the screen and of every picture file.
void PaintGraph(QPainter& p, const QFont& font, const GraphScene& scene);
