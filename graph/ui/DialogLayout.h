#pragma once
// Places the controls of the graph setting dialogs as dialog templates do: positions in dialog
// units of the dialog font (a quarter of its average character width across, an eighth of its
// height down), so the dialogs scale with the font and the screen.

#include <QFont>
#include <QRect>
#include <QWidget>

// The dialog font: "IPAPGothic" 9 pt, or the system sans when that face is missing.
QFont GraphDialogFont();

class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);
    QRect Rect(int x, int y, int w, int h) const;
    // Puts `control` at a rectangle given in dialog units and names it for tests and accessibility.
    template <typename Control>
    Control* Place(Control* control, int id, const QString& accessibleName, int x, int y, int w,
                   int h) const {
        control->setObjectName(QString::number(id));
        control->setAccessibleName(accessibleName);
        control->setGeometry(Rect(x, y, w, h));
        return control;
    }

private:
    int m_baseX;
    int m_baseY;
};
