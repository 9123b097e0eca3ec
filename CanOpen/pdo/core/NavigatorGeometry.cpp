/*
 * Turns the matrix view's sizes into the navigator's scale, overview size and frame rectangle, and
 * maps presses and drags in the overview back to table coordinates and scroll steps. Both mappings
 * divide by the scale that Refresh last set. The transparency helpers keep settings between 50 and
 * 255.
 */
#include "NavigatorGeometry.h"

#include <algorithm>
#include <cmath>

void NavigatorGeometry::Refresh(TSize client, TSize frameSize, const TRect& table, const TRect& data, TPoint scroll)
{
    // The overview aims at half the client size less the navigator's frame. For example, client
    // 1000×800 and frame 100×100 give 400×300, and a 1600×800 table then scales by min(0.25,
    // 0.375) = 0.25 to 400×200.
    const int wantedW = client.cx / 2 - frameSize.cx;
    const int wantedH = client.cy / 2 - frameSize.cy;
    if (wantedW > 0 && wantedH > 0 && table.Width() > 0 && table.Height() > 0) {
        // Single precision as the overview has always been scaled; the
        // products in double so that 0.196f x 2000 stays below 392.
        const float s = std::min(static_cast<float>(wantedW) / static_cast<float>(table.Width()),
                                 static_cast<float>(wantedH) / static_cast<float>(table.Height()));
        if (s > 0.0f) {
            scale = s;
            overview = {static_cast<int>(std::trunc(static_cast<double>(table.Width()) * static_cast<double>(s))),
                        static_cast<int>(std::trunc(static_cast<double>(table.Height()) * static_cast<double>(s)))};
        }
    }
    // The visible data area is the client rectangle cut to the data rectangle, then shifted by the
    // scroll position into table coordinates.
    viewArea = TRect{0, 0, client.cx, client.cy}.Intersected(data);
    viewArea.Offset(scroll.x, scroll.y);
    auto scaled = [this](int v) {
        return static_cast<int>(std::trunc(static_cast<double>(v) * static_cast<double>(scale)));
    };
    frame = {scaled(viewArea.left), scaled(viewArea.top), scaled(viewArea.right), scaled(viewArea.bottom)};
}

bool NavigatorGeometry::PressStartsDrag(TPoint p) const
{
    if (scale <= 0.0f) return false;
    // Dividing by the scale maps the press back to table coordinates, and the frame's edges count
    // as inside.
    const TPoint at{static_cast<int>(std::trunc(p.x / scale)), static_cast<int>(std::trunc(p.y / scale))};
    return at.x >= viewArea.left && at.x <= viewArea.right && at.y >= viewArea.top && at.y <= viewArea.bottom;
}

TPoint NavigatorGeometry::ScrollForDrag(TPoint delta) const
{
    if (scale <= 0.0f) return {};
    // With scale 0.25, a drag of 10 overview pixels asks for 40 pixels of scroll. The division
    // truncates toward zero for negative deltas too.
    return {static_cast<int>(std::trunc(delta.x / scale)), static_cast<int>(std::trunc(delta.y / scale))};
}

int ClampTransparency(int value) { return std::clamp(value, 50, 255); }

// Only the low byte is kept before clamping, so a stored 0x120 gives 0x20 = 32, which is raised to
// 50.
int TransparencyFromSetting(int stored) { return ClampTransparency(stored & 0xFF); }
