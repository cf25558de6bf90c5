/*
 * Places registered child controls relative to their parent's edges when the parent is resized.
 * AddControl stores one rule per control (flags plus margins, taken by default from the control's
 * current geometry) in m_specs. ArrangeControls walks those rules in registration order and gives
 * each control the rectangle from ArrangeRect, which moves only the anchored edges. Margins taken
 * from position depend on where the control sits when it is registered.
 */
#include "app/ResizeHelper.h"

#include <algorithm>

QRect ArrangeRect(const QRect& current, const ResizeMargins& m, uint32_t flags, int clientWidth,
                  int clientHeight) {
    // Edges as left/top inclusive and right/bottom exclusive, like the client rectangle itself.
    int left = current.x();
    int top = current.y();
    int right = current.x() + current.width();
    int bottom = current.y() + current.height();
    const int width = current.width();
    const int height = current.height();

    if (flags & ANCHOR_LEFT) {
        left = m.left;
        if (flags & KEEP_WIDTH) {
            right = left + width;
        }
    }
    // Example: client width 500, m.right 10, current x 20 and width 80 with KEEP_WIDTH gives right
    // 490 and left 410.
    if (flags & ANCHOR_RIGHT) {
        right = clientWidth - m.right;
        if (flags & KEEP_WIDTH) {
            left = right - width;
        }
    }
    if (flags & ANCHOR_TOP) {
        top = m.top;
        if (flags & KEEP_HEIGHT) {
            bottom = top + height;
        }
    }
    if (flags & ANCHOR_BOTTOM) {
        bottom = clientHeight - m.bottom;
        if (flags & KEEP_HEIGHT) {
            top = bottom - height;
        }
    }
    // Unanchored edges keep their current values. Nothing is clamped, so a client smaller than the
    // margins yields a negative width or height.
    return QRect(left, top, right - left, bottom - top);
}

bool CResizeHelper::AddControl(QWidget* control, uint32_t flags, const ResizeMargins& margins) {
    if (!control) {
        return false;
    }
    auto existing = std::find_if(m_specs.begin(), m_specs.end(),
                                 [control](const ResizeSpec& s) { return s.hwnd.data() == control; });
    if (flags == 0) {
        if (existing == m_specs.end()) {
            return false;
        }
        m_specs.erase(existing);
        return true;
    }
    const uint32_t bothHorizontal = ANCHOR_LEFT | ANCHOR_RIGHT | KEEP_WIDTH;
    const uint32_t bothVertical = ANCHOR_TOP | ANCHOR_BOTTOM | KEEP_HEIGHT;
    // With both anchors and KEEP_WIDTH, the RIGHT step would override where LEFT put the left
    // edge.
    if ((flags & bothHorizontal) == bothHorizontal || (flags & bothVertical) == bothVertical) {
        return false;
    }
    ResizeMargins m = margins;
    // Example: parent width 500, control at x 20 and width 80 gives a right margin of 400.
    if (margins == kMarginsFromPosition) {
        const QWidget* parent = control->parentWidget();
        if (!parent) {
            return false;
        }
        const QRect rc = control->geometry();
        m = {rc.x(), rc.y(), parent->width() - (rc.x() + rc.width()),
             parent->height() - (rc.y() + rc.height())};
    }
    // Re-registering updates the rule in place, keeping its place in the batch order.
    if (existing != m_specs.end()) {
        existing->rcMargin = m;
        existing->nFlags = flags;
    } else {
        m_specs.push_back({control, m, flags});
    }
    return true;
}

bool CResizeHelper::ArrangeControls(QWidget* parent) {
    if (!parent) {
        return false;
    }
    // One repaint for the whole batch instead of one per moved control.
    const bool updates = parent->updatesEnabled();
    parent->setUpdatesEnabled(false);
    bool ok = true;
    for (const ResizeSpec& rule : m_specs) {
        QWidget* control = rule.hwnd.data();
        // A null QPointer means the widget was destroyed. Later rules are skipped, but updates are
        // still restored below.
        if (!control) {
            ok = false; // a control that is gone cannot be moved: stop, as a failed batch would
            break;
        }
        control->setGeometry(
            ArrangeRect(control->geometry(), rule.rcMargin, rule.nFlags, parent->width(), parent->height()));
    }
    parent->setUpdatesEnabled(updates);
    return ok;
}
