/*
 * Builds the 9 pt sans dialog font, and tags controls with a numeric-ID object name and a readable
 * accessible name.
 */
#include "device/ui/DeviceDialogFont.h"

#include <QWidget>

QFont DeviceDialogFont() {
    QFont font;
    font.setFamilies({QStringLiteral("IPAPGothic")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(9);
    return font;
}

void NameControl(QWidget* control, int id, const QString& accessibleName) {
    control->setObjectName(QString::number(id));
    control->setAccessibleName(accessibleName);
}
