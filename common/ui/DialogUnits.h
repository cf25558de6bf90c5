#pragma once
// Dialog units and the dialog font, shared by every window and dialog of the tool.
//
// Control positions are given in units of the dialog font: a quarter of its average character width
// across and an eighth of its height down, so layouts scale with the font and the screen's density.
// The font is "IPAPGothic" 9 pt (Debian fonts-ipafont-gothic, which has the full-width characters
// some labels use), falling back to the system sans.

#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

struct DialogBaseUnits {
    int x = 6;  // average width of A-Z a-z in pixels, rounded
    int y = 13; // font height in pixels
};

DialogBaseUnits ComputeDialogBaseUnits(const QFont& font);

QFont DialogFont();

inline int MulDivRound(int value, int numerator, int denominator) {
    const long long p = static_cast<long long>(value) * numerator;
    return static_cast<int>(p >= 0 ? (p + denominator / 2) / denominator : (p - denominator / 2) / denominator);
}

inline QRect DluToPixels(const DialogBaseUnits& u, int x, int y, int w, int h) {
    return QRect(MulDivRound(x, u.x, 4), MulDivRound(y, u.y, 8), MulDivRound(w, u.x, 4), MulDivRound(h, u.y, 8));
}

// Gives a control its numeric ID as object name (tests and tools find it by that), and the label a
// user reads as its accessible name.
void NameControl(QWidget* control, int id, const QString& accessibleName);

// Places controls of one dialog in dialog units of its font.
class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font) : m_units(ComputeDialogBaseUnits(font)) {}
    QRect Rect(int x, int y, int w, int h) const { return DluToPixels(m_units, x, y, w, h); }
    const DialogBaseUnits& Units() const { return m_units; }

    // Names `control` (NameControl) and puts it at a rectangle given in dialog units.
    template <typename Control>
    Control* Place(Control* control, int id, const QString& accessibleName, int x, int y, int w, int h) const {
        NameControl(control, id, accessibleName);
        control->setGeometry(Rect(x, y, w, h));
        return control;
    }

private:
    DialogBaseUnits m_units;
};
