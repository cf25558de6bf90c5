#pragma once
// The colours of the graph's two curves: graph 1 blue, graph 2 magenta. Whatever draws more curves of
// the same items (stored logs laid over the log) takes its colours from here.

#include <QColor>

inline QColor GraphCurveColor(int graph) {
    return graph == 0 ? QColor(0, 0, 255) : QColor(255, 0, 255);
}
