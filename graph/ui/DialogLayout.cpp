/*
 * Picks the dialog font and turns dialog-unit rectangles into pixels. The horizontal base is half
 * the average advance of the 52 letters, the vertical base is the font's line height, and Rect
 * scales each value with a rounded multiply and divide.
 */
#include "graph/ui/DialogLayout.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>

namespace {

int MulDivRound(int value, int numerator, int denominator) {
    const long long p = static_cast<long long>(value) * numerator;
    // Rounds half up for non-negative products; e.g. 50 units with a base of 7 gives (350 + 2) / 4
    // = 88 pixels.
    return static_cast<int>((p + denominator / 2) / denominator);
}

} // namespace

QFont GraphDialogFont() {
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPointSize(9);
    if (QFontInfo(font).family() != QStringLiteral("IPAPGothic")) {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setPointSize(9);
    }
    return font;
}

CDialogUnits::CDialogUnits(const QFont& font) {
    const QFontMetrics fm(font);
    const int width =
        fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // width / 26 is twice the average letter width; (w + 1) / 2 halves it, e.g. 364 gives 14, then
    // 7.
    m_baseX = std::max(1, (width / 26 + 1) / 2);
    m_baseY = std::max(1, fm.height());
}

QRect CDialogUnits::Rect(int x, int y, int w, int h) const {
    return QRect(MulDivRound(x, m_baseX, 4), MulDivRound(y, m_baseY, 8), MulDivRound(w, m_baseX, 4),
                 MulDivRound(h, m_baseY, 8));
}
