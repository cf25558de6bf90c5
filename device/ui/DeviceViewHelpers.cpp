#include "device/ui/DeviceViewHelpers.h"

#include <QEventLoop>
#include <QTimer>

namespace {

// The innermost running pump of the window thread (pumps nest when a wait runs inside a message box
// of another one).
QEventLoop* g_pInnermostPump = nullptr;

} // namespace

void PumpWindowEvents(int maxMs) {
    QEventLoop loop;
    QEventLoop* const outer = g_pInnermostPump;
    g_pInnermostPump = &loop;
    QTimer::singleShot(maxMs > 0 ? maxMs : 0, &loop, &QEventLoop::quit);
    loop.exec();
    g_pInnermostPump = outer;
}

void WakeWindowEventPump() {
    if (g_pInnermostPump) {
        g_pInnermostPump->quit();
    }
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
