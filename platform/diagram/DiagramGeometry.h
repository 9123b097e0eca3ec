#pragma once
// Points, rectangles and control points of the diagram, in logical units.
#include "WinTypes.h"

struct DiagramPoint {
    int x = 0;
    int y = 0;

    friend bool operator==(const DiagramPoint&, const DiagramPoint&) = default;
};

// The nine points of a rectangle at which labels and other children anchor.
enum DiagramControlPoint : int {
    CP_TOP_LEFT = 0,
    CP_TOP_CENTER = 1,
    CP_TOP_RIGHT = 2,
    CP_CENTER_RIGHT = 3,
    CP_BOTTOM_RIGHT = 4,
    CP_BOTTOM_CENTER = 5,
    CP_BOTTOM_LEFT = 6,
    CP_CENTER_LEFT = 7,
    CP_CENTER = 8,
};

// left/top inclusive, right/bottom exclusive, so width = right - left.
struct DiagramRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    DiagramPoint TopLeft() const { return {left, top}; }
    DiagramPoint BottomRight() const { return {right, bottom}; }
    DiagramPoint Center() const { return {left + Width() / 2, top + Height() / 2}; }
    bool Contains(DiagramPoint p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    // The rectangle grown by d on every side.
    DiagramRect Inflated(int d) const { return {left - d, top - d, right + d, bottom + d}; }
    void Offset(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // The given control point; an unknown number gives the centre.
    DiagramPoint ControlPoint(int which) const;

    friend bool operator==(const DiagramRect&, const DiagramRect&) = default;
};

inline DiagramPoint DiagramRect::ControlPoint(int which) const
{
    const DiagramPoint c = Center();
    switch (which) {
    case CP_TOP_LEFT: return {left, top};
    case CP_TOP_CENTER: return {c.x, top};
    case CP_TOP_RIGHT: return {right, top};
    case CP_CENTER_RIGHT: return {right, c.y};
    case CP_BOTTOM_RIGHT: return {right, bottom};
    case CP_BOTTOM_CENTER: return {c.x, bottom};
    case CP_BOTTOM_LEFT: return {left, bottom};
    case CP_CENTER_LEFT: return {left, c.y};
    default: return c;
    }
}
