#pragma once
// Small pieces a window needs to implement IDeviceView with Qt.

#include "device/DeviceView.h"

#include <QColor>
#include <QPalette>

// IDeviceView::PumpEvents for a Qt window: dispatches the window's events (queued answers, paints,
// input) in a local event loop for `maxMs` milliseconds, or until WakeWindowEventPump is called.
void PumpWindowEvents(int maxMs);
// Ends the innermost PumpWindowEvents early. The window calls it once it has processed answers of the
// sub board, so a wait sees its answer at once rather than at the end of its slice (a snapshot makes
// hundreds of such waits).
void WakeWindowEventPump();

// The background and text colours of the "Process result" field for a look; Neutral uses the
// palette's button face.
struct ResultColors {
    QColor background;
    QColor text;
};
ResultColors ResultFieldColors(ResultLook look, const QPalette& palette);
