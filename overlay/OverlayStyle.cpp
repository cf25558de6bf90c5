/*
 * Draws the stored logs: each one gets its graph item's curve colour, moved towards white, and one
 * of eight dash patterns. DrawDashedPolyline draws a long line in pieces, carrying the dash offset
 * across them so the pattern runs on unbroken.
 */
#include "overlay/OverlayStyle.h"

#include "graph/GraphColors.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Dash and gap lengths in pen widths, one pattern per stored log.
const std::array<QList<qreal>, 8> kPatterns = {
    QList<qreal>{6, 3}, QList<qreal>{2, 2}, QList<qreal>{9, 3, 2, 3}, QList<qreal>{12, 4},
    QList<qreal>{4, 2, 1, 2}, QList<qreal>{1, 3}, QList<qreal>{8, 2, 2, 2, 2, 2}, QList<qreal>{3, 5},
};

// Part of the way from `c` to white.
QColor Lighter(const QColor& c, double share) {
    // With share 0.4, a channel of 0 becomes 102, and 255 stays 255.
    auto mix = [share](int v) { return static_cast<int>(std::lround(v + (255 - v) * share)); };
    return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
}

constexpr int kPiece = 64; // segments per stroke

} // namespace

QPen OverlayPen(size_t overlay, int graph) {
    QPen pen(Lighter(GraphCurveColor(graph), 0.4), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // The patterns repeat, so overlay 8 uses overlay 0's dashes.
    pen.setDashPattern(kPatterns[overlay % kPatterns.size()]);
    return pen;
}

void DrawDashedPolyline(QPainter& p, QPen pen, const std::vector<QPoint>& points) {
    const int count = static_cast<int>(points.size());
    if (count < 2) {
        return;
    }
    // Dash lengths are in pen widths; the floor of 1 keeps a zero-width pen from dividing by zero.
    const double width = std::max(1.0, pen.widthF());
    double offset = 0; // in pen widths, along the whole line
    // Pieces share their end points (kPiece + 1 points each), so they join. For example, 130
    // points are drawn as 65 from 0, 65 from 64, and 2 from 128.
    for (int first = 0; first + 1 < count; first += kPiece) {
        const int n = std::min(kPiece + 1, count - first);
        pen.setDashOffset(offset);
        p.setPen(pen);
        p.drawPolyline(points.data() + first, n);
        for (int k = first; k + 1 < first + n; ++k) {
            const QPoint d = points[static_cast<size_t>(k + 1)] - points[static_cast<size_t>(k)];
            offset += std::hypot(d.x(), d.y()) / width;
        }
    }
}
