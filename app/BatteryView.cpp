/*
 * Magenta is turned into transparency once, when a picture is set, so each repaint only stretches
 * the stored image over the control.
 */
#include "app/BatteryView.h"

#include "app/BatteryPictures.h"

#include <QPainter>

void CBatteryView::SetPicture(const QImage& picture) {
    m_picture = WithMagentaTransparent(picture);
    update();
}

void CBatteryView::paintEvent(QPaintEvent*) {
    if (m_picture.isNull()) {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(rect(), m_picture);
}
