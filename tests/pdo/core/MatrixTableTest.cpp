// The connection matrix without its window, on networks read from the
// connection fixtures: rows and columns from the devices' pins, filters,
// crossings, colours, hints and the double click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../model/network/ConnectTestSupport.h"
#include "DefaultConnectPort.h"
#include "FakeSurface.h"
#include "MatrixTable.h"
#include "SampleNetwork.h"

using namespace conntest;

namespace {

// Collects the names of a cell's direct children in sibling order, so one header level can be
// compared with an expected list; a cell without children gives an empty list.
std::vector<std::string> Captions(QSTableCell* root)
{
    std::vector<std::string> out;
    for (QSTableCell* c = root->FirstChild(); c != nullptr; c = c->Next()) out.push_back(c->GetName());
    return out;
}

// Counts the leaves one pin side should give while everything is shown: each object of the
// unassigned list plus each object under each PDO of the map.
int PinLeaves(const DevicePins& pins)
{
    int n = static_cast<int>(pins.GetMappableList().size());
    for (const auto& [pdo, objects] : pins.GetPdoMap()) n += static_cast<int>(objects.size());
    return n;
}

// Looks one level down only and returns the first child with that exact name, or null when none
// matches.
QSTableCell* Child(QSTableCell* parent, const std::string& caption)
{
    for (QSTableCell* c = parent->FirstChild(); c != nullptr; c = c->Next())
        if (c->GetName() == caption) return c;
    return nullptr;
}

// Replaces the default-connect port for its lifetime and puts the previous one back in its
// destructor, so it must be destroyed before any port created earlier; it never opens a dialog, it
// only counts calls and answers IDOK.
class ScriptedDefaultConnect : public IDefaultConnectPort {
public:
    ScriptedDefaultConnect() : previous_(GetDefaultConnectPort()) { SetDefaultConnectPort(this); }
    ~ScriptedDefaultConnect() override { SetDefaultConnectPort(previous_); }
    int ShowSettingsDialog(DefaultConnectSettings&) override
    {
        ++shown;
        return IDOK;
    }
    int shown = 0;

private:
    IDefaultConnectPort* previous_;
};

// The slave is added before the master, so the headers' node order comes from the matrix and not
// from the order of adding; SetUp hands over the model, rebuilds all cells and lays them out once
// on the fake surface.
class Matrix : public testing::Test {
protected:
    void SetUp() override
    {
        slave = net.AddFixture("slave.eds", 5);
        master = net.AddFixture("master.eds", 1);
        net.model.SetMasterDevice(master);
        matrix.SetModel(&net.model);
        matrix.OnHint(HINT_REBUILD_ALL, nullptr);
        matrix.RecalcLayout(&surface);
    }
    // Each command or hint changes visibility and rectangles, so tests call this afterwards; the
    // surface then shows the whole table unscrolled, which keeps every cell inside the client
    // area.
    void Layout()
    {
        matrix.RecalcLayout(&surface);
        const TRect whole = matrix.GetTableRect();
        surface.Show({whole.Width(), whole.Height()}, {whole.Width(), whole.Height()});
    }
    // The leaf of a device's object under a PDO caption on one side.
    QSTableCell* Leaf(int nodeId, bool rows, const std::string& pdo, const std::string& object)
    {
        // Each step may find nothing, and a null result then passes through instead of being
        // dereferenced.
        QSTableCell* device = matrix.FindDeviceCell(nodeId, rows);
        QSTableCell* p = device ? Child(device, pdo) : nullptr;
        return p ? Child(p, object) : nullptr;
    }

    Network net;
    CCanDevice* slave = nullptr;
    CCanDevice* master = nullptr;
    MatrixTable matrix;
    FakeSurface surface;
};

// Each case sets the three filter bytes directly and asks Update about one command; for example
// with COMM objects hidden, Show PDOs is checked but disabled.
TEST(MatrixFilters, CommandsAndTheirStates)
{
    struct Case {
        BYTE pdos, unmapped, comm;
        UINT id;
        bool enabled, checked;
    };
    const Case cases[] = {
        {1, 1, 1, MatrixFilters::ID_SHOW_PDOS, true, true},
        {1, 1, 0, MatrixFilters::ID_SHOW_PDOS, false, true},
        {0, 1, 1, MatrixFilters::ID_SHOW_MAPPED, false, false},
        {1, 0, 1, MatrixFilters::ID_SHOW_MAPPED, true, true},
        {0, 1, 1, MatrixFilters::ID_SHOW_COMM, false, true},
        {1, 1, 0, MatrixFilters::ID_COMM_OBJECTS, true, false},
        {1, 1, 1, MatrixFilters::ID_PDO_ALL, true, true},
        {1, 0, 1, MatrixFilters::ID_PDO_ALL, true, false},
        {1, 0, 1, MatrixFilters::ID_PDO_MAPPED_ONLY, true, true},
        {0, 0, 1, MatrixFilters::ID_PDO_MAPPED_ONLY, true, false},
        {0, 0, 1, MatrixFilters::ID_PDO_NONE, true, true},
    };
    for (const Case& c : cases) {
        // A fresh filter object for each case keeps one case's state out of the next.
        MatrixFilters f;
        f.showPdos = c.pdos;
        f.showUnmapped = c.unmapped;
        f.showComm = c.comm;
        const MatrixCommandState s = f.Update(c.id);
        EXPECT_EQ(s.enabled, c.enabled) << c.id;
        EXPECT_EQ(s.checked, c.checked) << c.id;
    }
    // "Mapped only" toggles: chosen during "None" it leaves the radio on None.
    MatrixFilters f;
    f.Run(MatrixFilters::ID_PDO_NONE);
    f.Run(MatrixFilters::ID_PDO_MAPPED_ONLY);
    EXPECT_TRUE(f.Update(MatrixFilters::ID_PDO_NONE).checked);
    EXPECT_FALSE(f.Update(MatrixFilters::ID_PDO_MAPPED_ONLY).checked);
    EXPECT_EQ(f.showUnmapped, 1);
}

TEST_F(Matrix, BuildsDevicesInNodeOrderFromTheirPins)
{
    // Both headers list each device once, master first, although the slave was added first.
    EXPECT_EQ(Captions(matrix.GetRowHeaderRoot()), (std::vector<std::string>{"1 Fixture master", "5 Fixture IO"}));
    EXPECT_EQ(Captions(matrix.GetColumnHeaderRoot()), (std::vector<std::string>{"1 Fixture master", "5 Fixture IO"}));
    QSTableCell* slaveRows = matrix.FindDeviceCell(5, true);
    ASSERT_NE(slaveRows, nullptr);
    // One child per transmit PDO, plus one for the "Unassigned" group, which the next two checks
    // find at the end.
    EXPECT_EQ(slaveRows->GetChildCount(), static_cast<int>(slave->GetTxPins().GetPdoMap().size()) + 1);
    EXPECT_EQ(Captions(slaveRows).front(), "0x1800");
    EXPECT_EQ(Captions(slaveRows).back(), "Unassigned");
    // Every pin is one leaf while everything is shown.
    EXPECT_EQ(static_cast<int>(matrix.GetRowLeaves().size()),
              PinLeaves(master->GetTxPins()) + PinLeaves(slave->GetTxPins()));
    EXPECT_EQ(static_cast<int>(matrix.GetColumnLeaves().size()),
              PinLeaves(master->GetRxPins()) + PinLeaves(slave->GetRxPins()));
    // A connection end comes from the cells' keys.
    QSTableCell* first = matrix.GetRowLeaves().front();
    const ConnectionEnd end = matrix.GetCellConnectionEnd(first);
    EXPECT_EQ(end.nodeId, 1);
    EXPECT_EQ(end.pdoIndex & 0xFF00, 0x1800);
}

TEST_F(Matrix, FiltersHideAndShowLevels)
{
    // The count with every filter off is the baseline for both the filtered and the restored
    // layout.
    const size_t all = matrix.GetRowLeaves().size();
    matrix.RunCommand(MatrixFilters::ID_PDO_MAPPED_ONLY);
    Layout();
    const size_t mapped = matrix.GetRowLeaves().size();
    EXPECT_LT(mapped, all);
    // Filtering hides the "Unassigned" group without removing it, so it can still be found.
    QSTableCell* unassigned = Child(matrix.FindDeviceCell(5, true), "Unassigned");
    ASSERT_NE(unassigned, nullptr);
    EXPECT_FALSE(unassigned->IsVisible());

    // A rebuild in "Mapped only" keeps "Unassigned" for "All".
    matrix.OnHint(HINT_DEVICE_CHANGED, slave);
    matrix.RunCommand(MatrixFilters::ID_PDO_ALL);
    Layout();
    unassigned = Child(matrix.FindDeviceCell(5, true), "Unassigned");
    ASSERT_NE(unassigned, nullptr);
    EXPECT_TRUE(unassigned->IsVisible());
    EXPECT_EQ(matrix.GetRowLeaves().size(), all);

    // "None" with COMM objects: object rows directly under the device.
    matrix.RunCommand(MatrixFilters::ID_PDO_NONE);
    Layout();
    QSTableCell* device = matrix.FindDeviceCell(5, true);
    // With "None" the first PDO cell must not be marked; when it is visible and has objects, its
    // first object starts right at the device cell's right edge, so no PDO column sits between
    // them.
    QSTableCell* pdo = device->FirstChild();
    EXPECT_EQ(pdo->marked, 0);
    if (pdo->IsVisible() && pdo->FirstChild() != nullptr)
        EXPECT_EQ(pdo->FirstChild()->GetRect().left, device->GetRect().left + device->GetWidth());
}

TEST_F(Matrix, MappedOnlyDropsAPdoThatStopsBeingMapped)
{
    matrix.RunCommand(MatrixFilters::ID_PDO_MAPPED_ONLY);
    Layout();
    QSTableCell* shown = Child(matrix.FindDeviceCell(5, true), "0x1800");
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->IsVisible());
    const size_t before = matrix.GetRowLeaves().size();

    // RemoveMapping(1) is repeated until it fails, so removed counts every object the PDO mapped
    // and the PDO ends with no mapping at all.
    CCanPdo* pdo = slave->FindPdo(0x1800, 1);
    ASSERT_NE(pdo, nullptr);
    int removed = 0;
    while (pdo->RemoveMapping(1)) ++removed;
    ASSERT_GT(removed, 0);
    // Each hint kind in turn must drop the emptied PDO; each gets the object it carries: the PDO
    // for a connection change, null for a full rebuild, the device otherwise.
    for (const ViewHint hint : {HINT_PDO_CONNECTION_CHANGED, HINT_REFRESH, HINT_REBUILD_DEVICE, HINT_REBUILD_ALL}) {
        matrix.OnHint(hint, hint == HINT_PDO_CONNECTION_CHANGED ? static_cast<CObject*>(pdo)
                            : hint == HINT_REBUILD_ALL      ? nullptr
                                                            : slave);
        Layout();
        QSTableCell* cell = Child(matrix.FindDeviceCell(5, true), "0x1800");
        ASSERT_NE(cell, nullptr) << static_cast<int>(hint);
        EXPECT_FALSE(cell->IsVisible()) << static_cast<int>(hint);
        // The leaf count falls by exactly the removed objects, e.g. three removed objects leave
        // before − 3 leaves.
        EXPECT_EQ(matrix.GetRowLeaves().size(), before - static_cast<size_t>(removed)) << static_cast<int>(hint);
        for (QSTableCell* leaf : matrix.GetRowLeaves()) EXPECT_NE(leaf->Parent(), cell) << static_cast<int>(hint);
        // The device's rows hold only what is shown: no blank band where
        // the hidden PDO's objects were.
        QSTableCell* device = matrix.FindDeviceCell(5, true);
        int shownHeight = 0;
        // Adds the heights of the leaves two levels below the device, i.e. objects under a PDO or
        // under the "Unassigned" group.
        for (QSTableCell* leaf : matrix.GetRowLeaves())
            if (leaf->Parent() != nullptr && leaf->Parent()->Parent() == device) shownHeight += leaf->GetRect().Height();
        EXPECT_GT(shownHeight, 0) << static_cast<int>(hint);
        EXPECT_EQ(device->GetRect().Height(), shownHeight) << static_cast<int>(hint);
    }
}

TEST_F(Matrix, SinglePinSideHasNoBoxAndCollapseMarksThePins)
{
    QSTableCell* cell = matrix.FindDeviceCell(5, true);
    // A device cell gets an expand box only when its side has more than one pin.
    EXPECT_EQ(cell->HasBox(), MatrixTable::PinCount(slave->GetTxPins()) > 1);
    matrix.RunCommand(MatrixFilters::ID_COLLAPSE_ALL);
    // Collapse All writes the collapsed state into the device's pins, not only into the cell.
    EXPECT_EQ(slave->GetTxPins().IsCollapsed(), 1);
    EXPECT_EQ(matrix.FindDeviceCell(5, true)->expanded, 0);
    Layout();
    // Collapsed, each of the two devices is a single row leaf.
    EXPECT_EQ(matrix.GetRowLeaves().size(), 2u);
    matrix.RunCommand(MatrixFilters::ID_EXPAND_ALL);
    EXPECT_EQ(slave->GetTxPins().IsCollapsed(), 0);

    // A box click on a side with one pin re-expands the cell.
    cell->SetHasBox(true);
    cell->expanded = 0;
    auto* pins = &slave->GetTxPins();
    const int count = MatrixTable::PinCount(*pins);
    // The box handler branches on the pin count: with at most one pin it sets expanded back to 1
    // and leaves the pins expanded, with more it collapses the pins and the cell stays closed.
    matrix.OnRowHeaderBox(cell);
    EXPECT_EQ(cell->expanded, count <= 1 ? 1 : 0);
    EXPECT_EQ(pins->IsCollapsed(), count > 1 ? 1 : 0);
}

// A network of sample devices: a PLC master and two slaves.
class SampleMatrix : public testing::Test {
protected:
    void SetUp() override
    {
        plc = samplenet::AddDevice(model, "TARN_PLC_M1.eds", 1, nullptr);
        dio = samplenet::AddDevice(model, "TARN_DIO16.eds", 2, nullptr);
        aio = samplenet::AddDevice(model, "TARN_AIO4.eds", 3, nullptr);
        // An assertion in SetUp ends the test at once if any sample file failed to load.
        ASSERT_TRUE(plc && dio && aio);
        matrix.SetModel(&model);
        matrix.OnHint(HINT_REBUILD_ALL, nullptr);
        matrix.RecalcLayout(&surface);
    }
    // Lays out again, then tries every row leaf against every column leaf, so the cost grows with
    // rows times columns; pairs come back in row order.
    std::vector<std::pair<QSTableCell*, QSTableCell*>> ConnectedCrossings()
    {
        matrix.RecalcLayout(&surface);
        std::vector<std::pair<QSTableCell*, QSTableCell*>> out;
        for (QSTableCell* r : matrix.GetRowLeaves())
            for (QSTableCell* c : matrix.GetColumnLeaves())
                if (matrix.IsCrossingConnected(r, c)) out.push_back({r, c});
        return out;
    }

    CCanOpen3Model model;
    CCanDevice* plc = nullptr;
    CCanDevice* dio = nullptr;
    CCanDevice* aio = nullptr;
    MatrixTable matrix;
    FakeSurface surface;
};

TEST_F(SampleMatrix, ConnectedObjectsShowTheirDotUntilDisconnected)
{
    EXPECT_TRUE(ConnectedCrossings().empty());
    // Connects the first transmit PDO of node 2 with the first receive PDO of node 3 on COB-ID
    // 0x182; the cells are rebuilt before the crossings are read.
    samplenet::ConnectFirstPdos(*dio, *aio, 0x182);
    matrix.OnHint(HINT_REBUILD_ALL, nullptr);
    const auto connected = ConnectedCrossings();
    ASSERT_FALSE(connected.empty());
    // Each connected crossing must join node 2's 0x1800 with node 3's 0x1400 and be painted in the
    // connected colour.
    for (const auto& [r, c] : connected) {
        EXPECT_EQ(matrix.GetCellConnectionEnd(r).nodeId, 2);
        EXPECT_EQ(matrix.GetCellConnectionEnd(r).pdoIndex, 0x1800);
        EXPECT_EQ(matrix.GetCellConnectionEnd(c).nodeId, 3);
        EXPECT_EQ(matrix.GetCellConnectionEnd(c).pdoIndex, 0x1400);
        EXPECT_EQ(matrix.GetCrossingColor(r, c), MakeRgb(242, 242, 183));
    }
    Timeline timeline;
    // No hint is sent after the disconnect; the check relies on ConnectedCrossings laying out
    // again.
    model.DisconnectPdo(dio->FindPdo(0x1800, 1));
    EXPECT_TRUE(ConnectedCrossings().empty());
}

TEST_F(SampleMatrix, DoubleClickMapsTwoUnassignedObjects)
{
    // An unassigned transmit object and a fitting unassigned receive object
    // of another device.
    QSTableCell* row = nullptr;
    QSTableCell* column = nullptr;
    // A row with PDO index 0 and a nonzero object key is an unassigned transmit object; the first
    // column from another node that is also unassigned completes the pair, and both loops stop
    // there.
    for (QSTableCell* r : matrix.GetRowLeaves()) {
        const ConnectionEnd tx = matrix.GetCellConnectionEnd(r);
        if (tx.pdoIndex != 0 || tx.objectKey == 0) continue;
        for (QSTableCell* c : matrix.GetColumnLeaves()) {
            const ConnectionEnd rx = matrix.GetCellConnectionEnd(c);
            if (rx.nodeId != tx.nodeId && rx.pdoIndex == 0 && rx.objectKey != 0) {
                row = r;
                column = c;
                break;
            }
        }
        if (row != nullptr) break;
    }
    ASSERT_NE(row, nullptr);
    // Objects outside PDOs cannot be told apart yet: light red.
    EXPECT_EQ(matrix.GetCrossingColor(row, column), MakeRgb(247, 214, 206));
    // The object keys are read before the double click so the mapping can be checked in the model
    // afterwards.
    const DWORD txObject = matrix.GetCellConnectionEnd(row).objectKey;
    const DWORD rxObject = matrix.GetCellConnectionEnd(column).objectKey;
    Timeline timeline;
    const auto result = matrix.DoubleClick(row, column);
    ASSERT_EQ(result.kind, MatrixTable::DoubleClickResult::ObjectsConnected);
    CCanDevice* txDevice = model.FindDevice(result.pair.tx.nodeId);
    CCanDevice* rxDevice = model.FindDevice(result.pair.rx.nodeId);
    ASSERT_TRUE(txDevice && rxDevice);
    // The result names the PDOs by key; FindMappingPosition returning 0 would mean the object is
    // not mapped in that PDO.
    CCanPdo* tx = txDevice->FindPdoByKey(result.pair.tx.pdoKey);
    CCanPdo* rx = rxDevice->FindPdoByKey(result.pair.rx.pdoKey);
    ASSERT_NE(tx, nullptr);
    ASSERT_NE(rx, nullptr);
    EXPECT_NE(tx->FindMappingPosition(txDevice->FindNodeByKey(txObject)), 0u);
    EXPECT_NE(rx->FindMappingPosition(rxDevice->FindNodeByKey(rxObject)), 0u);
}

TEST_F(Matrix, CtrlClickTwiceRemovesTheGreyDot)
{
    Layout();
    QSTableCell* row = matrix.GetRowLeaves().front();
    QSTableCell* column = matrix.GetColumnLeaves().back();
    matrix.ToggleLink(row, column);
    EXPECT_EQ(column->GetPartner(), row);
    matrix.ToggleLink(row, column);
    EXPECT_EQ(column->GetPartner(), nullptr);
}

TEST_F(Matrix, HintsRebuildRemoveAndIgnoreWrongObjects)
{
    Layout();
    // The first object under the first PDO of the slave, once on the row side and once on the
    // column side.
    QSTableCell* row = matrix.FindDeviceCell(5, true)->FirstChild()->FirstChild();
    QSTableCell* column = matrix.FindDeviceCell(5, false)->FirstChild()->FirstChild();
    // SetHotCells takes the column first, then the row.
    matrix.SetHotCells(column, row);
    // A rebuild of the device deletes the hot cells' subtrees: no dangling hot cell.
    EXPECT_TRUE(matrix.OnHint(HINT_REBUILD_DEVICE, slave));
    EXPECT_EQ(matrix.GetHotRow(), nullptr);
    EXPECT_EQ(matrix.GetHotColumn(), nullptr);
    Layout();
    // Painting after the rebuild must work with the hot cells already cleared.
    matrix.Draw(surface);

    // Removal takes both sides.
    matrix.SetHotCells(matrix.GetColumnLeaves().back(), matrix.GetRowLeaves().back());
    // Removal reports the hint as handled and drops the device from rows, columns and the hot
    // cells.
    EXPECT_TRUE(matrix.OnHint(HINT_DEVICE_REMOVED, slave));
    EXPECT_EQ(matrix.FindDeviceCell(5, true), nullptr);
    EXPECT_EQ(matrix.FindDeviceCell(5, false), nullptr);
    EXPECT_EQ(matrix.GetHotRow(), nullptr);
    Layout();
    matrix.Draw(surface);

    // A PDO where a device is expected, and an unknown hint, do nothing.
    CCanPdo* pdo = slave->FindPdo(0x1800, 1);
    // A PDO passed with the "device added" hint is reported as handled but adds no cells.
    EXPECT_TRUE(matrix.OnHint(HINT_DEVICE_ADDED, pdo));
    EXPECT_EQ(matrix.FindDeviceCell(5, true), nullptr);
    // A hint the matrix does not handle returns false.
    EXPECT_FALSE(matrix.OnHint(HINT_PDO_REEVALUATE, pdo));

    // 1626 makes no cells for a device that has none; 1627 does.
    matrix.OnHint(HINT_REBUILD_DEVICE, slave);
    EXPECT_EQ(matrix.FindDeviceCell(5, true), nullptr);
    matrix.OnHint(HINT_REBUILD_ALL, nullptr);
    EXPECT_NE(matrix.FindDeviceCell(5, true), nullptr);
    EXPECT_EQ(Captions(matrix.GetRowHeaderRoot()).front(), "1 Fixture master");
}

TEST_F(Matrix, DoubleClickOnCollapsedMasterAndSlaveTogglesTheDefaultConnection)
{
    // Declared first so it is destroyed last, putting the previous port back only after the double
    // clicks.
    ScriptedDefaultConnect dialog;
    Timeline timeline;
    // Collapsed, both device cells are leaves, so the double click hits slave row against master
    // column.
    matrix.RunCommand(MatrixFilters::ID_COLLAPSE_ALL);
    Layout();
    QSTableCell* row = matrix.FindDeviceCell(5, true);
    QSTableCell* column = matrix.FindDeviceCell(1, false);
    auto result = matrix.DoubleClick(row, column);
    EXPECT_EQ(result.kind, MatrixTable::DoubleClickResult::DefaultConnected);
    // The settings dialog is asked once and its IDOK lets the connection go ahead.
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_EQ(slave->GetDefaultConnected(), 1);
    EXPECT_TRUE(slave->HasConnectedPdo());

    // Hints rebuilt the cells; take them again.
    matrix.OnHint(HINT_REBUILD_ALL, nullptr);
    Layout();
    row = matrix.FindDeviceCell(5, true);
    column = matrix.FindDeviceCell(1, false);
    // The crossing of the two collapsed devices now reads as connected, so the next double click
    // removes the default connection.
    EXPECT_NE(matrix.IsCrossingConnected(row, column), 0);
    result = matrix.DoubleClick(row, column);
    EXPECT_EQ(result.kind, MatrixTable::DoubleClickResult::DefaultRemoved);
    EXPECT_EQ(slave->GetDefaultConnected(), 0);
    EXPECT_FALSE(slave->HasConnectedPdo());

    // Two slaves: nothing happens.
    CCanDevice* other = net.AddFixture("slave.eds", 7);
    // The new slave gets its cells through its own hint and is collapsed with the rest, so the
    // crossing is slave against slave.
    matrix.OnHint(HINT_DEVICE_ADDED, other);
    matrix.RunCommand(MatrixFilters::ID_COLLAPSE_ALL);
    Layout();
    result = matrix.DoubleClick(matrix.FindDeviceCell(5, true), matrix.FindDeviceCell(7, false));
    EXPECT_EQ(result.kind, MatrixTable::DoubleClickResult::Nothing);
    // No dialog is asked for two slaves: the count stays at the one from the first double click.
    EXPECT_EQ(dialog.shown, 1);
}

}  // namespace
