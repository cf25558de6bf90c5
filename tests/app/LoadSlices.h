#pragma once
// Helpers for tests that act while a log file is being read in the window: a tick that makes the
// loader's event slices come after a fixed number of lines, an action run once events get through,
// and what the window's progress dialog shows then.

#include "common/Tick.h"
#include "log/ui/ProgressDlg.h"

#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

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

// What the progress dialog of `window` (a load's, a format change's) shows at this moment; `found` is
// false while it has none.
struct ProgressSeen {
    bool found = false, visible = false, windowEnabled = true, abortShown = false;
    QString title, message;
    QPushButton* abort = nullptr; // the dialog's Abort, to press now; it goes with the dialog
};

inline ProgressSeen SeeProgress(QWidget* window) {
    ProgressSeen seen;
    auto* progress = window->findChild<CProgressDlg*>();
    if (!progress) {
        return seen;
    }
    seen.found = true;
    seen.visible = progress->isVisible();
    seen.windowEnabled = window->isEnabled();
    seen.title = progress->findChild<QLabel*>(QStringLiteral("1190"))->text();
    seen.message = progress->findChild<QLabel*>(QStringLiteral("1061"))->text();
    seen.abort = progress->findChild<QPushButton*>(QStringLiteral("1059"));
    seen.abortShown = seen.abort->isVisible();
    return seen;
}
