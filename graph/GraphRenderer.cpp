#include "graph/GraphRenderer.h"

#include "graph/GraphColors.h"
#include "graph/GraphMarkers.h"
#include "graph/GraphNumeric.h"
#include "graph/GraphText.h"

#include <QColor>
#include <QPainter>
#include <QFontMetrics>
#include <QPen>

#include <algorithm>
#include <array>

namespace {

const QColor kGridColor(220, 220, 220);
const QColor kGraph1Color = GraphCurveColor(0);
const QColor kGraph2Color = GraphCurveColor(1);
const QColor kCursorColor(0, 200, 0);

// A rectangle given by its edges, right and bottom exclusive.
QRect Edges(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return QRect(left, top, right - left, bottom - top);
}

// Single-line text in a rectangle, cut at its left and right edges: a long title stays off the
// plot, a long scale label off the neighbouring one. Up and down the cut is at least one line of
// the font, centred on the rectangle, since some label rectangles are lower than a line of text
// and glyphs must not lose their tops or descenders.
void DrawLabel(QPainter& p, const QRect& rect, Qt::Alignment align, const QString& text) {
    const int extra = std::max(0, (p.fontMetrics().height() - rect.height() + 1) / 2);
    p.setClipRect(rect.adjusted(0, -extra, 0, extra));
    p.drawText(rect, static_cast<int>(align) | Qt::TextSingleLine | Qt::TextDontClip, text);
    p.setClipping(false);
}

// One scale: upper value, unit label, middle value and lower value, between x0 and x1.
void DrawScale(QPainter& p, const GraphScene& s, int graph, int32_t x0, int32_t x1, Qt::Alignment hAlign) {
    const double f = s.layout.m_dDpiY;
    const int32_t bottom = s.layout.m_rcPlot.bottom;
    const int32_t half = bottom / 2;
    const int item = s.nav.m_nGraphItem[graph];
    const GraphRange& range = s.nav.m_graphRange[graph];
    const Qt::Alignment centred = hAlign | Qt::AlignVCenter;
    DrawLabel(p, Edges(x0, TruncToPixel(15 * f), x1, TruncToPixel(25 * f)), centred,
              FormatAxisValue(s.info, range.dMax, item, s.extended));
    DrawLabel(p, Edges(x0, 3, x1, TruncToPixel(25 * f)), hAlign | Qt::AlignTop,
              GraphItemUnit(s.info, item, s.extended));
    DrawLabel(p, Edges(x0, TruncToPixel(half - 5 * f), x1, TruncToPixel(5 * f + half)), centred,
              MiddleAxisText(s.info, range, item, s.extended));
    DrawLabel(p, Edges(x0, TruncToPixel(bottom - 25 * f), x1, TruncToPixel(bottom - 15 * f)), centred,
              FormatAxisValue(s.info, range.dMin, item, s.extended));
}

void DrawGraphFrame(QPainter& p, const GraphScene& s) {
    const GraphRect& plot = s.layout.m_rcPlot;
    const double f = s.layout.m_dDpiY;
    const double fx = s.layout.m_dDpiX;
    const int32_t clientRight = s.layout.m_rcGraph.right;

    for (const int32_t y : {MiddleGridY(s.layout), UpperGridY(s.layout), LowerGridY(s.layout)}) {
        p.fillRect(Edges(plot.left, y, plot.right, y + 1), kGridColor);
    }
    p.fillRect(Edges(plot.left, plot.top, plot.left + 1, plot.bottom), Qt::black);
    p.fillRect(Edges(plot.right, plot.top, plot.right + 1, plot.bottom), Qt::black);

    const int32_t titleBottom = TruncToPixel(plot.top + 12 * f);
    p.setPen(kGraph1Color);
    DrawLabel(p, Edges(plot.left + 2, plot.top, TruncToPixel(plot.left + 100 * fx), titleBottom),
              Qt::AlignLeft | Qt::AlignVCenter, GraphItemName(s.info, s.nav.m_nGraphItem[0], s.extended));
    p.setPen(kGraph2Color);
    DrawLabel(p, Edges(TruncToPixel(plot.right - 2 - 100 * fx), plot.top, plot.right - 2, titleBottom),
              Qt::AlignRight | Qt::AlignVCenter, GraphItemName(s.info, s.nav.m_nGraphItem[1], s.extended));

    p.setPen(kGraph1Color);
    DrawScale(p, s, 0, 1, plot.left - 2, Qt::AlignRight);
    if (!IsNoneItem(s.nav.m_nGraphItem[1], s.extended)) {
        p.setPen(kGraph2Color);
        DrawScale(p, s, 1, plot.right + 3, clientRight - 1, Qt::AlignLeft);
    }
    p.setPen(Qt::black);

    if (s.cursorX) {
        // Dotted: every other pixel from the top of the plot down to its bottom edge.
        for (int32_t y = plot.top; y < plot.bottom; y += 2) {
            p.fillRect(QRect(*s.cursorX, y, 1, 1), kCursorColor);
        }
    }
}

// Segment by segment: a polyline stroked in one piece makes one polygon whose crossings cost the
// rasteriser far more than the segments do (a million records fitted into a picture draw columns of
// up and down strokes). With round caps the segments cover the pixels round joins would.
void StrokeSegments(QPainter& p, const QPoint* points, int count) {
    std::array<QLine, 256> lines;
    for (int first = 0; first < count - 1;) {
        int n = 0;
        for (; n < static_cast<int>(lines.size()) && first < count - 1; ++n, ++first) {
            lines[n] = QLine(points[first], points[first + 1]);
        }
        p.drawLines(lines.data(), n);
    }
}

void DrawGraphLine(QPainter& p, const GraphScene& s, int graph) {
    const QPoint* points = s.polylines ? s.polylines->m_ptLine[graph].data() : s.points.m_ptGraph[graph].data();
    const int count = s.polylines ? static_cast<int>(s.polylines->m_ptLine[graph].size()) : s.points.m_nPoints;
    if (IsNoneItem(s.nav.m_nGraphItem[graph], s.extended) || count < 2) {
        return;
    }
    p.setPen(QPen(graph == 0 ? kGraph1Color : kGraph2Color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    StrokeSegments(p, points, count);
}

// The extra curves, then their legend: each name after a short stroke of its line, in a row from the
// left under the titles.
void DrawExtraCurves(QPainter& p, const GraphScene& s) {
    if (!s.extraCurves) {
        return;
    }
    const GraphRect& plot = s.layout.m_rcPlot;
    const double f = s.layout.m_dDpiY;
    p.save();
    p.setClipRect(Edges(plot.left, plot.top, plot.right + 1, plot.bottom));
    for (const GraphExtraCurve& c : *s.extraCurves) {
        p.setPen(QPen(c.color, 2, c.style, Qt::RoundCap, Qt::RoundJoin));
        if (c.style == Qt::SolidLine) {
            StrokeSegments(p, c.points.data(), static_cast<int>(c.points.size()));
        } else {
            // A pattern starts again with every segment: a patterned curve is stroked in one piece.
            p.drawPolyline(c.points.data(), static_cast<int>(c.points.size()));
        }
    }
    p.restore();
    int32_t x = TruncToPixel(plot.left + 8 * f);
    const int32_t top = TruncToPixel(plot.top + 14 * f);
    const int32_t bottom = TruncToPixel(plot.top + 26 * f);
    const int32_t middle = (top + bottom) / 2;
    for (const GraphExtraCurve& c : *s.extraCurves) {
        if (c.name.isEmpty()) {
            continue;
        }
        p.setPen(QPen(c.color, 2, c.style, Qt::FlatCap));
        p.drawLine(x, middle, TruncToPixel(x + 18 * f), middle);
        x = TruncToPixel(x + 22 * f);
        p.setPen(c.color);
        const int32_t width = p.fontMetrics().horizontalAdvance(c.name);
        DrawLabel(p, Edges(x, top, x + width, bottom), Qt::AlignLeft | Qt::AlignVCenter, c.name);
        x = TruncToPixel(x + width + 12 * f);
    }
    p.setPen(Qt::black);
}

void DrawAxisTexts(QPainter& p, const GraphScene& s) {
    if (!s.axisTexts) {
        return;
    }
    const GraphRect& plot = s.layout.m_rcPlot;
    const QRect band = Edges(plot.left + 3, LowerGridY(s.layout) + 1, plot.right - 2, plot.bottom - 1);
    p.setPen(Qt::black);
    DrawLabel(p, band, Qt::AlignLeft | Qt::AlignVCenter, (*s.axisTexts)[0]);
    DrawLabel(p, band, Qt::AlignHCenter | Qt::AlignVCenter, (*s.axisTexts)[1]);
    DrawLabel(p, band, Qt::AlignRight | Qt::AlignVCenter, (*s.axisTexts)[2]);
}

} // namespace

QFont MakeGraphFont(double dpiY) {
    QFont font;
    font.setFamilies({QStringLiteral("IPAPGothic")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, TruncToInt32(10 * dpiY)));
    font.setWeight(QFont::Normal);
    return font;
}

void RenderGraph(QImage& image, const QFont& font, const GraphScene& scene) {
    const int32_t width = scene.layout.m_rcGraph.Width();
    const int32_t height = scene.layout.m_rcGraph.Height();
    if (width <= 0 || height <= 0) {
        image = QImage();
        return;
    }
    if (image.size() != QSize(width, height) || image.format() != QImage::Format_RGB32) {
        image = QImage(width, height, QImage::Format_RGB32);
    }
    QPainter p(&image);
    PaintGraph(p, font, scene);
}

void PaintGraph(QPainter& p, const QFont& font, const GraphScene& scene) {
    const int32_t width = scene.layout.m_rcGraph.Width();
    const int32_t height = scene.layout.m_rcGraph.Height();
    p.setFont(font);
    // Frame: black one-pixel outline, white inside.
    p.fillRect(0, 0, width, height, Qt::black);
    p.fillRect(1, 1, width - 2, height - 2, Qt::white);
    DrawGraphFrame(p, scene);
    if (scene.layer) {
        scene.layer->PaintUnder(p, scene);
    }
    DrawGraphLine(p, scene, 0);
    DrawGraphLine(p, scene, 1);
    DrawExtraCurves(p, scene);
    DrawAxisTexts(p, scene);
    DrawGraphMarkers(p, scene.layout, scene.markerX);
    if (scene.layer) {
        scene.layer->PaintOver(p, scene);
    }
}
