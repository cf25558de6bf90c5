#pragma once
// The face of the device dialogs: 9 pt "IPAPGothic" (Debian fonts-ipafont-gothic, which has the
// full-width characters some labels use), falling back to the system sans.

#include <QFont>

class QWidget;
class QAbstractButton;

QFont DeviceDialogFont();

// Gives a control its numeric ID as object name, and the label a user reads as accessible name.
void NameControl(QWidget* control, int id, const QString& accessibleName);
