#pragma once
// Points, sizes, rectangles and colours of the PDO views, and what the table
// engine asks of the surface it measures and paints on. The Qt viewport
// implements the surface over QPainter; tests use a fake with a fixed text
// metric and a recorder of the drawing calls.
#include <algorithm>
#include <cstdint>
#include <string>

struct TPoint {
    int x = 0;
    int y = 0;
    bool operator==(const TPoint&) const = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    bool operator==(const TSize&) const = default;
};

struct TRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const TRect&) const = default;
    TPoint TopLeft() const { return {left, top}; }
    void Offset(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // Right and bottom edges are outside, as window rectangles are.
    bool Contains(TPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool Intersects(const TRect& o) const
    {
        return std::max(left, o.left) < std::min(right, o.right) && std::max(top, o.top) < std::min(bottom, o.bottom);
    }
    TRect Intersected(const TRect& o) const
    {
        TRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
        if (r.IsEmpty()) return {};
        return r;
    }
};

// 0x00BBGGRR: red in the low byte.
using TColor = std::uint32_t;
constexpr TColor MakeRgb(int r, int g, int b)
{
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(TColor c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(TColor c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(TColor c) { return static_cast<int>((c >> 16) & 0xFF); }

enum class PenStyle { Solid, Dot };

class ITableSurface {
public:
    virtual ~ITableSurface() = default;

    // ---- geometry ----
    // The device area held by the back buffer, (0, 0, width, height): what
    // is visible.
    virtual TRect GetBufferRect() const = 0;
    virtual TRect GetSourceRect() const = 0;
    virtual TRect GetDeviceRect() const = 0;
    virtual void LPtoDP(TPoint* points, int count) const = 0;
    virtual void DPtoLP(TPoint* points, int count) const = 0;
    virtual int GetMargin() const = 0;
    virtual TColor GetBkColor() const = 0;

    // Size of a one-line caption in the default font, the margin added twice
    // to each non-zero dimension; (0, 0) for an empty text or no context.
    virtual TSize GetTextExtent(const std::string& text) = 0;

    // text cut at its end so that it and an ellipsis take at most width
    // pixels in the default font; text itself when it fits.
    virtual std::string ElideText(const std::string& text, int width) = 0;

    // ---- drawing (into the current context; nothing without one) ----
    virtual bool HasContext() const = 0;
    virtual bool SelectPen(TColor colour, int width, PenStyle style) = 0;
    // Solid brush of the colour, or the hollow brush.
    virtual bool SelectSolidBrush(TColor colour) = 0;
    virtual bool SelectHollowBrush() = 0;
    virtual void RestoreGdiObjects() = 0;
    // Limits drawing to rect (device coordinates); null lifts the limit.
    virtual void SetClipRect(const TRect* rect) = 0;
    // Fills without an outline.
    virtual void FillRect(const TRect& rect, TColor colour) = 0;
    // Outline with the pen, filled with the brush.
    virtual void Rectangle(const TRect& rect) = 0;
    virtual void Ellipse(const TRect& rect) = 0;
    virtual void Polyline(const TPoint* points, int count) = 0;
    // One line of text in the default font with its top-left at (x, y),
    // clipped to clip; turned text reads upwards from (x, y).
    virtual void DrawText(const std::string& text, int x, int y, const TRect& clip, bool turned) = 0;
    // A push-button frame with "-" or "+" centred at its top.
    virtual void DrawBox(const TRect& rect, bool expanded) = 0;
};
