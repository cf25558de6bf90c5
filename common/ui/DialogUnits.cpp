/*
 * Derives dialog base units from a font's metrics and picks the dialog font with a fallback.
 */
#include "common/ui/DialogUnits.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>

DialogBaseUnits ComputeDialogBaseUnits(const QFont& font) {
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogBaseUnits u;
    // width/26 is twice the average letter width; adding 1 and halving rounds it: 330 pixels gives
    // 12, then 6.
    u.x = std::max(1, (width / 26 + 1) / 2);
    u.y = std::max(1, fm.height());
    return u;
}

QFont DialogFont() {
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPointSize(9);
    // QFontInfo gives the family actually matched, so a substitute fails here.
    if (!QFontInfo(font).family().contains(QStringLiteral("IPAPGothic"), Qt::CaseInsensitive)) {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setPointSize(9);
    }
    return font;
}

void NameControl(QWidget* control, int id, const QString& accessibleName) {
    control->setObjectName(QString::number(id));
    control->setAccessibleName(accessibleName);
}
