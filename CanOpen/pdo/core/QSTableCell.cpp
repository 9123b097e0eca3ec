/*
 * Lays out and paints a tree of table header cells: Measure sizes each cell bottom-up from its
 * caption and children, Layout hands out rectangles top-down, and Draw and HitTest walk the same
 * tree over the laid-out rectangles. Column cells (orientation 0) split their along size, the
 * width, among their children; row cells split the height. Measure only grows sizes, so ResetSizes
 * comes before a fresh Measure, and Layout relies on the along sizes Measure left. DrawCaption and
 * GetBoxRect use the text extent from the last Measure that had a surface, and the box toggle in
 * HitTest marks the table's layout dirty.
 */
#include "QSTableCell.h"

#include <algorithm>

#include "QSTable.h"

namespace {
// Smallest width and height of the caption strip of any cell that has a parent; the root is
// exempt.
constexpr int kMinCell = 20;
// Cap on the caption dimension taken from the text length, so a long name widens a row or deepens
// a column by at most this much, and DrawCaption elides what does not fit.
constexpr int kMaxCaption = 80;
}  // namespace

QSTableCell::QSTableCell(QSCellContext* context, int orientation) : context(context), orientation(orientation)
{
    // New cells start expanded, so their children take part in measuring, layout, drawing and hit
    // tests until a box toggle collapses them.
    expanded = 1;
}

void QSTableCell::ResetSizes()
{
    width = 0;
    height = 0;
    rect = {};
    for (QSTableCell* c = FirstChild(); c != nullptr; c = c->Next()) c->ResetSizes();
}

// This cell's width plus the widest chain below it, counting only expanded levels and hidden
// children too; e.g. a row cell 40 wide over children of depth 30 and 55 gives 95.
int QSTableCell::GetDepthWidth() const
{
    int deepest = 0;
    if (expanded)
        for (const QSTableCell* c = FirstChild(); c != nullptr; c = c->Next())
            deepest = std::max(deepest, c->GetDepthWidth());
    return width + deepest;
}

// Same walk as GetDepthWidth with heights, for column levels that stack downwards below each
// caption strip.
int QSTableCell::GetDepthHeight() const
{
    int deepest = 0;
    if (expanded)
        for (const QSTableCell* c = FirstChild(); c != nullptr; c = c->Next())
            deepest = std::max(deepest, c->GetDepthHeight());
    return height + deepest;
}

void QSTableCell::Measure(ITableSurface* surface)
{
    int sum = 0;
    // Children are measured first so that their sizes feed the sibling alignment and the along
    // total.
    if (expanded && firstChild != nullptr) {
        int a = 0;
        int b = 0;
        for (QSTableCell* c = FirstChild(); c != nullptr; c = c->Next()) {
            c->Measure(surface);
            sum += c->Along();
            a = std::max(a, c->Across());
            // b is taken from each child's first child only and is then imposed on every
            // grandchild.
            if (QSTableCell* g = c->FirstChild()) b = std::max(b, g->Across());
        }
        // Siblings line up: one across size per level.
        for (QSTableCell* c = FirstChild(); c != nullptr; c = c->Next()) {
            // SetAcross uses this cell's orientation, so children and grandchildren line up in the
            // parent's direction.
            c->SetAcross(a, orientation);
            for (QSTableCell* g = c->FirstChild(); g != nullptr; g = g->Next()) g->SetAcross(b, orientation);
        }
    }
    // The caption adds to the size only when a surface is given and the strip is shown; without a
    // surface the previous textExtent stays.
    if (surface != nullptr && marked) {
        textExtent = surface->GetTextExtent(name);
        int w = 0;
        int h = 0;
        const TSize box = context != nullptr ? context->boxSize : TSize{};
        // Turned text puts its line height across and its capped length into the level depth; e.g.
        // a turned column cell with extent 120x18 gets h = min(120, 80) = 80, and with a 16x16 box
        // h = 96 and w = 16 before the 20-pixel minimum.
        if (IsTextTurned()) {
            if (orientation == 1)
                w = textExtent.cy;
            else
                h = std::min(textExtent.cx, kMaxCaption);
            if (hasBox) {
                w = std::max(w, box.cx);
                h += box.cy;
            }
        } else {
            // Flat text: row cells take the capped length as width, column cells the line height
            // as height; a box sits beside the text, so it adds to the width.
            if (orientation == 1)
                w = std::min(textExtent.cx, kMaxCaption);
            else
                h = textExtent.cy;
            if (hasBox) {
                w += box.cx;
                h = std::max(h, box.cy);
            }
        }
        if (parent != nullptr) {
            w = std::max(w, kMinCell);
            h = std::max(h, kMinCell);
        }
        // Sizes only grow here: a width or height set before, or left by an earlier Measure,
        // survives unless ResetSizes cleared it.
        width = std::max(width, w);
        height = std::max(height, h);
    }
    // An expanded parent is never smaller along than its children side by side; e.g. children of
    // 30 and 50 make a 60-wide column header 80.
    SetAlong(std::max(Along(), sum));
}

void QSTableCell::Layout(const TRect& r)
{
    rect = r;
    // full is the along extent of r: the width for columns, the height for rows.
    const int full = orientation == 0 ? r.Width() : r.Height();
    // Room beyond the measured along size; 0 when r is smaller, so the children before the last
    // then get only their measured sizes.
    const int spare = std::max(0, full - Along());
    int n = 0;
    for (QSTableCell* c = FirstChild(); c != nullptr; c = c->Next()) ++n;
    if (expanded && n > 0) {
        TRect area = r;
        // The caption strip takes the across side first: column children start below it, row
        // children to its right.
        if (marked) {
            if (orientation == 0)
                area.top += height;
            else
                area.left += width;
        }
        // Hidden children count in the split; the last child takes the rest.
        const int share = spare / n;
        // Every child but the last gets its measured size plus an equal share, and the last gets
        // what is left of full; e.g. full 101 with children of 30 and 20 gives spare 51, share 25,
        // sizes 55 and 46.
        int remainder = full;
        int start = orientation == 0 ? area.left : area.top;
        for (QSTableCell* c = FirstChild(); c != nullptr; c = c->Next()) {
            const int size = c->Next() != nullptr ? c->Along() + share : remainder;
            remainder -= size;
            TRect slice = area;
            if (orientation == 0) {
                slice.left = start;
                slice.right = start + size;
            } else {
                slice.top = start;
                slice.bottom = start + size;
            }
            start += size;
            c->Layout(slice);
        }
    }
    // Afterwards the along size equals the given rectangle, so a later Measure without ResetSizes
    // starts from it.
    SetAlong(full);
}

// Returns orientation (1, turned, for rows; 0, flat, for columns) when the cell shows an expanded
// box, has two or more children whose first is a leaf, or sits over groups; otherwise the stored
// verticalText.
int QSTableCell::IsTextTurned() const
{
    const QSTableCell* first = FirstChild();
    int children = 0;
    // Counting stops at two: only whether there is more than one child matters.
    for (const QSTableCell* c = first; c != nullptr && children < 2; c = c->Next()) ++children;
    // A group over further groups reads along its orientation as well: its
    // caption turned would make its whole level as deep as this one caption.
    const bool overGroups = expanded && first != nullptr && !first->IsLeaf();
    if ((hasBox && expanded) || (children > 1 && first->IsLeaf()) || overGroups) return orientation;
    return verticalText;
}

bool QSTableCell::ShowsBox() const
{
    if (!hasBox || context == nullptr) return false;
    return (expanded ? context->expandedImage : context->collapsedImage) != nullptr;
}

TRect QSTableCell::GetBoxRect() const
{
    if (!hasBox || context == nullptr) return {};
    const TSize box = context->boxSize;
    const int l = rect.left;
    const int t = rect.top;
    // th comes from the last Measure with a surface, so the box follows a new caption font only
    // after re-measuring.
    const int th = textExtent.cy;
    int x = l;
    int y = 0;
    // Turned captions centre the box across on the text line, rows at the cell's top and columns
    // centred on the text line near the bottom of the strip; flat captions put it at the left
    // edge, centred on the text line.
    if (IsTextTurned()) {
        x = l + th / 2 - box.cx / 2;
        y = orientation == 1 ? t : t + height - th / 2 - box.cy / 2;
    } else {
        y = t + height - th / 2 - box.cy / 2;
    }
    return {x, y, x + box.cx, y + box.cy};
}

TPoint QSTableCell::FrozenShift(const ITableSurface& surface) const
{
    const TRect source = surface.GetSourceRect();
    const TRect device = surface.GetDeviceRect();
    // Row cells shift only horizontally and column cells only vertically, by the source
    // rectangle's offset from the device rectangle.
    if (orientation == 1) return {source.left - device.left, 0};
    return {0, source.top - device.top};
}

void QSTableCell::Draw(ITableSurface& surface, bool overview)
{
    // A cell that is not visible hides its whole subtree.
    if (!visible) return;
    const TPoint shift = FrozenShift(surface);
    TPoint whole[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    surface.LPtoDP(whole, 2);
    const TRect device{whole[0].x + shift.x, whole[0].y + shift.y, whole[1].x + shift.x, whole[1].y + shift.y};
    // Children lie inside the cell: nothing of it on screen, nothing to draw.
    const TRect visibleRect = surface.GetBufferRect();
    // Edges that only touch count as meeting here, unlike TRect::Intersects.
    const bool meets = std::max(device.left, visibleRect.left) <= std::min(device.right, visibleRect.right) &&
                       std::max(device.top, visibleRect.top) <= std::min(device.bottom, visibleRect.bottom);
    if (!meets) return;
    if (marked) DrawCaption(surface, overview);
    if (expanded)
        for (QSTableCell* c = FirstChild(); c != nullptr; c = c->Next()) c->Draw(surface, overview);
}

void QSTableCell::DrawCaption(ITableSurface& surface, bool overview)
{
    const TPoint shift = FrozenShift(surface);
    auto toDevice = [&](TPoint p) {
        surface.LPtoDP(&p, 1);
        p.x += shift.x;
        p.y += shift.y;
        return p;
    };
    const int l = rect.left;
    const int t = rect.top;
    const int w = width;
    const int h = height;
    const bool leaf = IsLeaf();
    TPoint outline[4];
    // The outline has three sides, open towards the children: rows leave the right side open,
    // columns the bottom; a leaf's lines reach the far edge of its whole rect.
    if (orientation == 1) {
        outline[0] = {leaf ? rect.right : l + w, t + h - 1};
        outline[1] = {l, t + h - 1};
        outline[2] = {l, t};
        outline[3] = {leaf ? rect.right : l + w, t};
    } else {
        outline[0] = {l, leaf ? rect.bottom : t + h - 1};
        outline[1] = {l, t};
        outline[2] = {l + w, t};
        outline[3] = {l + w, leaf ? rect.bottom : t + h - 1};
    }
    for (TPoint& p : outline) p = toDevice(p);
    surface.Polyline(outline, 4);
    if (overview) return;

    const int margin = surface.GetMargin();
    const TPoint clipTl = toDevice({l, t});
    const TPoint clipBr = toDevice({l + w, t + h});
    // Text is clipped to the caption strip inset by the margin on every side.
    const TRect clip{clipTl.x + margin, clipTl.y + margin, clipBr.x - margin, clipBr.y - margin};
    const TSize box = context != nullptr ? context->boxSize : TSize{};
    const int boxH = hasBox ? box.cy : 0;
    const int tw = textExtent.cx;
    const int th = textExtent.cy;
    // GetTextExtent adds the margin twice, so glyphs is the width of the letters alone; e.g. an
    // extent of 70 with margin 3 gives 64.
    const int glyphs = std::max(0, tw - 2 * margin);
    // A caption longer than its room ends in an ellipsis rather than being
    // cut off short.
    auto fitted = [&](int room) { return glyphs > room ? surface.ElideText(name, std::max(0, room)) : name; };
    if (!name.empty()) {
        if (IsTextTurned()) {
            // Turned text starts at its bottom: for a row with a box, below the box by the text
            // length capped at the strip height; otherwise at the strip's bottom above any box.
            const int y0 = (orientation == 1 && hasBox) ? t + box.cy + std::min(tw, h) - margin : t + h - boxH - margin;
            TPoint at = toDevice({l + margin, y0});
            int top = clip.top;
            if (orientation == 1) {
                // The box sits at the top of a row cell: the caption ends below it.
                if (hasBox) top = std::max(top, toDevice({l, t + box.cy}).y);
                // Row captions read upwards from their start, which never
                // lies below the cell (under a box a long caption would lose
                // its first characters and show only its end).
                at.y = std::min(at.y, clip.bottom);
                if (context != nullptr && context->table != nullptr) {
                    // They follow vertical scrolling so that the start stays
                    // in view (the end then gives way to an ellipsis), and
                    // the end comes out from under the column header where
                    // the cell leaves room for it.
                    TPoint dataTop{0, context->table->GetColumnHeaderSize().cy};
                    surface.LPtoDP(&dataTop, 1);
                    // top becomes the bottom of the column header in device coordinates, plus the
                    // vertical frozen offset.
                    top = std::max(top, dataTop.y + (surface.GetSourceRect().top - surface.GetDeviceRect().top));
                    const int visibleBottom = surface.GetBufferRect().bottom;
                    if (at.y > visibleBottom) at.y = std::max(visibleBottom, clip.top);
                    // If the text would run above top, its start moves down until the whole text
                    // fits, but not past the clip bottom or the visible bottom; e.g. top 40,
                    // glyphs 64 and at.y 90 give min(104, clip.bottom, visibleBottom) if that is
                    // larger than 90.
                    if (at.y - glyphs < top) at.y = std::max(at.y, std::min({top + glyphs, clip.bottom, visibleBottom}));
                }
            }
            // The room is the distance from the start up to top; fitted elides the text when the
            // letters are wider.
            surface.DrawText(fitted(at.y - top), at.x, at.y, clip, true);
        } else {
            // Flat text starts after the box or, without one, is centred when narrower than the
            // strip; its line sits at the bottom of the strip.
            int x = l + margin + (hasBox ? box.cx : (tw < w ? (w - tw) / 2 : 0));
            const int y = t + h - th + margin;
            TPoint at = toDevice({x, y});
            if (orientation == 0 && context != nullptr && context->table != nullptr) {
                // Column captions follow horizontal scrolling so that they
                // stay readable next to the frozen row header.
                TPoint dataLeft{context->table->GetRowHeaderSize().cx, 0};
                surface.LPtoDP(&dataLeft, 1);
                const TRect source = surface.GetSourceRect();
                const TRect deviceRect = surface.GetDeviceRect();
                const int left = dataLeft.x + (source.left - deviceRect.left);
                const int visibleRight = surface.GetBufferRect().right;
                // Text that would end past the visible right edge shifts left to end there, but
                // not left of the row header's edge or the clip; after that it never starts left
                // of the row header.
                if (at.x + glyphs > visibleRight) at.x = std::max({visibleRight - glyphs, left, clip.left});
                if (at.x < left) at.x = left;
                surface.DrawText(fitted(std::min(clip.right, visibleRight) - at.x), at.x, at.y, clip, false);
            } else {
                surface.DrawText(fitted(clip.right - at.x), at.x, at.y, clip, false);
            }
        }
    }
    if (ShowsBox()) {
        const TRect b = GetBoxRect();
        const TPoint tl = toDevice({b.left, b.top});
        // boxRect keeps the device position as last drawn, with the unscaled box size from the
        // context.
        boxRect = {tl.x, tl.y, tl.x + box.cx, tl.y + box.cy};
        surface.DrawBox(boxRect, expanded != 0);
    }
}

bool QSTableCell::HitTest(TPoint point, QSTableCell*& column, QSTableCell*& row, int mode)
{
    if (!visible) return false;
    if (marked) {
        bool hit = false;
        // Mode 2 hits anywhere in the caption strip; other modes hit only a shown expand box, and
        // mode 1 also toggles it.
        if (mode == 2) {
            hit = TRect{rect.left, rect.top, rect.left + width, rect.top + height}.Contains(point);
        } else if (ShowsBox() && GetBoxRect().Contains(point)) {
            hit = true;
            if (mode == 1) {
                expanded = expanded ? 0 : 1;
                // Only the flag and the dirty mark change here; sizes and rectangles are left as
                // they are.
                if (context != nullptr && context->table != nullptr) context->table->SetLayoutDirty();
            }
        }
        if (hit) {
            (orientation == 0 ? column : row) = this;
            return true;
        }
    }
    // Children are searched depth-first and only when expanded; a cell's own strip is tested
    // before its children, and the first hit ends the search.
    if (expanded)
        for (QSTableCell* c = FirstChild(); c != nullptr; c = c->Next())
            if (c->HitTest(point, column, row, mode)) return true;
    return false;
}
