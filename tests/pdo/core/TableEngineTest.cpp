// The table engine on hand-made header trees: measuring, layout, hit tests
// with frozen headers, crossing dots and partner links.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "FakeSurface.h"
#include "QSTable.h"

namespace {

class TestTable : public QSTable {
public:
    TestTable()
    {
        static const int image = 0;
        GetCellContext().collapsedImage = &image;
        GetCellContext().expandedImage = &image;
    }
    int IsCrossingConnected(QSTableCell* row, QSTableCell* column) override
    {
        ++asked;
        return connected.count({row, column}) ? 1 : 0;
    }
    TColor GetCrossingColor(QSTableCell*, QSTableCell*) override { return MakeRgb(1, 2, 3); }
    void OnRowHeaderBox(QSTableCell* top) override { rowBoxes.push_back(top); }
    void OnColumnHeaderBox(QSTableCell* top) override { columnBoxes.push_back(top); }

    std::set<std::pair<QSTableCell*, QSTableCell*>> connected;
    std::vector<QSTableCell*> rowBoxes;
    std::vector<QSTableCell*> columnBoxes;
    int asked = 0;
};

// Columns: "Dev A" (box) with P1 {a1, a2} and P2 {a3}; "B" with {b1}.
// Rows: "Row dev" (box) with R1 {r1, r2}.
struct SmallTable {
    TestTable table;
    QSTableCell *devA, *p1, *p2, *a1, *a2, *a3, *b, *b1, *rowDev, *r1, *rr1, *rr2;
    SmallTable()
    {
        devA = table.AddColumnCell("Dev A", nullptr, nullptr);
        devA->SetHasBox(true);
        p1 = table.AddColumnCell("P1", nullptr, devA);
        a1 = table.AddColumnCell("a1", nullptr, p1);
        a2 = table.AddColumnCell("a2", nullptr, p1);
        p2 = table.AddColumnCell("P2", nullptr, devA);
        a3 = table.AddColumnCell("a3", nullptr, p2);
        b = table.AddColumnCell("B", nullptr, nullptr);
        b1 = table.AddColumnCell("b1", nullptr, b);
        for (QSTableCell* c : {devA, p1, p2, a1, a2, a3, b, b1}) c->SetVerticalText(1);
        b->SetVerticalText(0);
        rowDev = table.AddRowCell("Row dev", nullptr, nullptr);
        rowDev->SetHasBox(true);
        r1 = table.AddRowCell("R1", nullptr, rowDev);
        rr1 = table.AddRowCell("r1", nullptr, r1);
        rr2 = table.AddRowCell("r2", nullptr, r1);
    }
};

TEST(TableEngine, EmptyTableHasNoSizeAndNoHits)
{
    TestTable table;
    FakeSurface surface;
    table.RecalcLayout(&surface);
    EXPECT_EQ(table.GetColumnHeaderSize(), (TSize{0, 0}));
    EXPECT_EQ(table.GetRowHeaderSize(), (TSize{0, 0}));
    EXPECT_EQ(table.GetTableRect(), (TRect{0, 0, 0, 0}));
    surface.Show({0, 0}, {300, 200});
    QSTableCell* column = nullptr;
    QSTableCell* row = nullptr;
    for (int mode : {0, 1, 2})
        for (TPoint p : {TPoint{0, 0}, TPoint{5, 5}, TPoint{150, 100}}) {
            EXPECT_EQ(table.HitTest(p.x, p.y, surface, column, row, mode), 0);
            EXPECT_EQ(column, nullptr);
            EXPECT_EQ(row, nullptr);
        }
    table.Draw(surface);  // nothing to draw, and no crash
}

TEST(TableEngine, MeasureAndLayout)
{
    SmallTable t;
    FakeSurface surface;
    t.table.RecalcLayout(&surface);
    // Leaves are 20 wide (columns) and 20 high (rows); the header sizes are
    // their sums and the depths of the trees.
    EXPECT_EQ(t.table.GetColumnHeaderSize().cx, 4 * 20);
    EXPECT_EQ(t.table.GetRowHeaderSize().cy, 2 * 20);
    // Column depth: "Dev A" upright (21 high), the PDO level lined up with
    // "b1" (21), the turned leaves "a1".."a3" (2 characters: 20).
    EXPECT_EQ(t.table.GetColumnHeaderSize().cy, 21 + 21 + 20);
    EXPECT_EQ(t.a1->GetRect(), (TRect{t.table.GetRowHeaderSize().cx, 42, t.table.GetRowHeaderSize().cx + 20, 62}));
    EXPECT_EQ(t.table.GetColumnLeaves().size(), 4u);
    EXPECT_EQ(t.table.GetRowLeaves().size(), 2u);

    // A collapsed cell with children is one leaf.
    t.p1->expanded = 0;
    t.table.SetLayoutDirty();
    t.table.RecalcLayout(&surface);
    EXPECT_EQ(t.table.GetColumnHeaderSize().cx, 3 * 20);
    EXPECT_EQ(t.table.GetColumnLeaves()[0], t.p1);

    // A long upright row caption is measured as 80.
    t.rr1->SetName(std::string(40, 'x'));
    t.table.SetLayoutDirty();
    t.table.RecalcLayout(&surface);
    EXPECT_EQ(t.rr1->GetWidth(), 80);
    EXPECT_EQ(t.rr1->IsTextTurned(), 0);
    // A group whose first child is a leaf reads upwards along its rows.
    EXPECT_EQ(t.r1->IsTextTurned(), 1);
    EXPECT_EQ(t.r1->GetWidth(), 21);
    // A hidden caption takes no room: the object rows follow the device.
    t.r1->marked = 0;
    t.table.RecalcLayout(&surface);
    EXPECT_EQ(t.rr1->GetRect().left, t.rowDev->GetRect().left + t.rowDev->GetWidth());
}

TEST(TableEngine, ResetSizesIgnoresFlags)
{
    SmallTable t;
    FakeSurface surface;
    t.table.RecalcLayout(&surface);
    t.p1->expanded = 0;
    t.a1->visible = 0;
    t.table.GetColumnHeaderRoot()->ResetSizes();
    for (QSTableCell* c : {t.devA, t.p1, t.a1, t.a2}) {
        EXPECT_EQ(c->GetWidth(), 0);
        EXPECT_EQ(c->GetHeight(), 0);
        EXPECT_EQ(c->GetRect(), TRect{});
    }
}

TEST(TableEngine, SpareSpaceIsSharedAndTheLastChildTakesTheRest)
{
    for (bool lastVisible : {true, false}) {
        QSTableCell parent(nullptr, 0);
        parent.marked = 0;
        QSTableCell* kids[3];
        for (auto& k : kids) {
            k = new QSTableCell(nullptr, 0);
            k->SetWidth(10);
            parent.AppendChild(k);
        }
        kids[2]->visible = lastVisible ? 1 : 0;
        parent.SetWidth(30);
        parent.Layout({0, 0, 40, 20});
        EXPECT_EQ(kids[0]->GetRect(), (TRect{0, 0, 13, 20}));
        EXPECT_EQ(kids[1]->GetRect(), (TRect{13, 0, 26, 20}));
        EXPECT_EQ(kids[2]->GetRect(), (TRect{26, 0, 40, 20}));
        EXPECT_EQ(parent.GetWidth(), 40);
    }
}

TEST(TableEngine, HitTests)
{
    SmallTable t;
    FakeSurface surface;
    t.table.RecalcLayout(&surface);
    const TRect table = t.table.GetTableRect();
    surface.Show({table.Width(), table.Height()}, {400, 300});
    QSTableCell* column = nullptr;
    QSTableCell* row = nullptr;

    // On the line between a1 and a2: the left column and no row.
    const TRect a1 = t.a1->GetRect();
    const int y = t.rr1->GetRect().top + 5;
    EXPECT_NE(t.table.HitTest(a1.right, y, surface, column, row, 0), 0);
    EXPECT_EQ(column, t.a1);
    EXPECT_EQ(row, nullptr);
    // Inside a crossing: both leaves.
    EXPECT_NE(t.table.HitTest(a1.left + 5, y, surface, column, row, 0), 0);
    EXPECT_EQ(column, t.a1);
    EXPECT_EQ(row, t.rr1);
    // Corner and outside.
    EXPECT_EQ(t.table.HitTest(2, 2, surface, column, row, 1), 0);
    EXPECT_EQ(t.table.HitTest(table.right + 5, y, surface, column, row, 1), 0);
    EXPECT_EQ(t.table.HitTest(a1.left + 5, table.bottom + 5, surface, column, row, 1), 0);

    // Mode 2 reports header captions; a hidden caption reports nothing.
    EXPECT_NE(t.table.HitTest(a1.left + 5, a1.top + 5, surface, column, row, 2), 0);
    EXPECT_EQ(column, t.a1);
    t.a1->marked = 0;
    EXPECT_EQ(t.table.HitTest(a1.left + 5, a1.top + 5, surface, column, row, 2), 0);
    t.a1->marked = 1;

    // Mode 1 on a box toggles it and tells the owner with the top cell.
    const TRect box = t.devA->GetBoxRect();
    ASSERT_FALSE(box.IsEmpty());
    EXPECT_NE(t.table.HitTest(box.left + 3, box.top + 3, surface, column, row, 1), 0);
    EXPECT_EQ(t.devA->expanded, 0);
    ASSERT_EQ(t.table.columnBoxes.size(), 1u);
    EXPECT_EQ(t.table.columnBoxes[0], t.devA);
    EXPECT_TRUE(t.table.IsLayoutDirty());
    // Mode 0 only reports the box.
    t.table.RecalcLayout(&surface);
    const TRect box2 = t.devA->GetBoxRect();
    EXPECT_NE(t.table.HitTest(box2.left + 3, box2.top + 3, surface, column, row, 0), 0);
    EXPECT_EQ(t.devA->expanded, 0);
}

// Headers stay where they are drawn while the data area scrolls: a click on
// the visible column header reaches the header, not the data behind it.
TEST(TableEngine, ScrolledHeadersAreHitWhereTheyAreDrawn)
{
    TestTable table;
    QSTableCell* dev = table.AddColumnCell("Dev", nullptr, nullptr);
    dev->SetHasBox(true);
    for (int i = 0; i < 3; ++i) table.AddColumnCell("c", nullptr, dev);
    QSTableCell* rowDev = table.AddRowCell("Rows", nullptr, nullptr);
    rowDev->SetHasBox(true);
    for (int i = 0; i < 100; ++i) table.AddRowCell("r" + std::to_string(i), nullptr, rowDev);
    FakeSurface surface;
    table.RecalcLayout(&surface);
    const TRect whole = table.GetTableRect();
    const TPoint scroll{0, 600};
    surface.Show({whole.Width(), whole.Height()}, {300, 300}, scroll);
    const TRect box = dev->GetBoxRect();  // table coordinates; the header does not move down
    QSTableCell* column = nullptr;
    QSTableCell* row = nullptr;
    EXPECT_NE(table.HitTest(box.left + 3, box.top + 3, surface, column, row, 1), 0);
    EXPECT_EQ(dev->expanded, 0);
    EXPECT_EQ(column, dev);
    EXPECT_EQ(row, nullptr);

    // The same window point in the data area maps to the scrolled rows.
    table.RecalcLayout(&surface);
    const int dataY = table.GetColumnHeaderSize().cy + 5;
    const int x = table.GetRowHeaderSize().cx + 5;
    EXPECT_NE(table.HitTest(x, dataY, surface, column, row, 0), 0);
    ASSERT_NE(row, nullptr);
    EXPECT_LE(row->GetRect().top, dataY + scroll.y);
    EXPECT_GT(row->GetRect().bottom, dataY + scroll.y);
}

TEST(TableEngine, LinksAreSymmetricAndDieWithTheirCells)
{
    TestTable table;
    QSTableCell* a = table.AddColumnCell("a", nullptr, nullptr);
    QSTableCell* b = table.AddRowCell("b", nullptr, nullptr);
    QSTableCell* c = table.AddColumnCell("c", nullptr, nullptr);
    a->Link(b);
    EXPECT_EQ(b->GetPartner(), a);
    b->Link(c);
    EXPECT_EQ(a->GetPartner(), nullptr);
    EXPECT_EQ(c->GetPartner(), b);
    table.DeleteCell(b);
    EXPECT_EQ(c->GetPartner(), nullptr);
}

TEST(TableEngine, DotsOnlyWhereConnectedOrLinked)
{
    SmallTable t;
    FakeSurface surface;
    t.table.RecalcLayout(&surface);
    const TRect whole = t.table.GetTableRect();
    surface.Show({whole.Width(), whole.Height()}, {400, 300});
    t.table.connected.insert({t.rr1, t.a2});
    t.a1->Link(t.rr2);
    t.table.Draw(surface);
    ASSERT_EQ(surface.ellipses.size(), 4u);
    EXPECT_EQ(surface.ellipses[0].brush, MakeRgb(100, 100, 100));
    EXPECT_EQ(surface.ellipses[1].brush, MakeRgb(180, 180, 180));
    EXPECT_EQ(surface.ellipses[2].brush, MakeRgb(0, 100, 0));
    EXPECT_EQ(surface.ellipses[3].brush, MakeRgb(0, 250, 0));
    // The dot sits inside its crossing, shrunk by a quarter of its size.
    const TRect a2 = t.a2->GetRect();
    const TRect r1 = t.rr1->GetRect();
    EXPECT_EQ(surface.ellipses[3].rect, (TRect{a2.left + 5, r1.top + 5, a2.right - 5, r1.bottom - 5}));

    // Hot bands take the owner's colour.
    surface.fills.clear();
    t.table.SetHotCells(t.a2, t.rr1);
    t.table.Draw(surface);
    int banded = 0;
    for (const auto& f : surface.fills) banded += f.colour == MakeRgb(1, 2, 3);
    EXPECT_EQ(banded, 2);
}

TEST(TableEngine, OnlyCrossingsOnScreenAreAsked)
{
    TestTable table;
    QSTableCell* cols = table.AddColumnCell("C", nullptr, nullptr);
    QSTableCell* rows = table.AddRowCell("R", nullptr, nullptr);
    for (int i = 0; i < 300; ++i) {
        table.AddColumnCell("c", nullptr, cols);
        table.AddRowCell("r", nullptr, rows);
    }
    FakeSurface surface;
    table.RecalcLayout(&surface);
    const TRect whole = table.GetTableRect();
    surface.Show({whole.Width(), whole.Height()}, {400, 300}, {2000, 3000});
    table.Draw(surface);
    EXPECT_GT(table.asked, 0);
    EXPECT_LE(table.asked, (400 / 20 + 2) * (300 / 20 + 2));
}

// The box the drawing records is the box the hit test toggles, for row and
// column cells, turned and upright.
TEST(TableEngine, DrawnBoxIsTheBoxHit)
{
    SmallTable t;
    FakeSurface surface;
    t.table.RecalcLayout(&surface);
    const TRect whole = t.table.GetTableRect();
    surface.Show({whole.Width(), whole.Height()}, {400, 300});
    for (QSTableCell* cell : {t.devA, t.rowDev}) {
        for (int round = 0; round < 2; ++round) {  // expanded, then collapsed (turned)
            t.table.RecalcLayout(&surface);
            surface.boxes.clear();
            t.table.Draw(surface);
            const TRect drawn = cell->GetDrawnBoxRect();
            ASSERT_FALSE(drawn.IsEmpty());
            const int before = cell->expanded;
            QSTableCell* column = nullptr;
            QSTableCell* row = nullptr;
            EXPECT_NE(t.table.HitTest((drawn.left + drawn.right) / 2, (drawn.top + drawn.bottom) / 2, surface,
                                      column, row, 1),
                      0);
            EXPECT_NE(cell->expanded, before);
        }
    }
}

// The caption drawn for cell (empty when it drew none) and where.
const FakeSurface::Text* DrawnCaption(const FakeSurface& surface, const std::string& start)
{
    for (const FakeSurface::Text& text : surface.texts)
        if (text.text.compare(0, start.size(), start) == 0) return &text;
    return nullptr;
}

// A device with a single column (one PDO with one object) reads across its
// column like every other device: turned, its caption alone would make the
// whole device level of the header deep.
TEST(TableEngine, ASingleColumnGroupAddsNoDeepBandToItsLevel)
{
    TestTable table;
    QSTableCell* wide = table.AddColumnCell("1 Controller", nullptr, nullptr);
    wide->SetHasBox(true);
    QSTableCell* pdo = table.AddColumnCell("0x1400", nullptr, wide);
    table.AddColumnCell("a", nullptr, pdo);
    table.AddColumnCell("b", nullptr, pdo);
    QSTableCell* single = table.AddColumnCell("6 Module coupler", nullptr, nullptr);
    QSTableCell* only = table.AddColumnCell("0x1400", nullptr, single);
    table.AddColumnCell("c", nullptr, only);
    for (QSTableCell* c : {wide, pdo, single, only}) c->SetVerticalText(1);
    FakeSurface surface;
    table.RecalcLayout(&surface);
    EXPECT_EQ(single->IsTextTurned(), 0);
    EXPECT_EQ(single->GetHeight(), 21);
    EXPECT_EQ(wide->GetHeight(), 21);
    // The PDO over its one object still reads upwards in its column.
    EXPECT_EQ(only->IsTextTurned(), 1);
}

// A caption longer than its cell ends in an ellipsis within the cell; one
// that fits is drawn whole.
TEST(TableEngine, LongCaptionsEndInAnEllipsis)
{
    TestTable table;
    QSTableCell* dev = table.AddColumnCell("2 TARN AIO4", nullptr, nullptr);  // 66 pixels of glyphs
    dev->SetHasBox(true);
    QSTableCell* pdo = table.AddColumnCell("P1", nullptr, dev);
    table.AddColumnCell("x", nullptr, pdo);
    table.AddColumnCell("y", nullptr, pdo);
    QSTableCell* rows = table.AddRowCell("Rows", nullptr, nullptr);
    table.AddRowCell("r", nullptr, rows);
    FakeSurface surface;
    table.RecalcLayout(&surface);
    const TRect whole = table.GetTableRect();
    surface.Show({whole.Width(), whole.Height()}, {400, 300});
    table.Draw(surface);
    const FakeSurface::Text* caption = DrawnCaption(surface, "2");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text, "2\xE2\x80\xA6");  // 40 wide, a 16 pixel box, 4 margin: room for 16
    const FakeSurface::Text* pdoCaption = DrawnCaption(surface, "P1");
    ASSERT_NE(pdoCaption, nullptr);
    EXPECT_EQ(pdoCaption->text, "P1");

    dev->SetName("22");
    table.RecalcLayout(&surface);
    surface.texts.clear();
    table.Draw(surface);
    ASSERT_NE(DrawnCaption(surface, "2"), nullptr);
    EXPECT_EQ(DrawnCaption(surface, "2")->text, "22");
}

// A row caption reads upwards from its start. Under a box, in a cell shorter
// than the caption, the start stays inside the cell (the end is cut, with an
// ellipsis); in a tall cell scrolled half out of view the caption moves into
// the visible part rather than showing only its end.
TEST(TableEngine, RowCaptionsKeepTheirStartInView)
{
    TestTable table;
    QSTableCell* col = table.AddColumnCell("C", nullptr, nullptr);
    table.AddColumnCell("c", nullptr, col);
    QSTableCell* shortDev = table.AddRowCell("2 TARN AIO4", nullptr, nullptr);
    shortDev->SetHasBox(true);
    QSTableCell* pdo = table.AddRowCell("P", nullptr, shortDev);
    table.AddRowCell("r1", nullptr, pdo);
    table.AddRowCell("r2", nullptr, pdo);
    QSTableCell* tallDev = table.AddRowCell("9 Tall device", nullptr, nullptr);
    tallDev->SetHasBox(true);
    QSTableCell* tallPdo = table.AddRowCell("Q", nullptr, tallDev);
    for (int i = 0; i < 40; ++i) table.AddRowCell("q" + std::to_string(i), nullptr, tallPdo);
    FakeSurface surface;
    table.RecalcLayout(&surface);
    const TRect whole = table.GetTableRect();
    const int headerH = table.GetColumnHeaderSize().cy;

    surface.Show({whole.Width(), whole.Height()}, {300, 400});
    table.Draw(surface);
    const FakeSurface::Text* first = DrawnCaption(surface, "2");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->turned);
    const TRect cell = shortDev->GetRect();  // not scrolled: device = table coordinates
    EXPECT_LE(first->at.y, cell.bottom - 4);
    EXPECT_EQ(first->text.substr(first->text.size() - 3), "\xE2\x80\xA6");
    // Characters and ellipsis end below the box at the cell's top.
    EXPECT_LE(static_cast<int>(first->text.size() - 2) * 6, first->at.y - (cell.top + 16));

    // The tall device begins 40 pixels above the bottom of the window: its
    // caption starts at the window's bottom edge, not below it, and what
    // does not fit gives way to an ellipsis.
    const int tallTop = tallDev->GetRect().top;
    surface.Show({whole.Width(), whole.Height()}, {300, 400}, {0, tallTop - 360});
    surface.texts.clear();
    table.Draw(surface);
    const FakeSurface::Text* tall = DrawnCaption(surface, "9");
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(tall->at.y, 400);
    EXPECT_EQ(tall->text, "9 T\xE2\x80\xA6");  // 40 pixels of the cell in view, 16 of them its box

    // Scrolled so that the device's top lies under the column header: its
    // caption comes down below the header.
    surface.Show({whole.Width(), whole.Height()}, {300, 400}, {0, tallTop + 200 - headerH});
    surface.texts.clear();
    table.Draw(surface);
    tall = DrawnCaption(surface, "9");
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(tall->text, "9 Tall device");
    EXPECT_GE(tall->at.y - 13 * 6, headerH);
}

}  // namespace
