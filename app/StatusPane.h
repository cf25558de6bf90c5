#pragma once
// One pane of the main window's status bar. A pane is as wide as its design width, and never
// narrower than its current text, whatever the font: the status bar (and with it the window's
// minimum width) follows a longer text instead of cutting it.

#include <QLabel>

class CStatusPane final : public QLabel {
public:
    // `designWidth` in pixels; 0 for the pane that stretches over the remaining space.
    CStatusPane(int designWidth, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int TextWidth() const; // the text with the label's margins, indent and frame

    int m_nDesignWidth;
};
