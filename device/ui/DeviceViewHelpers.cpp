#include "device/ui/DeviceViewHelpers.h"

#include <QEventLoop>
#include <QTimer>

void PumpWindowEvents(int maxMs) {
    QEventLoop loop;
    QTimer::singleShot(maxMs > 0 ? maxMs : 0, &loop, &QEventLoop::quit);
    loop.exec();
}

ResultColors ResultFieldColors(ResultLook look, const QPalette& palette) {
    switch (look) {
    case ResultLook::Success:
        return {QColor::fromRgb(kResultGreen), QColor::fromRgb(kResultBlack)};
    case ResultLook::Failure:
        return {QColor::fromRgb(kResultRed), QColor::fromRgb(kResultWhite)};
    case ResultLook::Neutral:
    default:
        return {palette.color(QPalette::Button), QColor::fromRgb(kResultBlack)};
    }
}
