#pragma once
// Window <-> diagram coordinates of a viewer: a zoom factor and a scroll
// offset (in window pixels, so at zoom 1 a scroll of 10 moves the diagram by
// 10 units), and the scroll rules of the viewer's bars.
#include <algorithm>
#include <cmath>

#include "DiagramGeometry.h"

struct DiagramTransform {
    static constexpr double MIN_ZOOM = 0.1;
    static constexpr double MAX_ZOOM = 8.0;
    // One line of a scroll bar or one wheel notch, in window pixels.
    static constexpr int LINE_STEP = 10;

    double zoom = 1.0;
    int scrollX = 0;
    int scrollY = 0;
    // The visible area (the client minus the scroll bars).
    int clientWidth = 0;
    int clientHeight = 0;

    DiagramPoint WindowToDiagram(DiagramPoint w) const
    {
        return {static_cast<int>(std::floor((w.x + scrollX) / zoom)),
                static_cast<int>(std::floor((w.y + scrollY) / zoom))};
    }
    DiagramPoint DiagramToWindow(DiagramPoint d) const
    {
        return {static_cast<int>(std::lround(d.x * zoom)) - scrollX,
                static_cast<int>(std::lround(d.y * zoom)) - scrollY};
    }
    // The part of the diagram the client shows.
    DiagramRect VisibleRect() const
    {
        const DiagramPoint tl = WindowToDiagram({0, 0});
        const DiagramPoint br = WindowToDiagram({clientWidth, clientHeight});
        return {tl.x, tl.y, br.x + 1, br.y + 1};
    }

    // Scroll ranges: the extent's lower-right corner never scrolls past the
    // client's lower-right corner; a client larger than the extent gives 0.
    int MaxScrollX(const DiagramRect& extent) const
    {
        return std::max(0, static_cast<int>(std::ceil(extent.right * zoom)) - clientWidth);
    }
    int MaxScrollY(const DiagramRect& extent) const
    {
        return std::max(0, static_cast<int>(std::ceil(extent.bottom * zoom)) - clientHeight);
    }
    void ClampScroll(const DiagramRect& extent)
    {
        scrollX = std::clamp(scrollX, 0, MaxScrollX(extent));
        scrollY = std::clamp(scrollY, 0, MaxScrollY(extent));
    }

    // The mouse wheel: one line step per notch (120 units of delta), down
    // for a negative delta; horizontal with Ctrl held or when only the
    // horizontal bar is shown.
    void Wheel(int delta, bool control, bool onlyHorizontalBar, const DiagramRect& extent)
    {
        const int step = -(delta / 120) * LINE_STEP;
        if (control || onlyHorizontalBar)
            scrollX += step;
        else
            scrollY += step;
        ClampScroll(extent);
    }

    // Changes the zoom keeping the diagram point under window point w where
    // it is.
    void ZoomAbout(double newZoom, DiagramPoint w, const DiagramRect& extent)
    {
        newZoom = std::clamp(newZoom, MIN_ZOOM, MAX_ZOOM);
        const double dx = (w.x + scrollX) / zoom;
        const double dy = (w.y + scrollY) / zoom;
        zoom = newZoom;
        scrollX = static_cast<int>(std::lround(dx * zoom)) - w.x;
        scrollY = static_cast<int>(std::lround(dy * zoom)) - w.y;
        ClampScroll(extent);
    }

    // Shows rect whole and as large as the client allows, at its top-left.
    void FitRect(const DiagramRect& rect, const DiagramRect& extent)
    {
        if (rect.IsEmpty() || clientWidth <= 0 || clientHeight <= 0) return;
        zoom = std::clamp(std::min(double(clientWidth) / rect.Width(), double(clientHeight) / rect.Height()),
                          MIN_ZOOM, MAX_ZOOM);
        scrollX = static_cast<int>(std::lround(rect.left * zoom));
        scrollY = static_cast<int>(std::lround(rect.top * zoom));
        ClampScroll(extent);
    }
};
