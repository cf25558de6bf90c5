#pragma once
// Helpers for tests that act while a log file is being read in the window: a tick that makes the
// loader's event slices come after a fixed number of lines, and an action run once events get through.

#include "common/Tick.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

// A tick that moves on every reading, so the loader's event slices come after a fixed number of
// lines, however fast the machine is.
class CSteppingTick final : public ITickSource {
public:
    uint32_t Now() override { return m_now.fetch_add(25); }

private:
    std::atomic<uint32_t> m_now{0};
};

// Runs `action` once the next event loop (a modal dialog's, or the loader's event slice) gets to it.
// The timer belongs to the object, so an action that never ran cannot fire into a later test.
class CWhenEventsRun {
public:
    explicit CWhenEventsRun(std::function<void()> action) {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this, action = std::move(action)] {
            m_ran = true;
            action();
        });
        m_timer.start(0);
    }
    bool Ran() const { return m_ran; }

private:
    QTimer m_timer;
    bool m_ran = false;
};
