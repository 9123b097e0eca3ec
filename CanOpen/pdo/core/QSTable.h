#pragma once
// The table engine: a two-dimensional table whose rows and columns are the
// visible leaves of two header trees, the column header on top and the row
// header at the left. It measures and lays out the trees, paints grid,
// headers, crossing dots and expand boxes, and answers hit tests. Headers
// stay in place while the data area scrolls, and clicks are classified where
// the headers are drawn.
//
// Sizes and rectangles follow the trees lazily: every change marks the
// layout dirty and the next paint or hit test lays out once.
#include <string>
#include <vector>

#include "QSTableCell.h"
#include "TableSurface.h"

class QSTable {
public:
    static constexpr int kLeafSize = 20;

    QSTable();
    virtual ~QSTable();
    QSTable(const QSTable&) = delete;
    QSTable& operator=(const QSTable&) = delete;

    // ---- what the owner answers ----
    virtual int IsCrossingConnected(QSTableCell* row, QSTableCell* column);
    virtual TColor GetCrossingColor(QSTableCell* row, QSTableCell* column) = 0;
    // A header box was clicked; the engine has toggled the cell already.
    virtual void OnRowHeaderBox(QSTableCell* topCell) = 0;
    virtual void OnColumnHeaderBox(QSTableCell* topCell) = 0;

    // ---- trees ----
    // A new expanded cell appended to parent (null: the root).
    QSTableCell* AddColumnCell(const std::string& caption, void* userData, QSTableCell* parent);
    QSTableCell* AddRowCell(const std::string& caption, void* userData, QSTableCell* parent);
    QSTableCell* GetColumnHeaderRoot() { return &columnRoot; }
    QSTableCell* GetRowHeaderRoot() { return &rowRoot; }
    // Deletes every cell of both trees.
    void Clear();
    // Deletes cell with its subtree, or only its children.
    void DeleteCell(QSTableCell* cell);
    void DeleteChildren(QSTableCell* cell);

    // ---- layout ----
    void SetLayoutDirty() { layoutDirty = true; }
    bool IsLayoutDirty() const { return layoutDirty; }
    // Measures and lays out both trees now; nothing without a surface.
    void RecalcLayout(ITableSurface* surface);
    // Lays out when something changed since the last layout.
    void EnsureLayout(ITableSurface* surface);
    TRect GetTableRect(TSize enlarge = {}) const;
    TRect GetDataRect() const;
    TSize GetColumnHeaderSize() const { return columnHeaderSize; }
    TSize GetRowHeaderSize() const { return rowHeaderSize; }
    const std::vector<QSTableCell*>& GetColumnLeaves() const { return columnLeaves; }
    const std::vector<QSTableCell*>& GetRowLeaves() const { return rowLeaves; }

    // ---- hot cells ----
    // 1 when either differs from the stored pair.
    int SetHotCells(QSTableCell* column, QSTableCell* row);
    QSTableCell* GetHotColumn() const { return hotColumn; }
    QSTableCell* GetHotRow() const { return hotRow; }

    // ---- painting and hit tests ----
    void Draw(ITableSurface& surface);
    void DrawOverview(ITableSurface& surface);
    // Modes: 0 boxes (reporting only), 1 boxes toggled, 2 header captions.
    // Nonzero on a hit; column and row are the leaves or cells hit.
    int HitTest(int x, int y, ITableSurface& surface, QSTableCell*& column, QSTableCell*& row, int mode);
    QSTableCell* FindColumnLeaf(int index) const;
    QSTableCell* FindRowLeaf(int index) const;

    QSCellContext& GetCellContext() { return context; }

private:
    void CollectLeaves();
    void ForgetHotCells() { hotColumn = hotRow = nullptr; }
    // The visible leaves whose strip meets [from, to) on the axis.
    static std::pair<size_t, size_t> VisibleRange(const std::vector<QSTableCell*>& leaves, bool columns, int from,
                                                  int to);
    void DrawGrid(ITableSurface& surface, bool dots);
    TRect ToDevice(ITableSurface& surface, TRect r) const;

    QSCellContext context;
    QSTableCell columnRoot;
    QSTableCell rowRoot;
    QSTableCell* hotColumn = nullptr;
    QSTableCell* hotRow = nullptr;
    TSize columnHeaderSize;
    TSize rowHeaderSize;
    bool layoutDirty = true;
    std::vector<QSTableCell*> columnLeaves;
    std::vector<QSTableCell*> rowLeaves;
};
