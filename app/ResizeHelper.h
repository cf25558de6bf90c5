#pragma once
// Keeps chosen child controls attached to the edges of their parent's client area while the window
// is resized. Only the margins are stored, so shrinking the window to nothing and back puts every
// control exactly where it was. Controls that are not registered keep their place.

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <climits>
#include <cstdint>
#include <vector>

inline constexpr uint32_t ANCHOR_LEFT = 0x01;
inline constexpr uint32_t ANCHOR_RIGHT = 0x02;
inline constexpr uint32_t ANCHOR_TOP = 0x04;
inline constexpr uint32_t ANCHOR_BOTTOM = 0x08;
inline constexpr uint32_t KEEP_WIDTH = 0x10;
inline constexpr uint32_t KEEP_HEIGHT = 0x20;

// Distances of the control's edges from the client area's edges: left and top from the left and
// top edges, right and bottom from the right and bottom edges.
struct ResizeMargins {
    int32_t left, top, right, bottom;
    bool operator==(const ResizeMargins&) const = default;
};

// The margins marker: take the margins from the control's current position.
inline constexpr ResizeMargins kMarginsFromPosition = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};

struct ResizeSpec {
    QPointer<QWidget> hwnd;
    ResizeMargins rcMargin;
    uint32_t nFlags;
};

// A control's new rectangle for a client area of `clientWidth` x `clientHeight`, from its current
// rectangle, its margins and its flags (applied in the order LEFT, RIGHT, TOP, BOTTOM).
QRect ArrangeRect(const QRect& current, const ResizeMargins& margins, uint32_t flags, int clientWidth,
                  int clientHeight);

class CResizeHelper {
public:
    // Registers, updates (same control again) or removes (flags 0) the rule of one control.
    // Refuses LEFT|RIGHT|KEEP_WIDTH and TOP|BOTTOM|KEEP_HEIGHT, and controls that are gone.
    bool AddControl(QWidget* control, uint32_t flags, const ResizeMargins& margins = kMarginsFromPosition);

    // The three shorthand forms of the main window.
    bool AddStretchRight(QWidget* control) { return AddControl(control, ANCHOR_RIGHT); }
    bool AddMoveWithBottom(QWidget* control) { return AddControl(control, ANCHOR_BOTTOM | KEEP_WIDTH | KEEP_HEIGHT); }
    bool AddStretchRightDown(QWidget* control, uint32_t extraFlags = 0) {
        return AddControl(control, ANCHOR_RIGHT | ANCHOR_BOTTOM | extraFlags);
    }

    // Moves and sizes every registered control for the parent's current client area, repainting once.
    bool ArrangeControls(QWidget* parent);

    const std::vector<ResizeSpec>& Specs() const { return m_specs; }

private:
    std::vector<ResizeSpec> m_specs;
};
