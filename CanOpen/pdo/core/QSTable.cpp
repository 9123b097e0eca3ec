/*
 * Implements the table engine: cells are added to two header trees, and the leaves of those trees
 * become the columns and rows. Every tree change marks the layout dirty, and any change that
 * deletes cells also drops the hot cells and the cached leaf vectors. Draw and HitTest call
 * EnsureLayout, and RecalcLayout then sizes the leaves, measures and places both trees, and
 * recollects the leaves. DrawGrid and HitTest binary-search the leaf vectors, so these vectors
 * must be in position order. Headers are shifted by the scroll distance so they stay at the window
 * edges, and HitTest undoes the same shift before it classifies a point.
 */
#include "QSTable.h"

#include <algorithm>

namespace {
constexpr TColor kGrey = MakeRgb(128, 128, 128);
constexpr TColor kBlack = MakeRgb(0, 0, 0);
constexpr TColor kWhite = MakeRgb(255, 255, 255);

// The first leaf of a root, null when it shows none.
QSTableCell* FirstLeafOf(QSTableCell& root)
{
    QSBaseObject* leaf = root.GetFirstLeaf();
    return leaf == &root ? nullptr : static_cast<QSTableCell*>(leaf);
}

QSTableCell* NextLeafOf(QSTableCell* leaf) { return static_cast<QSTableCell*>(leaf->GetNextLeaf()); }

// Insets every edge by the same amount. For example, {0,0,20,20} shrunk by 5 gives {5,5,15,15}.
TRect Shrunk(TRect r, int by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }
}  // namespace

// context is declared before both roots, so it exists when they take its address. Kind 0 marks the
// column tree and kind 1 the row tree, matching what AddColumnCell and AddRowCell pass.
QSTable::QSTable() : columnRoot(&context, 0), rowRoot(&context, 1) { context.table = this; }

QSTable::~QSTable()
{
    // The hot pointers are dropped before the cells they may point at are deleted.
    ForgetHotCells();
    columnRoot.DeleteChildren();
    rowRoot.DeleteChildren();
}

// By default no crossing counts as connected, so DrawGrid draws only the grey dots for partner
// links.
int QSTable::IsCrossingConnected(QSTableCell*, QSTableCell*) { return 0; }

QSTableCell* QSTable::AddColumnCell(const std::string& caption, void* userData, QSTableCell* parent)
{
    // The new cell is owned by the tree. The leaf vectors keep their old contents until the next
    // layout, which is harmless because nothing was deleted.
    auto* cell = new QSTableCell(&context, 0);
    cell->SetName(caption);
    cell->userData = userData;
    (parent != nullptr ? parent : &columnRoot)->AppendChild(cell);
    layoutDirty = true;
    return cell;
}

QSTableCell* QSTable::AddRowCell(const std::string& caption, void* userData, QSTableCell* parent)
{
    auto* cell = new QSTableCell(&context, 1);
    cell->SetName(caption);
    cell->userData = userData;
    (parent != nullptr ? parent : &rowRoot)->AppendChild(cell);
    layoutDirty = true;
    return cell;
}

void QSTable::Clear()
{
    ForgetHotCells();
    columnRoot.DeleteChildren();
    rowRoot.DeleteChildren();
    // The vectors would otherwise hold pointers to the deleted leaves.
    columnLeaves.clear();
    rowLeaves.clear();
    layoutDirty = true;
}

void QSTable::DeleteCell(QSTableCell* cell)
{
    // The roots are members of the table, so they are refused here; DeleteChildren can empty them
    // instead.
    if (cell == nullptr || cell == &columnRoot || cell == &rowRoot) return;
    // Hot cells may sit anywhere in the deleted subtree.
    ForgetHotCells();
    // The vectors are emptied before deletion so no stale leaf pointer lives on until the next
    // layout.
    columnLeaves.clear();
    rowLeaves.clear();
    cell->DeleteTree();
    layoutDirty = true;
}

void QSTable::DeleteChildren(QSTableCell* cell)
{
    if (cell == nullptr) return;
    ForgetHotCells();
    columnLeaves.clear();
    rowLeaves.clear();
    cell->DeleteChildren();
    layoutDirty = true;
}

void QSTable::RecalcLayout(ITableSurface* surface)
{
    if (surface == nullptr) return;
    // Order matters: reset the old sizes, give every leaf kLeafSize along its own axis, then
    // measure each tree with the surface before reading the header sizes.
    columnRoot.ResetSizes();
    rowRoot.ResetSizes();
    for (QSTableCell* leaf = FirstLeafOf(columnRoot); leaf != nullptr; leaf = NextLeafOf(leaf))
        leaf->SetWidth(kLeafSize);
    for (QSTableCell* leaf = FirstLeafOf(rowRoot); leaf != nullptr; leaf = NextLeafOf(leaf))
        leaf->SetHeight(kLeafSize);
    columnRoot.Measure(surface);
    rowRoot.Measure(surface);
    columnHeaderSize = {columnRoot.GetWidth(), columnRoot.GetDepthHeight()};
    rowHeaderSize = {rowRoot.GetDepthWidth(), rowRoot.GetHeight()};
    const int rhw = rowHeaderSize.cx;
    const int chh = columnHeaderSize.cy;
    // The column tree goes right of the row header and the row tree goes below the column header.
    // For example, with a row header 100 wide and a column header 200 wide by 40 high, the columns
    // fill {100,0,300,40} and the rows start at y 40.
    columnRoot.Layout({rhw, 0, rhw + columnHeaderSize.cx, chh});
    rowRoot.Layout({0, chh, rhw, chh + rowHeaderSize.cy});
    // Leaves are collected after Layout, so the vectors hold their final rectangles in position
    // order.
    CollectLeaves();
    layoutDirty = false;
}

void QSTable::EnsureLayout(ITableSurface* surface)
{
    // With a null surface, RecalcLayout does nothing and the layout stays dirty.
    if (layoutDirty) RecalcLayout(surface);
}

void QSTable::CollectLeaves()
{
    columnLeaves.clear();
    rowLeaves.clear();
    for (QSTableCell* leaf = FirstLeafOf(columnRoot); leaf != nullptr; leaf = NextLeafOf(leaf))
        columnLeaves.push_back(leaf);
    for (QSTableCell* leaf = FirstLeafOf(rowRoot); leaf != nullptr; leaf = NextLeafOf(leaf)) rowLeaves.push_back(leaf);
}

TRect QSTable::GetTableRect(TSize enlarge) const
{
    // The rectangle covers the headers plus the data area from the origin. For example, a row
    // header 100 wide by 160 high and a column header 200 wide by 40 high give {0,0,300,200}.
    return {0, 0, rowHeaderSize.cx + columnHeaderSize.cx + enlarge.cx,
            columnHeaderSize.cy + rowHeaderSize.cy + enlarge.cy};
}

TRect QSTable::GetDataRect() const
{
    // The data area is where the column header's span meets the row header's span. With the sizes
    // above it is {100,40,300,200}.
    return {rowHeaderSize.cx, columnHeaderSize.cy, rowHeaderSize.cx + columnHeaderSize.cx,
            columnHeaderSize.cy + rowHeaderSize.cy};
}

int QSTable::SetHotCells(QSTableCell* column, QSTableCell* row)
{
    const int changed = (column != hotColumn || row != hotRow) ? 1 : 0;
    hotColumn = column;
    hotRow = row;
    return changed;
}

TRect QSTable::ToDevice(ITableSurface& surface, TRect r) const
{
    TPoint p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    surface.LPtoDP(p, 2);
    return {p[0].x, p[0].y, p[1].x, p[1].y};
}

// Returns the half-open range [lo,hi) of leaves, where lo is the first leaf whose far edge passes
// from and hi is the first leaf that starts at or after to. With leaves [0,20), [20,40), [40,60),
// from 25 and to 41 give lo 1 and hi 3.
std::pair<size_t, size_t> QSTable::VisibleRange(const std::vector<QSTableCell*>& leaves, bool columns, int from,
                                                int to)
{
    auto lo = std::partition_point(leaves.begin(), leaves.end(), [&](const QSTableCell* c) {
        return (columns ? c->GetRect().right : c->GetRect().bottom) <= from;
    });
    auto hi = std::partition_point(lo, leaves.end(), [&](const QSTableCell* c) {
        return (columns ? c->GetRect().left : c->GetRect().top) < to;
    });
    return {static_cast<size_t>(lo - leaves.begin()), static_cast<size_t>(hi - leaves.begin())};
}

void QSTable::DrawGrid(ITableSurface& surface, bool dots)
{
    const TRect visible = surface.GetBufferRect();
    const TRect data = ToDevice(surface, GetDataRect());
    TPoint span[2] = {{visible.left, visible.top}, {visible.right, visible.bottom}};
    // The buffer rectangle is in device units, but the leaf rectangles are logical. The range end
    // is exclusive, so 1 is added to keep a leaf that starts on the last visible pixel.
    surface.DPtoLP(span, 2);
    const auto [c0, c1] = VisibleRange(columnLeaves, true, span[0].x, span[1].x + 1);
    const auto [r0, r1] = VisibleRange(rowLeaves, false, span[0].y, span[1].y + 1);
    const int top = std::max(data.top, visible.top);
    const int bottom = std::min(data.bottom, visible.bottom);
    const int left = std::max(data.left, visible.left);
    const int right = std::min(data.right, visible.right);

    std::vector<TRect> rows;
    rows.reserve(r1 - r0);
    // Row rectangles are converted once and then reused for every column.
    for (size_t r = r0; r < r1; ++r) rows.push_back(ToDevice(surface, rowLeaves[r]->GetRect()));
    for (size_t c = c0; c < c1; ++c) {
        const TRect col = ToDevice(surface, columnLeaves[c]->GetRect());
        const TPoint vertical[2] = {{col.right, top}, {col.right, bottom}};
        surface.Polyline(vertical, 2);
        // Horizontal lines are drawn only during the first column's pass so they are not repeated
        // for each column.
        if (c == c0)
            for (const TRect& row : rows) {
                const TPoint horizontal[2] = {{left, row.bottom}, {right, row.bottom}};
                surface.Polyline(horizontal, 2);
            }
        if (!dots) continue;
        for (size_t r = r0; r < r1; ++r) {
            QSTableCell* rowLeaf = rowLeaves[r];
            const bool connected = IsCrossingConnected(rowLeaf, columnLeaves[c]) != 0;
            // A connection reported by the owner wins. A partner link counts only when the
            // column's partner is exactly this row leaf.
            const bool linked = !connected && columnLeaves[c]->GetPartner() == rowLeaf;
            if (!connected && !linked) continue;
            const TRect& row = rows[r - r0];
            const TRect crossing{col.left, row.top, col.right, row.bottom};
            // With a 20 by 20 crossing the radius is 5, so the dot spans the middle 10 pixels. The
            // shadow is the same ellipse moved 2 down and 2 right, drawn first in a darker shade.
            const int radius = std::min(crossing.Width(), crossing.Height()) / 4;
            TRect dot = Shrunk(crossing, radius);
            TRect shadow = dot;
            shadow.Offset(2, 2);
            surface.SelectSolidBrush(connected ? MakeRgb(0, 100, 0) : MakeRgb(100, 100, 100));
            surface.Ellipse(shadow);
            surface.SelectSolidBrush(connected ? MakeRgb(0, 250, 0) : MakeRgb(180, 180, 180));
            surface.Ellipse(dot);
        }
    }
}

void QSTable::Draw(ITableSurface& surface)
{
    // Layout comes first because every rectangle used below comes from it.
    EnsureLayout(&surface);
    if (!surface.HasContext()) return;
    const TRect visible = surface.GetBufferRect();
    const TRect source = surface.GetSourceRect();
    const TRect deviceRect = surface.GetDeviceRect();
    // These are the scroll distances along each axis. The header backgrounds are moved by them so
    // they stay at the window's edges.
    const int sx = source.left - deviceRect.left;
    const int sy = source.top - deviceRect.top;
    const int rhw = rowHeaderSize.cx;
    const int chh = columnHeaderSize.cy;

    const TRect data = ToDevice(surface, GetDataRect());
    surface.FillRect(data.Intersected(visible), kWhite);
    if (hotColumn != nullptr) {
        const TRect cell = ToDevice(surface, hotColumn->GetRect());
        const TRect band{cell.left, data.top, cell.right, data.bottom};
        // Both bands take their colour from the same hot pair, and either member of that pair may
        // be null.
        surface.FillRect(band.Intersected(visible), GetCrossingColor(hotRow, hotColumn));
    }
    if (hotRow != nullptr) {
        const TRect cell = ToDevice(surface, hotRow->GetRect());
        const TRect band{data.left, cell.top, data.right, cell.bottom};
        surface.FillRect(band.Intersected(visible), GetCrossingColor(hotRow, hotColumn));
    }
    // The grid and dots are painted over the bands, and the headers are painted after them.
    surface.SelectPen(kGrey, 0, PenStyle::Solid);
    DrawGrid(surface, true);

    // Header backgrounds stay at the window's top and left edges.
    TRect columnHeader = ToDevice(surface, {rhw, 0, rhw + columnHeaderSize.cx, chh});
    columnHeader.Offset(0, sy);
    TRect rowHeader = ToDevice(surface, {0, chh, rhw, chh + rowHeaderSize.cy});
    rowHeader.Offset(sx, 0);
    surface.SelectSolidBrush(surface.GetBkColor());
    surface.SelectPen(kGrey, 2, PenStyle::Solid);
    if (!columnHeader.IsEmpty()) surface.Rectangle(columnHeader);
    if (!rowHeader.IsEmpty()) surface.Rectangle(rowHeader);
    surface.SelectPen(kGrey, 1, PenStyle::Solid);
    surface.SelectHollowBrush();

    // Each header draws only in its own band, never over the other.
    const TRect columnBand{std::max(visible.left, rhw), visible.top, visible.right, visible.bottom};
    surface.SetClipRect(&columnBand);
    for (QSTableCell* c = columnRoot.FirstChild(); c != nullptr; c = c->Next()) c->Draw(surface);
    const TRect rowBand{visible.left, std::max(visible.top, chh), visible.right, visible.bottom};
    surface.SetClipRect(&rowBand);
    for (QSTableCell* c = rowRoot.FirstChild(); c != nullptr; c = c->Next()) c->Draw(surface);
    surface.SetClipRect(nullptr);

    // The corner box is drawn last so neither header paints over it. It is drawn only when both
    // headers have a size.
    if (rhw > 0 && chh > 0) {
        surface.SelectSolidBrush(surface.GetBkColor());
        surface.SelectPen(kBlack, 2, PenStyle::Solid);
        surface.Rectangle({0, 0, rhw, chh});
    }
    surface.RestoreGdiObjects();
}

void QSTable::DrawOverview(ITableSurface& surface)
{
    // There is no EnsureLayout here, and no hot bands, dots or scroll shift. The cells are drawn
    // with true as their second argument.
    if (!surface.HasContext()) return;
    // The owner's layout stands; the overview only maps it smaller.
    DrawGrid(surface, false);
    const int rhw = rowHeaderSize.cx;
    const int chh = columnHeaderSize.cy;
    surface.SelectSolidBrush(MakeRgb(200, 200, 200));
    surface.SelectPen(kBlack, 2, PenStyle::Solid);
    const TRect columnHeader = ToDevice(surface, {rhw, 0, rhw + columnHeaderSize.cx, chh});
    const TRect rowHeader = ToDevice(surface, {0, chh, rhw, chh + rowHeaderSize.cy});
    if (!columnHeader.IsEmpty()) surface.Rectangle(columnHeader);
    if (!rowHeader.IsEmpty()) surface.Rectangle(rowHeader);
    surface.SelectHollowBrush();
    surface.SelectPen(kBlack, 1, PenStyle::Solid);
    for (QSTableCell* c = columnRoot.FirstChild(); c != nullptr; c = c->Next()) c->Draw(surface, true);
    for (QSTableCell* c = rowRoot.FirstChild(); c != nullptr; c = c->Next()) c->Draw(surface, true);
    if (rhw > 0 && chh > 0) {
        surface.SelectSolidBrush(kWhite);
        surface.SelectPen(kBlack, 2, PenStyle::Solid);
        surface.Rectangle(ToDevice(surface, {0, 0, rhw, chh}));
    }
    surface.RestoreGdiObjects();
}

int QSTable::HitTest(int x, int y, ITableSurface& surface, QSTableCell*& column, QSTableCell*& row, int mode)
{
    // Both outputs are cleared first so a miss reports two nulls.
    column = nullptr;
    row = nullptr;
    EnsureLayout(&surface);
    TPoint t{x, y};
    surface.DPtoLP(&t, 1);
    const TRect source = surface.GetSourceRect();
    const TRect deviceRect = surface.GetDeviceRect();
    // Headers are drawn frozen: in their own band a point keeps its window
    // position along the axis the data area scrolls.
    const int fx = t.x - (source.left - deviceRect.left);
    const int fy = t.y - (source.top - deviceRect.top);
    const TRect table = GetTableRect();
    if (fx < 0 || fy < 0 || t.x > table.right || t.y > table.bottom) return 0;
    const int rhw = rowHeaderSize.cx;
    const int chh = columnHeaderSize.cy;
    // The corner box where the headers meet gives no hit.
    if (fx < rhw && fy < chh) return 0;

    // The strict comparisons send a point lying exactly on a header's edge to the header branches
    // below.
    if (fx > rhw && fy > chh) {
        // This finds the first column whose right edge is not left of t.x, and takes it only if
        // its left edge is at or before t.x.
        auto c = std::partition_point(columnLeaves.begin(), columnLeaves.end(),
                                      [&](const QSTableCell* leaf) { return leaf->GetRect().right < t.x; });
        if (c != columnLeaves.end() && (*c)->GetRect().left <= t.x) column = *c;
        // A row is searched only when t.x is strictly inside the column, so a point on a column's
        // right edge yields that column and no row. The row test uses bottom <= t.y, so a point on
        // a row's bottom edge falls to the next row.
        if (column != nullptr && t.x < column->GetRect().right) {
            auto r = std::partition_point(rowLeaves.begin(), rowLeaves.end(),
                                          [&](const QSTableCell* leaf) { return leaf->GetRect().bottom <= t.y; });
            if (r != rowLeaves.end() && (*r)->GetRect().top <= t.y) row = *r;
        }
        // A hit on a column alone still counts as a hit.
        return (column != nullptr || row != nullptr) ? 1 : 0;
    }
    if (fx > rhw) {
        // The column header scrolls with the data horizontally but not vertically, so the scrolled
        // x is paired with the fixed y.
        const TPoint p{t.x, fy};
        for (QSTableCell* c = columnRoot.FirstChild(); c != nullptr; c = c->Next())
            if (c->HitTest(p, column, row, mode)) {
                // The owner is told which top-level cell's subtree was hit, not the deeper cell
                // that was hit.
                if (mode == 1) OnColumnHeaderBox(c);
                return 1;
            }
        return 0;
    }
    // The remaining case is the row header, which pairs the fixed x with the scrolled y.
    const TPoint p{fx, t.y};
    for (QSTableCell* c = rowRoot.FirstChild(); c != nullptr; c = c->Next())
        if (c->HitTest(p, column, row, mode)) {
            if (mode == 1) OnRowHeaderBox(c);
            return 1;
        }
    return 0;
}

QSTableCell* QSTable::FindColumnLeaf(int index) const
{
    // This walks the tree instead of columnLeaves, so it still answers after the vectors were
    // cleared and before the next layout. It returns the first leaf with a matching GetIndex.
    for (QSTableCell* leaf = FirstLeafOf(const_cast<QSTableCell&>(columnRoot)); leaf != nullptr;
         leaf = NextLeafOf(leaf))
        if (leaf->GetIndex() == index) return leaf;
    return nullptr;
}

QSTableCell* QSTable::FindRowLeaf(int index) const
{
    // This is the same tree walk as FindColumnLeaf, over the row tree.
    for (QSTableCell* leaf = FirstLeafOf(const_cast<QSTableCell&>(rowRoot)); leaf != nullptr; leaf = NextLeafOf(leaf))
        if (leaf->GetIndex() == index) return leaf;
    return nullptr;
}
