#pragma once
// A drawing surface for the table tests: a fixed text metric (6 pixels per
// character, 13 high, margin 4), the transform of the real surface, and a
// record of what was drawn.
#include <string>
#include <vector>

#include "SurfaceTransform.h"
#include "TableSurface.h"

class FakeSurface : public ITableSurface {
public:
    // A 1:1 surface over a table of tableSize, showing a client of
    // clientSize scrolled by scroll, as the matrix paints.
    void Show(TSize tableSize, TSize clientSize, TPoint scroll = {})
    {
        t.doubleBuffered = true;
        t.SetLogicalRect({0, 0, tableSize.cx, tableSize.cy});
        t.SetDeviceRect({0, 0, tableSize.cx, tableSize.cy});
        t.SetSourceRect({scroll.x, scroll.y, scroll.x + clientSize.cx, scroll.y + clientSize.cy});
        buffer = {0, 0, clientSize.cx, clientSize.cy};
    }

    TRect GetBufferRect() const override { return buffer; }
    TRect GetSourceRect() const override { return t.sourceRectSet ? t.sourceRect : t.deviceRect; }
    TRect GetDeviceRect() const override { return t.deviceRect; }
    void LPtoDP(TPoint* p, int n) const override { t.LPtoDP(p, n); }
    void DPtoLP(TPoint* p, int n) const override { t.DPtoLP(p, n); }
    int GetMargin() const override { return 4; }
    TColor GetBkColor() const override { return MakeRgb(212, 208, 200); }
    TSize GetTextExtent(const std::string& text) override
    {
        ++measured;
        if (text.empty()) return {};
        return {static_cast<int>(text.size()) * 6 + 8, 13 + 8};
    }
    // Whole characters of 6 pixels, then the ellipsis (one more character).
    std::string ElideText(const std::string& text, int width) override
    {
        if (static_cast<int>(text.size()) * 6 <= width) return text;
        if (width < 6) return std::string();
        return text.substr(0, static_cast<size_t>((width - 6) / 6)) + "\xE2\x80\xA6";
    }
    bool HasContext() const override { return true; }
    bool SelectPen(TColor, int, PenStyle) override { return true; }
    bool SelectSolidBrush(TColor c) override
    {
        brush = c;
        return true;
    }
    bool SelectHollowBrush() override { return true; }
    void RestoreGdiObjects() override {}
    void SetClipRect(const TRect*) override {}
    void FillRect(const TRect& r, TColor c) override { fills.push_back({r, c}); }
    void Rectangle(const TRect&) override {}
    void Ellipse(const TRect& r) override { ellipses.push_back({r, brush}); }
    void Polyline(const TPoint*, int) override { ++lines; }
    void DrawText(const std::string& text, int x, int y, const TRect&, bool turned) override
    {
        texts.push_back({text, {x, y}, turned});
    }
    void DrawBox(const TRect& r, bool expanded) override { boxes.push_back({r, expanded}); }

    struct Fill {
        TRect rect;
        TColor colour;
    };
    struct Shape {
        TRect rect;
        TColor brush;
    };
    struct Text {
        std::string text;
        TPoint at;
        bool turned;
    };
    struct Box {
        TRect rect;
        bool expanded;
    };
    SurfaceTransform t;
    TRect buffer;
    TColor brush = 0;
    int measured = 0;
    int lines = 0;
    std::vector<Fill> fills;
    std::vector<Shape> ellipses;
    std::vector<Text> texts;
    std::vector<Box> boxes;
};
