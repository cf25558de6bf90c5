/*
 * Derives the pixel size of dialog units from a font's metrics, and picks the dialog font, falling
 * back to the system font.
 */
#include "app/DialogUnits.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

DialogBaseUnits ComputeDialogBaseUnits(const QFont& font) {
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogBaseUnits u;
    // The 52 letters are halved twice with rounding: a width of 312 gives 312/26 = 12, then
    // (12+1)/2 = 6 pixels per character.
    u.x = (width / 26 + 1) / 2;
    u.y = fm.height();
    if (u.x < 1) {
        u.x = 1;
    }
    if (u.y < 1) {
        u.y = 1;
    }
    return u;
}

QFont DialogFont() {
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPointSize(9);
    if (!QFontInfo(font).family().contains(QStringLiteral("IPAPGothic"), Qt::CaseInsensitive)) {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setPointSize(9);
    }
    return font;
}
