#pragma once
// The picture of one discharge run, drawn by the graph's renderer (the window's frame, grid, scales,
// fonts and line drawing): against the charge passed since the run's start, RSOC, ITE and the
// reference state of charge on the left scale (0 to 100 %), and the errors of RSOC and ITE on the
// right scale, symmetric around 0 on the middle grid line. An incomplete run shows RSOC and ITE only.
// A run of any length costs the same to draw: each pixel column keeps its lowest and highest point.

#include "analysis/Accuracy.h"
#include "graph/GraphGeometry.h"
#include "graph/GraphInfo.h"
#include "graph/GraphNavigation.h"
#include "graph/GraphRenderer.h"

#include <QSize>

#include <vector>

class QPainter;

class CAccuracyPlot {
public:
    // Lays out a picture of width x height pixels (at `dpi` times the usual 96 per inch) for `run`,
    // which must outlive the plot's painting.
    void Build(const AccuracyRun& run, int32_t width, int32_t height, double dpi = 1.0);

    QSize Size() const { return {m_layout.m_rcGraph.Width(), m_layout.m_rcGraph.Height()}; }
    // Paints the picture with `p` onto a device of Size() logical pixels.
    void Paint(QPainter& p) const;

    // Half the height of the error scale, in points: 5, 10, 15, ... the first that holds every error.
    double ErrorScalePoints() const { return m_errorScale; }
    const std::vector<GraphExtraCurve>& Curves() const { return m_curves; }
    const GraphLayout& Layout() const { return m_layout; }

private:
    CGraphInfo m_info;
    CGraphNavigation m_nav{m_info};
    GraphLayout m_layout;
    GraphPoints m_noPoints;
    GraphPolylines m_noLines;
    std::vector<GraphExtraCurve> m_curves;
    std::array<QString, 3> m_axisTexts;
    double m_errorScale = 5;
};
