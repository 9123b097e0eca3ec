#pragma once
// A header cell of the table engine: a caption, an optional expand box and
// the rectangle the layout gives it. Column cells (orientation 0) place
// their children side by side, row cells (orientation 1) stack them.
//
// Flags of the tree node: name = caption; expanded = children shown;
// marked = the cell's own caption strip is shown; visible = the cell takes
// part in the leaf walk.
#include "QSLinkObject.h"
#include "TableSurface.h"

class QSTable;

// What the cells of one table share.
struct QSCellContext {
    TSize boxSize{16, 16};
    QSTable* table = nullptr;
    // A box is drawn only while the image for the cell's state is set.
    const void* collapsedImage = nullptr;
    const void* expandedImage = nullptr;
};

class QSTableCell : public QSLinkObject {
public:
    explicit QSTableCell(QSCellContext* context = nullptr, int orientation = 0);

    // Width, height and rectangle of the cell and all its descendants
    // become 0, whatever their flags.
    void ResetSizes();
    int GetDepthWidth() const;
    int GetDepthHeight() const;
    void Measure(ITableSurface* surface);
    void Layout(const TRect& rect);
    // Caption strip (when shown), then the children when expanded. The
    // overview draws outlines only.
    void Draw(ITableSurface& surface, bool overview = false);
    // point is in table coordinates with the frozen header offset already
    // taken out. Reports the cell hit through column (orientation 0) or row.
    bool HitTest(TPoint point, QSTableCell*& column, QSTableCell*& row, int mode);
    int IsTextTurned() const;
    // No children, or collapsed.
    bool IsLeaf() const { return firstChild == nullptr || !expanded; }

    // The expand box in table coordinates, as the caption drawing places it;
    // empty when the cell shows no box.
    TRect GetBoxRect() const;
    bool ShowsBox() const;

    void SetOrientation(int o) { orientation = o; }
    void SetVerticalText(int v) { verticalText = v; }
    void SetIndex(int i) { index = i; }
    void SetWidth(int w) { width = w; }
    void SetHeight(int h) { height = h; }
    void SetHasBox(bool b) { hasBox = b ? 1 : 0; }

    int GetOrientation() const { return orientation; }
    int GetVerticalText() const { return verticalText; }
    int GetIndex() const { return index; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    bool HasBox() const { return hasBox != 0; }
    const TRect& GetRect() const { return rect; }
    const TRect& GetDrawnBoxRect() const { return boxRect; }
    TSize GetTextExtent() const { return textExtent; }
    QSTableCell* Parent() const { return static_cast<QSTableCell*>(parent); }
    QSTableCell* FirstChild() const { return static_cast<QSTableCell*>(firstChild); }
    QSTableCell* Next() const { return static_cast<QSTableCell*>(nextSibling); }

    // What the owner keeps for the cell instead of an object address: the
    // kind of cell and a key it resolves in its model when it needs it.
    int ownerKind = 0;
    unsigned ownerKey = 0;

private:
    int Along() const { return orientation == 0 ? width : height; }
    int Across() const { return orientation == 0 ? height : width; }
    void SetAlong(int v) { (orientation == 0 ? width : height) = v; }
    void SetAcross(int v, int o) { (o == 0 ? height : width) = v; }
    void DrawCaption(ITableSurface& surface, bool overview);
    // The frozen-header shift of this cell in device coordinates.
    TPoint FrozenShift(const ITableSurface& surface) const;

    QSCellContext* context;
    TRect boxRect;  // device coordinates, as last drawn
    int orientation;
    int verticalText = 0;
    int index = -1;
    TRect rect;
    TSize textExtent;
    int width = 0;
    int height = 0;
    unsigned char hasBox = 0;
};
