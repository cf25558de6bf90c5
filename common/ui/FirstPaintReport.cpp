#include "common/ui/FirstPaintReport.h"

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

class CFirstPaintFilter final : public QObject {
public:
    explicit CFirstPaintFilter(QWidget* window) : QObject(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched == parent()) {
            watched->removeEventFilter(this);
            // The window's own paint comes first and its children are painted after it in the same
            // pass; the picture is complete once control is back in the event loop.
            QTimer::singleShot(0, this, [this] {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                std::printf("first-paint %lld\n",
                            static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                std::fflush(stdout);
                deleteLater();
            });
        }
        return false;
    }
};

} // namespace

void ReportFirstPaintIfAsked(QWidget* window) {
    if (window && std::getenv("VOLTARIS_REPORT_FIRST_PAINT")) {
        window->installEventFilter(new CFirstPaintFilter(window));
    }
}
