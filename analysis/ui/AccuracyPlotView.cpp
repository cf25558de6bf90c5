/*
 * Keeps a pointer to the shown run and rebuilds the CAccuracyPlot at the widget's size whenever
 * the run or the size changes; painting draws what was built, or only the window colour when there
 * is no run.
 */
#include "analysis/ui/AccuracyPlotView.h"

#include <QPainter>

CAccuracyPlotView::CAccuracyPlotView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(320, 160);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CAccuracyPlotView::SetRun(const AccuracyRun* run) {
    m_run = run;
    Rebuild();
    update();
}

void CAccuracyPlotView::Rebuild() {
    if (m_run) {
        // The scale is the logical DPI over 96, so 144 dpi gives 1.5.
        m_plot.Build(*m_run, width(), height(), logicalDpiY() / 96.0);
    }
}

void CAccuracyPlotView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Rebuild();
}

void CAccuracyPlotView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!m_run) {
        p.fillRect(rect(), palette().window());
        return;
    }
    m_plot.Paint(p);
}
