#include "app/StatusPane.h"

#include <algorithm>

CStatusPane::CStatusPane(int designWidth, QWidget* parent) : QLabel(parent), m_nDesignWidth(designWidth) {}

int CStatusPane::TextWidth() const {
    // QLabel's own hint of a single-line text: its advance plus margins, indent and frame.
    return QLabel::sizeHint().width();
}

QSize CStatusPane::sizeHint() const {
    QSize hint = QLabel::sizeHint();
    hint.setWidth(std::max(m_nDesignWidth, TextWidth()));
    return hint;
}

QSize CStatusPane::minimumSizeHint() const {
    QSize hint = QLabel::minimumSizeHint();
    hint.setWidth(TextWidth());
    return hint;
}
