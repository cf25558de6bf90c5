/*
 * Builds a fixed-size about box without a layout manager. Every widget is placed in dialog units
 * converted from the dialog font, so positions and sizes grow with that font.
 */
#include "app/AboutDlg.h"

#include "app/BatteryPictures.h"
#include "common/ui/DialogUnits.h"

#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(const VersionInfo& version, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Voltaris"));
    setFont(DialogFont());
    const DialogBaseUnits u = ComputeDialogBaseUnits(font());
    // The size is 233 x 70 dialog units, turned into pixels for the current font.
    setFixedSize(DluToPixels(u, 0, 0, 233, 70).size());

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("128"));
    icon->setAccessibleName(QStringLiteral("Voltaris icon"));
    const QRect iconRect = DluToPixels(u, 11, 14, 21, 20);
    // The position comes from dialog units, but the size is a fixed 32 x 32 pixels to match the
    // pixmap, which is also requested at 32 x 32.
    icon->setGeometry(iconRect.x(), iconRect.y(), 32, 32);
    icon->setPixmap(MakeAppIcon().pixmap(32, 32));

    // "%s %s": the product name keeps its own trailing blank, so two blanks stand before "Version".
    auto* name = new QLabel(QStringLiteral("%1 %2").arg(GetVersionText(kVersionProductName, version),
                                                        GetVersionText(kVersionText, version)),
                            this);
    name->setObjectName(QStringLiteral("1057"));
    name->setGeometry(DluToPixels(u, 40, 14, 180, 10));
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* legal = new QLabel(GetVersionText(kVersionLegalNotice, version), this);
    legal->setObjectName(QStringLiteral("1056"));
    legal->setGeometry(DluToPixels(u, 40, 26, 186, 20));
    legal->setWordWrap(true);
    legal->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setGeometry(DluToPixels(u, 176, 49, 50, 14));
    // As the default button, OK is pressed by Enter.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
