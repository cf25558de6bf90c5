#pragma once
// Small pieces a window needs to implement IDeviceView with Qt.

#include "device/DeviceView.h"

#include <QColor>
#include <QPalette>

// IDeviceView::PumpEvents for a Qt window: dispatches the window's events (queued answers, paints,
// input) for `maxMs` milliseconds in a local event loop, then returns.
void PumpWindowEvents(int maxMs);

// The background and text colours of the "Process result" field for a look; Neutral uses the
// palette's button face.
struct ResultColors {
    QColor background;
    QColor text;
};
ResultColors ResultFieldColors(ResultLook look, const QPalette& palette);
