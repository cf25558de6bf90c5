#include "graph/ui/ReadoutLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>

namespace {

QString WithoutTrailingSpace(QString line) {
    while (!line.isEmpty() && line.back().isSpace()) {
        line.chop(1);
    }
    return line;
}

// One paragraph broken into lines of at most `width` pixels: between words where it can, inside a
// word that does not fit a line by itself. Each line is given by where it starts in the paragraph.
std::vector<int> LineStarts(const QString& paragraph, const QFont& font, int width) {
    std::vector<int> starts;
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        starts.push_back(line.textStart());
    }
    layout.endLayout();
    if (starts.empty()) {
        starts.push_back(0); // an empty paragraph is an empty line
    }
    return starts;
}

} // namespace

CReadoutLabel::CReadoutLabel(QWidget* parent) : QLabel(parent) {}

CReadoutLabel::Lines CReadoutLabel::LayOut() const {
    Lines out;
    const QString all = text();
    if (all.isEmpty()) {
        return out;
    }
    const QRect area = contentsRect();
    const QFontMetrics fm = fontMetrics();
    const int room = std::max(1, area.height() / std::max(1, fm.lineSpacing()));

    const QStringList paragraphs = all.split(QLatin1Char('\n'));
    std::vector<std::vector<int>> starts;
    for (const QString& p : paragraphs) {
        starts.push_back(LineStarts(p, font(), area.width()));
    }
    auto lineText = [&](size_t p, size_t i) {
        const std::vector<int>& s = starts[p];
        const int from = s[i];
        const int to = i + 1 < s.size() ? s[i + 1] : static_cast<int>(paragraphs[static_cast<int>(p)].size());
        return WithoutTrailingSpace(paragraphs[static_cast<int>(p)].mid(from, to - from));
    };
    // Lines for each paragraph: all of them while they fit; otherwise the last paragraph keeps its
    // lines and the ones before it share what is left, front first.
    size_t total = 0;
    for (const auto& s : starts) {
        total += s.size();
    }
    std::vector<size_t> keep(starts.size());
    if (total <= static_cast<size_t>(room)) {
        for (size_t p = 0; p < starts.size(); ++p) {
            keep[p] = starts[p].size();
        }
    } else {
        out.shortened = true;
        size_t left = static_cast<size_t>(room);
        const size_t last = starts.size() - 1;
        keep[last] = std::min(starts[last].size(), left);
        left -= keep[last];
        for (size_t p = 0; p < last; ++p) {
            keep[p] = std::min(starts[p].size(), left);
            left -= keep[p];
        }
    }
    for (size_t p = 0; p < starts.size(); ++p) {
        for (size_t i = 0; i < keep[p]; ++i) {
            const bool cutHere = i + 1 == keep[p] && keep[p] < starts[p].size();
            if (cutHere) {
                // The rest of the paragraph from this line on, cut to the line with an ellipsis.
                const QString rest = paragraphs[static_cast<int>(p)].mid(starts[p][i]);
                out.shown << fm.elidedText(rest, Qt::ElideRight, area.width());
            } else {
                out.shown << lineText(p, i);
            }
        }
    }
    return out;
}

QStringList CReadoutLabel::DisplayedLines() const {
    return LayOut().shown;
}

bool CReadoutLabel::IsShortened() const {
    return LayOut().shortened;
}

void CReadoutLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.setClipRect(area);
    const int pitch = fontMetrics().lineSpacing();
    int y = area.top();
    for (const QString& line : LayOut().shown) {
        style()->drawItemText(&painter, QRect(area.left(), y, area.width(), pitch),
                              Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, palette(), isEnabled(),
                              line, foregroundRole());
        y += pitch;
    }
}

bool CReadoutLabel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        if (IsShortened()) {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QLabel::event(event);
}
