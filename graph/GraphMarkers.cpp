/*
 * Converts markers between record indices and plot positions in the back-counting frame of
 * CGraphNavigation, and paints them. MarkerRange clamps marker indices to the current log,
 * MarkerLineX turns a record into an x, and RecordAt turns a point into a record through
 * CursorPlaceAt. DrawGraphMarkers takes x values the caller got from MarkerLineX and paints line
 * and label for each.
 */
#include "graph/GraphMarkers.h"

#include "graph/GraphNumeric.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

const QColor kMarkerColors[2] = {QColor(224, 96, 0), QColor(0, 128, 128)};
const char* const kMarkerNames[2] = {"A", "B"};

} // namespace

RecordRange MarkerRange(const GraphMarkers& markers, size_t recordCount) {
    if (recordCount == 0) {
        return {};
    }
    // A marker beyond the log is pulled onto the newest record: index 50 with 10 records becomes
    // 9.
    const size_t a = std::min(markers.record[kMarkerA].value_or(0), recordCount - 1);
    const size_t b = std::min(markers.record[kMarkerB].value_or(recordCount - 1), recordCount - 1);
    return RangeBetween(a, b);
}

std::optional<int32_t> MarkerLineX(const GraphLayout& layout, const CGraphNavigation& nav, int64_t recordCount,
                                   size_t index) {
    const int64_t n = recordCount;
    if (n <= 0 || static_cast<int64_t>(index) >= n) {
        return std::nullopt;
    }
    // d counts visible places back from the right axis: n = 1000, index 989, scroll 5 gives d = 10
    // - 5 = 5.
    const int64_t d = (n - 1 - static_cast<int64_t>(index)) - nav.m_nScroll;
    if (d < 0 || d >= nav.VisibleSamples()) {
        return std::nullopt;
    }
    return TruncToPixel((layout.m_rcPlot.right - 1) - static_cast<double>(d) * layout.m_dPixPerSample[0]);
}

std::optional<size_t> RecordAt(const GraphLayout& layout, const CGraphNavigation& nav, int64_t recordCount,
                               QPoint pos) {
    const std::optional<int64_t> place = CursorPlaceAt(layout, nav, pos);
    if (!place || recordCount <= 0) {
        return std::nullopt;
    }
    // A place beyond the oldest record is the oldest record, as for the cursor.
    const int64_t back = *place < recordCount ? *place : recordCount - 1;
    // Back 0 is the newest record, index n - 1.
    return static_cast<size_t>(recordCount - 1 - back);
}

void DrawGraphMarkers(QPainter& p, const GraphLayout& layout, const std::array<std::optional<int32_t>, 2>& markerX) {
    const GraphRect& plot = layout.m_rcPlot;
    const QFontMetrics metrics(p.font());
    for (int m = 0; m < 2; ++m) {
        if (!markerX[m]) {
            continue;
        }
        const int32_t x = *markerX[m];
        const QColor& color = kMarkerColors[m];
        p.fillRect(QRect(x, plot.top, 1, plot.Height()), color);
        // The label: the letter in white on the marker's colour, at the foot of the line below the
        // lower grid line, right of the line (left of it near the right axis).
        const QString name = QString::fromLatin1(kMarkerNames[m]);
        const int w = metrics.horizontalAdvance(name) + 4;
        const int h = metrics.height();
        // The label goes right of the line when its whole width fits before the plot's right edge,
        // otherwise left of it.
        const int left = x + 1 + w <= plot.right ? x + 1 : x - w;
        const QRect box(left, plot.bottom - 2 - h, w, h);
        p.fillRect(box, color);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, name);
    }
    // The pen is left black after the white labels.
    p.setPen(Qt::black);
}
