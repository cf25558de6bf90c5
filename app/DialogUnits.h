#pragma once
// Dialog units: control positions are given in units of the dialog font, a quarter of the average
// character width horizontally and an eighth of the font height vertically, so the layout scales
// with the font and the screen's pixel density.

#include <QFont>
#include <QRect>

struct DialogBaseUnits {
    int x = 6;  // average width of A-Z a-z in pixels, rounded
    int y = 13; // font height in pixels
};

DialogBaseUnits ComputeDialogBaseUnits(const QFont& font);

// The dialog font: "IPAPGothic" 9 pt, or the system sans when it is not installed.
QFont DialogFont();

inline int MulDivRound(int value, int numerator, int denominator) {
    const long long p = static_cast<long long>(value) * numerator;
    return static_cast<int>(p >= 0 ? (p + denominator / 2) / denominator : (p - denominator / 2) / denominator);
}

inline QRect DluToPixels(const DialogBaseUnits& u, int x, int y, int w, int h) {
    return QRect(MulDivRound(x, u.x, 4), MulDivRound(y, u.y, 8), MulDivRound(w, u.x, 4), MulDivRound(h, u.y, 8));
}
