/*
 * Keeps zoom, scroll, cursor and the scroll bar's state consistent with the record count passed to
 * each call; n is never stored, so every caller passes the current count. UpdateScrollBar is the
 * shared step that pulls m_nScroll back into range and sets the bar; SetZoom, OnRecordAppended,
 * OnLogLoaded and OnLogCleared go through it, while Scroll moves the position through SetScroll
 * and then fixes the thumb itself.
 */
#include "graph/GraphNavigation.h"

#include <algorithm>
#include <limits>

namespace {

// Keeps 64-bit results within the 32-bit fields instead of wrapping.
int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// An item outside the mode's table gets the range 0 to 1.
GraphRange RangeOf(const CGraphInfo& info, int32_t item, bool extended) {
    if (extended) {
        return item >= 0 && item < kExtItemCount ? info.m_extRange[item] : GraphRange{0, 1};
    }
    return item >= 0 && item < kNormalItemCount ? info.m_range[item] : GraphRange{0, 1};
}

} // namespace

CGraphNavigation::CGraphNavigation(const CGraphInfo& info) {
    TakeSettings(info, false);
}

bool CGraphNavigation::UpdateScrollBar(int64_t n) {
    const int64_t visible = VisibleSamples();
    if (n <= visible) {
        // A disabled bar keeps no stale range: it shows the whole (short) log.
        m_scrollBar = ScrollBarState{};
        return false;
    }
    m_scrollBar.enabled = true;
    // n = 1500 at zoom 0 (100 samples) gives d = 1400; with scroll 20 the thumb stands at 1380,
    // and at 1400 it shows the newest records.
    const int64_t d = n - visible;
    if (d < m_nScroll) {
        m_nScroll = Saturate(d);
    }
    m_scrollBar.min = 0;
    m_scrollBar.max = Saturate(d);
    m_scrollBar.pos = Saturate(d - m_nScroll);
    return true;
}

void CGraphNavigation::SetZoom(int32_t position, int64_t n) {
    m_nZoom = std::clamp(position, 0, kMaxZoom);
    if (!UpdateScrollBar(n)) {
        m_nScroll = 0;
    }
}

void CGraphNavigation::SetScroll(int64_t scroll, int64_t n) {
    const int64_t d = n - VisibleSamples();
    m_nScroll = Saturate(std::clamp<int64_t>(scroll, 0, std::max<int64_t>(0, d)));
}

bool CGraphNavigation::Scroll(ScrollEvent event, int32_t trackPos, int64_t n) {
    const int64_t d = n - VisibleSamples();
    const int64_t s = m_nScroll;
    int64_t next = s;
    switch (event) {
    case ScrollEvent::LineLeft:
        // d may be negative for a short log; SetScroll then clamps the result to 0.
        next = s < d ? s + 1 : d;
        break;
    case ScrollEvent::LineRight:
        next = s > 0 ? s - 1 : 0;
        break;
    case ScrollEvent::PageLeft:
        next = s < d - kScrollPage ? s + kScrollPage : d;
        break;
    case ScrollEvent::PageRight:
        next = s > kScrollPage ? s - kScrollPage : 0;
        break;
    case ScrollEvent::ThumbTrack:
        // The thumb counts from the oldest end, so a thumb at d means scroll 0 (the newest).
        next = d - trackPos;
        break;
    case ScrollEvent::ThumbPosition:
    case ScrollEvent::LeftEnd:
    case ScrollEvent::RightEnd:
    case ScrollEvent::EndScroll:
        // These events keep the position, which SetScroll still pulls into range.
        break;
    }
    SetScroll(next, n);
    if (event == ScrollEvent::ThumbTrack) {
        return false;
    }
    // As a scroll bar does, the position stays inside the range it has.
    m_scrollBar.pos = Saturate(std::clamp<int64_t>(d - m_nScroll, m_scrollBar.min, m_scrollBar.max));
    return true;
}

void CGraphNavigation::OnRecordAppended(int64_t n) {
    UpdateScrollBar(n);
    // The cursor counts back from the newest, so one more record puts its record one place further
    // back; m_nScroll is left, so the view keeps its distance from the newest record.
    ++m_nCursor;
}

void CGraphNavigation::OnLogCleared() {
    m_nCursor = 0;
    m_nScroll = 0;
    UpdateScrollBar(0);
}

void CGraphNavigation::OnLogLoaded(int64_t loaded, int64_t n) {
    // The loaded records are newer than the cursor's record, which moves back by their count.
    m_nCursor = Saturate(int64_t{m_nCursor} + loaded);
    if (!UpdateScrollBar(n)) {
        m_nScroll = 0;
    }
}

void CGraphNavigation::TakeSettings(const CGraphInfo& info, bool extended) {
    m_nGraphItem = extended ? info.m_nExtItem : info.m_nItem;
    for (int g = 0; g < 2; ++g) {
        m_graphRange[g] = RangeOf(info, m_nGraphItem[g], extended);
    }
}
