#pragma once
// The plot of one discharge run (analysis/AccuracyPlot.h) as a widget: drawn at the widget's size by
// the graph's renderer, the same picture the PDF holds.

#include "analysis/Accuracy.h"
#include "analysis/AccuracyPlot.h"

#include <QWidget>

class CAccuracyPlotView : public QWidget {
    Q_OBJECT

public:
    explicit CAccuracyPlotView(QWidget* parent = nullptr);

    // The run to show (it must outlive the view's use of it), or nothing.
    void SetRun(const AccuracyRun* run);
    const CAccuracyPlot& Plot() const { return m_plot; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Rebuild();

    const AccuracyRun* m_run = nullptr;
    CAccuracyPlot m_plot;
};
