#pragma once
// Which stretch of the log the graph shows and where its cursor stands. Every position counts back
// from the newest record (0 = newest), so positions keep their meaning while records are appended:
// the record k places back is record n - 1 - k of the log. After every operation
// 0 <= m_nScroll <= max(0, n - N) holds, N being the visible samples of the zoom position.

#include "graph/GraphInfo.h"

#include <array>
#include <cstdint>
#include <optional>

// Samples one plot width shows, by zoom position 0 to 10. The last entry is the point capacity.
inline constexpr std::array<int32_t, 11> ZOOM_SAMPLES = {100,  300,  500,  700,  900, 1100,
                                                         1300, 1500, 1700, 1900, 2100};
inline constexpr int32_t kMaxZoom = 10;
inline constexpr int32_t kMaxGraphPoints = 2100;
inline constexpr int32_t kScrollPage = 20;

// Events of the horizontal scroll bar under the graph. Left goes back in time.
enum class ScrollEvent {
    LineLeft,
    LineRight,
    PageLeft,
    PageRight,
    ThumbTrack,
    ThumbPosition,
    LeftEnd,
    RightEnd,
    EndScroll
};

// What the scroll bar shows: range min..max, thumb at pos; the thumb at the right end shows the
// newest records.
struct ScrollBarState {
    bool enabled = false;
    int32_t min = 0;
    int32_t max = 0;
    int32_t pos = 0;
    bool operator==(const ScrollBarState&) const = default;
};

class CGraphNavigation {
public:
    // Items and ranges start as the normal-mode selection of `info`.
    explicit CGraphNavigation(const CGraphInfo& info);

    int32_t VisibleSamples() const { return ZOOM_SAMPLES[m_nZoom]; }

    // Zoom trackbar moved to `position` (0 to 10); n records in the log.
    void SetZoom(int32_t position, int64_t n);
    // A scroll bar event; `trackPos` is the thumb's position while it is dragged. Returns true when
    // the scroll bar's thumb is to be set from m_scrollBar.pos (everything but dragging).
    bool Scroll(ScrollEvent event, int32_t trackPos, int64_t n);
    // A record was appended; n is the new count. The cursor stays on its record, the view keeps
    // its distance from the newest record.
    void OnRecordAppended(int64_t n);
    // The log was emptied: cursor and scroll back to 0, the scroll bar disabled at once.
    void OnLogCleared();
    // `loaded` records were appended to a cleared log by the loader; n is the new count.
    void OnLogLoaded(int64_t loaded, int64_t n);
    // Takes the items and ranges of the current mode's selection.
    void TakeSettings(const CGraphInfo& info, bool extended);

    int32_t m_nZoom = 0;
    int32_t m_nScroll = 0;
    int32_t m_nCursor = 0;
    std::array<int32_t, 2> m_nGraphItem{};
    std::array<GraphRange, 2> m_graphRange{};
    ScrollBarState m_scrollBar;

private:
    // Enables the bar for n > N and, if so, pulls m_nScroll into range and sets range and position;
    // otherwise disables it with an empty range. Returns whether the bar is enabled.
    bool UpdateScrollBar(int64_t n);
    void SetScroll(int64_t scroll, int64_t n);
};
