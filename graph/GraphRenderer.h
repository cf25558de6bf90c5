#pragma once
// Draws the graph into an off-screen image of the control's size: white plot with a black frame,
// three grey grid lines, an axis on each side, the item titles, the scales with their unit labels,
// the dotted cursor line and the two curves, graph 2 over graph 1. The cost depends on the visible
// points only.

#include "graph/GraphGeometry.h"
#include "graph/GraphInfo.h"

#include <QFont>
#include <QImage>

#include <optional>

// Everything one picture is drawn from.
struct GraphScene {
    const CGraphInfo& info;
    bool extended;
    const GraphLayout& layout;
    const GraphPoints& points;
    const CGraphNavigation& nav;
    std::optional<int32_t> cursorX;
};

// The graph font: the dialog face ("IPAPGothic", else the system sans), trunc(10 * dpiY) pixels
// high, normal weight.
QFont MakeGraphFont(double dpiY);

// Renders the scene into `image`, (re)sized to the layout's control rectangle; an empty control
// gives a null image.
void RenderGraph(QImage& image, const QFont& font, const GraphScene& scene);
