/*
 * Keeps the matrix's two header trees in step with the network. Each device gets a row subtree
 * built from its transmit pins and a column subtree built from its receive pins, three levels
 * deep: device, then PDO or "Unassigned", then mapped object. Model hints are routed to AddDevice,
 * RemoveDevice, RebuildDevice or RebuildAll, which rebuild cells and leave the layout marked
 * dirty. Filters and collapse commands only change each cell's marked, visible and expanded flags
 * and the devices' collapsed marks. Crossing queries and user actions climb from a leaf through
 * GetCellConnectionEnd to a node id, PDO index and object key, and look the devices up in the
 * model every time.
 */
#include "MatrixTable.h"

#include <cstdio>
#include <vector>

#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "CanPdo.h"
#include "CanTypes.h"
#include "DevicePins.h"
#include "FileTextCodec.h"
#include "ObjDictNode.h"

namespace {
const char* const kUnassigned = "Unassigned";

bool CellHasChildren(const QSTableCell* cell) { return cell->firstChild != nullptr; }

// The object leaves under a device cell: the grandchildren.
int ObjectLeafCount(const QSTableCell& deviceCell)
{
    // Objects under PDO cells and under "Unassigned" both count. For example, PDO cells holding 3
    // and 1 objects plus an "Unassigned" cell with 2 give 6, which is what the side's leaf counter
    // loses when the device's cells go.
    int leaves = 0;
    for (const QSBaseObject* c = deviceCell.firstChild; c != nullptr; c = c->nextSibling)
        for (const QSBaseObject* g = c->firstChild; g != nullptr; g = g->nextSibling) ++leaves;
    return leaves;
}
}  // namespace

// ---------------------------------------------------------------- filters

bool MatrixFilters::Run(UINT id)
{
    // The show-mapped button and the "Mapped only" item flip the same switch, and so do the two
    // comm-object ids. Only "All" and "None" set values outright, and neither of them touches
    // showComm.
    switch (id) {
    case ID_SHOW_PDOS: showPdos = !showPdos; return true;
    case ID_SHOW_MAPPED:
    case ID_PDO_MAPPED_ONLY: showUnmapped = !showUnmapped; return true;
    case ID_SHOW_COMM:
    case ID_COMM_OBJECTS: showComm = !showComm; return true;
    case ID_PDO_ALL: showPdos = 1; showUnmapped = 1; return true;
    case ID_PDO_NONE: showPdos = 0; showUnmapped = 0; return true;
    default: return false;
    }
}

// While either showComm or showPdos is off, the other one's toggle is disabled, so those two items
// cannot switch both off. The three radio items take their check from showPdos and showUnmapped
// alone, so exactly one of them is checked at any time.
MatrixCommandState MatrixFilters::Update(UINT id) const
{
    MatrixCommandState s;
    switch (id) {
    case ID_SHOW_PDOS: s.enabled = showComm != 0; s.checked = showPdos != 0; break;
    // The item is checked when unmapped PDOs are hidden, the inverse of showUnmapped.
    case ID_SHOW_MAPPED: s.enabled = showPdos != 0; s.checked = !showUnmapped; break;
    case ID_SHOW_COMM:
    case ID_COMM_OBJECTS: s.enabled = showPdos != 0; s.checked = showComm != 0; break;
    case ID_PDO_ALL: s.radio = true; s.checked = showPdos && showUnmapped; break;
    case ID_PDO_MAPPED_ONLY: s.radio = true; s.checked = showPdos && !showUnmapped; break;
    case ID_PDO_NONE: s.radio = true; s.checked = !showPdos; break;
    default: break;
    }
    return s;
}

// ---------------------------------------------------------------- building

MatrixTable::MatrixTable() = default;

CCanDevice* MatrixTable::Device(int nodeId) const
{
    // The -1 that a ConnectionEnd without a device carries gives nullptr here without asking the
    // model.
    if (m_model == nullptr || nodeId < 0) return nullptr;
    return m_model->FindDevice(nodeId);
}

int MatrixTable::PinCount(const DevicePins& pins)
{
    // There is one pin per mappable object plus one per object pin of each PDO. For example, 4
    // mappable objects and two PDOs with 2 and 1 pins give 7.
    int count = static_cast<int>(pins.GetMappableList().size());
    for (const auto& [pdo, objects] : pins.GetPdoMap()) count += static_cast<int>(objects.size());
    return count;
}

QSTableCell* MatrixTable::FindDeviceCell(int nodeId, bool rows)
{
    // Only top-level cells are searched, and the first device cell with that node id wins.
    QSTableCell* root = rows ? GetRowHeaderRoot() : GetColumnHeaderRoot();
    for (QSTableCell* c = root->FirstChild(); c != nullptr; c = c->Next())
        if (c->ownerKind == DeviceCell && static_cast<int>(c->ownerKey) == nodeId) return c;
    return nullptr;
}

void MatrixTable::BuildSide(CCanDevice& device, bool rows)
{
    // Rows are always the transmit side and columns the receive side. The same bool picks the
    // pins, the header root and the leaf counter throughout.
    DevicePins& pins = rows ? device.GetTxPins() : device.GetRxPins();
    const int pinCount = PinCount(pins);
    const int rowCount = pins.IsCollapsed() ? 1 : pinCount;
    // A side with no pins gets no device cell at all, so FindDeviceCell later returns nullptr for
    // it.
    if (rowCount == 0 || pinCount == 0) return;
    char caption[32];
    // The caption is the node id, a space, then the product name; node 5 gives "5 " followed by
    // the name.
    std::snprintf(caption, sizeof caption, "%d ", device.GetNodeId());
    const std::string text = caption + FileTextToUtf8(device.GetProductName());
    QSTableCell* cell = rows ? AddRowCell(text, nullptr, nullptr) : AddColumnCell(text, nullptr, nullptr);
    cell->ownerKind = DeviceCell;
    cell->ownerKey = static_cast<unsigned>(device.GetNodeId());
    cell->SetVerticalText(rows ? 0 : 1);
    // Only a side with at least two pins gets a collapse box, and a side with one pin is always
    // drawn expanded.
    cell->SetHasBox(pinCount > 1);
    // The collapsed mark outlives the cells; the cell shows what it says.
    cell->expanded = (pins.IsCollapsed() && pinCount > 1) ? 0 : 1;
    BuildChildren(*cell, pins, rows);
}

void MatrixTable::BuildChildren(QSTableCell& deviceCell, DevicePins& pins, bool rows)
{
    // Each object leaf takes the next index from its side's counter, so leaves are numbered across
    // all devices in build order.
    int& counter = rows ? m_rowCounter : m_columnCounter;
    auto add = [&](const std::string& text, QSTableCell* parent, int kind, unsigned key) {
        QSTableCell* c = rows ? AddRowCell(text, nullptr, parent) : AddColumnCell(text, nullptr, parent);
        c->SetVerticalText(rows ? 0 : 1);
        c->ownerKind = kind;
        c->ownerKey = key;
        return c;
    };
    auto addObjects = [&](const std::vector<PinEntry>& objects, QSTableCell* parent) {
        // The key is the dictionary entry's own; a PDO with nothing mapped
        // has one empty pin without an entry.
        for (const PinEntry& object : objects)
            add(object.text, parent, ObjectCell, object.value != nullptr ? object.value->GetKey() : 0)
                ->SetIndex(counter++);
    };
    // A PDO cell's key is the number parsed from its pin text, which GetCellConnectionEnd later
    // reads back as the PDO's communication index.
    for (const auto& [pdoPin, objects] : pins.GetPdoMap())
        addObjects(objects, add(pdoPin.text, &deviceCell, PdoCell, ParseNumber(pdoPin.text)));
    // Always built, so a rebuild in "Mapped only" keeps it for "All".
    if (!pins.GetMappableList().empty())
        addObjects(pins.GetMappableList(), add(kUnassigned, &deviceCell, UnassignedCell, 0));
}

void MatrixTable::AddDevice(CCanDevice& device)
{
    // Both pin lists are refreshed before either side is built, so rows and columns come from the
    // same device state.
    device.UpdateTxPins();
    device.UpdateRxPins();
    BuildSide(device, true);
    BuildSide(device, false);
}

void MatrixTable::RemoveDevice(int nodeId)
{
    // Each side is handled on its own, and a side that never got cells is skipped.
    for (bool rows : {true, false}) {
        QSTableCell* cell = FindDeviceCell(nodeId, rows);
        if (cell == nullptr) continue;
        (rows ? m_rowCounter : m_columnCounter) -= ObjectLeafCount(*cell);
        DeleteCell(cell);
    }
}

void MatrixTable::RebuildDevice(CCanDevice& device)
{
    device.UpdateTxPins();
    device.UpdateRxPins();
    // Unlike BuildSide, this replaces only the device cell's children. The cell keeps its place
    // among the other devices and, with two or more pins, its expanded state.
    for (bool rows : {true, false}) {
        // A side without cells gets none here; a full rebuild adds them.
        QSTableCell* cell = FindDeviceCell(device.GetNodeId(), rows);
        if (cell == nullptr) continue;
        DevicePins& pins = rows ? device.GetTxPins() : device.GetRxPins();
        (rows ? m_rowCounter : m_columnCounter) -= ObjectLeafCount(*cell);
        DeleteChildren(cell);
        const int pinCount = PinCount(pins);
        cell->SetHasBox(pinCount > 1);
        // With fewer than two pins there is no box left to reopen the cell, so it is forced open.
        if (pinCount <= 1) cell->expanded = 1;
        BuildChildren(*cell, pins, rows);
        // The filters also set the PDO level: a PDO they hide stays
        // collapsed, so its objects leave no blank band in the device.
        ApplyFilters(*cell);
    }
}

void MatrixTable::RebuildAll()
{
    m_columnCounter = 0;
    m_rowCounter = 0;
    Clear();
    if (m_model == nullptr) return;
    // Devices are built in ascending node id order. Of two devices with the same node id, only the
    // later one stays in the map.
    std::map<int, CCanDevice*> byNodeId;
    for (CCanDevice* device : m_model->GetDevices()) byNodeId[device->GetNodeId()] = device;
    for (const auto& [nodeId, device] : byNodeId) AddDevice(*device);
    // Filters run once after every device is built, because AddDevice applies none itself.
    ApplyFilters();
}

// ---------------------------------------------------------------- filters

void MatrixTable::ApplyFilters(QSTableCell& deviceCell)
{
    const MatrixFilters& f = m_filters;
    for (QSTableCell* s = deviceCell.FirstChild(); s != nullptr; s = s->Next()) {
        const bool unassigned = s->ownerKind == UnassignedCell;
        // A PDO counts as mapped when its first child has a name, so a PDO whose only child has an
        // empty name does not. The "Unassigned" cell is never mapped.
        const bool mapped = !unassigned && s->FirstChild() != nullptr && !s->FirstChild()->GetName().empty();
        // The caption shows only while PDOs are switched on. For an unmapped PDO it also needs
        // unmapped PDOs to be shown.
        const bool captionShown = f.showPdos && (mapped || f.showUnmapped);
        // Objects follow the comm switch. For example, with showPdos off and showComm and
        // showUnmapped on, a mapped PDO and "Unassigned" hide their captions but keep their
        // objects, so those cells stay visible. An unmapped PDO hides both and becomes invisible.
        const bool childrenShown =
            f.showComm && (mapped || (unassigned && f.showUnmapped) || (!unassigned && captionShown));
        // marked says whether the caption is drawn, visible whether the cell takes room at all,
        // and expanded whether its objects do. Each object leaf's marked follows its parent's
        // children flag.
        s->marked = captionShown ? 1 : 0;
        s->visible = (captionShown || childrenShown) ? 1 : 0;
        s->expanded = childrenShown ? 1 : 0;
        for (QSTableCell* c = s->FirstChild(); c != nullptr; c = c->Next()) c->marked = childrenShown ? 1 : 0;
    }
    SetLayoutDirty();
}

void MatrixTable::ApplyFilters()
{
    // Every device cell on both sides gets the pass, and the layout is marked dirty once more at
    // the end.
    for (bool rows : {true, false}) {
        QSTableCell* root = rows ? GetRowHeaderRoot() : GetColumnHeaderRoot();
        for (QSTableCell* c = root->FirstChild(); c != nullptr; c = c->Next()) ApplyFilters(*c);
    }
    SetLayoutDirty();
}

bool MatrixTable::RunCommand(UINT id)
{
    // Collapse and expand are handled here before the filters, because MatrixFilters::Run returns
    // false for their ids.
    if (id == MatrixFilters::ID_COLLAPSE_ALL) {
        CollapseAll();
        return true;
    }
    if (id == MatrixFilters::ID_EXPAND_ALL) {
        ExpandAll();
        return true;
    }
    // For an unknown id, filters and cells stay unchanged and the result is false.
    if (!m_filters.Run(id)) return false;
    ApplyFilters();
    return true;
}

void MatrixTable::CollapseAll()
{
    for (bool rows : {true, false}) {
        QSTableCell* root = rows ? GetRowHeaderRoot() : GetColumnHeaderRoot();
        for (QSTableCell* c = root->FirstChild(); c != nullptr; c = c->Next()) {
            // A device cell's key is the node id, and a node the model no longer has is skipped.
            CCanDevice* device = Device(static_cast<int>(c->ownerKey));
            // A device whose side in this pass has fewer than two pins is skipped entirely.
            // Otherwise the collapsed marks of both its sides are set, each only if that side has
            // two or more pins, but only this side's cell is closed here; the other side's cell is
            // closed in the other pass.
            if (device == nullptr || PinCount(rows ? device->GetTxPins() : device->GetRxPins()) <= 1) continue;
            if (PinCount(device->GetTxPins()) > 1) device->GetTxPins().SetCollapsed(1);
            if (PinCount(device->GetRxPins()) > 1) device->GetRxPins().SetCollapsed(1);
            c->expanded = 0;
        }
    }
    SetLayoutDirty();
}

void MatrixTable::ExpandAll()
{
    for (bool rows : {true, false}) {
        QSTableCell* root = rows ? GetRowHeaderRoot() : GetColumnHeaderRoot();
        for (QSTableCell* c = root->FirstChild(); c != nullptr; c = c->Next()) {
            CCanDevice* device = Device(static_cast<int>(c->ownerKey));
            if (device == nullptr || PinCount(rows ? device->GetTxPins() : device->GetRxPins()) <= 1) continue;
            // Both sides' marks are cleared whatever the other side's pin count.
            device->GetTxPins().SetCollapsed(0);
            device->GetRxPins().SetCollapsed(0);
            c->expanded = 1;
        }
    }
    SetLayoutDirty();
}

void MatrixTable::OnHeaderBox(QSTableCell* topCell, bool rows)
{
    // Only device cells carry a box. Clicks on other cells, and on devices the model no longer
    // has, change nothing.
    if (topCell == nullptr || topCell->ownerKind != DeviceCell) return;
    CCanDevice* device = Device(static_cast<int>(topCell->ownerKey));
    if (device == nullptr) return;
    DevicePins& pins = rows ? device->GetTxPins() : device->GetRxPins();
    const int pinCount = PinCount(pins);
    // A side with fewer than two pins is kept open, and its pins are never marked collapsed.
    if (pinCount <= 1) topCell->expanded = 1;
    // The pins' collapsed mark is copied from the cell's expanded flag, so it survives the next
    // rebuild of the cells.
    pins.SetCollapsed((!topCell->expanded && pinCount > 1) ? 1 : 0);
    SetLayoutDirty();
}

void MatrixTable::OnRowHeaderBox(QSTableCell* topCell) { OnHeaderBox(topCell, true); }
void MatrixTable::OnColumnHeaderBox(QSTableCell* topCell) { OnHeaderBox(topCell, false); }

// ---------------------------------------------------------------- hints

bool MatrixTable::OnHint(ViewHint hint, CObject* object)
{
    // Each cast gives nullptr unless object is of that type. A hint with the wrong object
    // therefore does nothing but still counts as handled.
    auto* device = dynamic_cast<CCanDevice*>(object);
    auto* pdo = dynamic_cast<CCanPdo*>(object);
    switch (hint) {
    case HINT_DEVICE_ADDED:
        if (device != nullptr) AddDevice(*device);
        return true;
    case HINT_DEVICE_REMOVED:
        if (device != nullptr) RemoveDevice(device->GetNodeId());
        return true;
    case HINT_REBUILD_DEVICE:
        if (device != nullptr) RebuildDevice(*device);
        return true;
    case HINT_REBUILD_ALL:
        RebuildAll();
        return true;
    case HINT_DEVICE_CHANGED:
    case HINT_REFRESH:
    case HINT_PDO_CONNECTION_CHANGED:
        // A connection change without a PDO is swallowed. Otherwise the PDO's own device is
        // rebuilt if it has one, and only then the device passed directly.
        if (hint == HINT_PDO_CONNECTION_CHANGED && pdo == nullptr) return true;
        if (pdo != nullptr && pdo->GetDevice() != nullptr)
            RebuildDevice(*pdo->GetDevice());
        else if (device != nullptr)
            RebuildDevice(*device);
        // RebuildDevice already filtered that device; the other two hints also reapply the filters
        // to every device.
        if (hint != HINT_DEVICE_CHANGED) ApplyFilters();
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- crossings

ConnectionEnd MatrixTable::GetCellConnectionEnd(const QSTableCell* leaf) const
{
    ConnectionEnd end;
    // On the way from the leaf to the top, each level fills its own field: an object cell its key,
    // a PDO cell its communication index, an "Unassigned" cell 0. The device cell ends the climb.
    // For example, an object leaf under PDO cell 0x1A00 under device 5 gives {5, 0x1A00,
    // objectKey}.
    for (const QSTableCell* c = leaf; c != nullptr; c = c->Parent()) {
        switch (c->ownerKind) {
        case DeviceCell: end.nodeId = static_cast<int>(c->ownerKey); return end;
        case PdoCell: end.pdoIndex = static_cast<WORD>(c->ownerKey); break;
        case UnassignedCell: end.pdoIndex = 0; break;
        case ObjectCell: end.objectKey = c->ownerKey; break;
        default: break;
        }
    }
    // A null leaf, or a chain without a device cell, returns the default end with node -1, which
    // Device() turns into nullptr.
    return ConnectionEnd{};
}

PdoObjectConnection MatrixTable::MakeConnection(const QSTableCell* row, const QSTableCell* column) const
{
    const ConnectionEnd tx = GetCellConnectionEnd(row);
    const ConnectionEnd rx = GetCellConnectionEnd(column);
    PdoObjectConnection c;
    // The column gives the receive end and the row the transmit end. A node id of -1 becomes
    // 0xFFFFFFFF in these DWORD fields.
    c.rxNodeId = static_cast<DWORD>(rx.nodeId);
    c.rxPdoIndex = rx.pdoIndex;
    c.rxObject = rx.objectKey;
    c.txNodeId = static_cast<DWORD>(tx.nodeId);
    c.txPdoIndex = tx.pdoIndex;
    c.txObject = tx.objectKey;
    return c;
}

int MatrixTable::IsCrossingConnected(QSTableCell* row, QSTableCell* column)
{
    // A null cell on either side is never connected.
    if (row == nullptr || column == nullptr) return 0;
    // A collapsed device stands for its PDOs; any other cell with children
    // is no crossing of two objects.
    const bool rowDevice = row->ownerKind == DeviceCell && !row->expanded;
    const bool columnDevice = column->ownerKind == DeviceCell && !column->expanded;
    if ((CellHasChildren(row) && !rowDevice) || (CellHasChildren(column) && !columnDevice)) return 0;
    const ConnectionEnd tx = GetCellConnectionEnd(row);
    const ConnectionEnd rx = GetCellConnectionEnd(column);
    CCanDevice* txDevice = Device(tx.nodeId);
    CCanDevice* rxDevice = Device(rx.nodeId);
    // Missing devices, and a device crossed with itself, are never connected.
    if (txDevice == nullptr || rxDevice == nullptr || txDevice == rxDevice) return 0;
    // Transmit PDOs are found by communication index with direction 1, receive PDOs by key. Index
    // 0, from "Unassigned" or a device cell, means no PDO.
    CCanPdo* txPdo = tx.pdoIndex != 0 ? txDevice->FindPdo(tx.pdoIndex, 1) : nullptr;
    CCanPdo* rxPdo = rx.pdoIndex != 0 ? rxDevice->FindPdoByKey(rx.pdoIndex) : nullptr;
    // With a PDO at each end, the model decides whether the two objects are connected.
    if (txPdo != nullptr && rxPdo != nullptr)
        return m_model->AreObjectsConnected(txPdo, txDevice->FindNodeByKey(tx.objectKey), rxPdo,
                                            rxDevice->FindNodeByKey(rx.objectKey));
    // A side counts as collapsed only with two or more pins and its collapsed mark set; a one-pin
    // side drawn open does not.
    auto collapsed = [](DevicePins& pins) { return PinCount(pins) > 1 && pins.IsCollapsed(); };
    // A PDO crossed with a collapsed device on the other side is connected when it has any partner
    // on that device. Crossed with an open side that has no PDO, it gives 0.
    if (txPdo != nullptr) return collapsed(rxDevice->GetRxPins()) ? txPdo->HasPartnerOnDevice(rxDevice) : 0;
    if (rxPdo != nullptr) return collapsed(txDevice->GetTxPins()) ? rxPdo->HasPartnerOnDevice(txDevice) : 0;
    // Two collapsed device cells are connected when any transmit PDO of the transmitter has a
    // partner on the receiver.
    if (rowDevice && columnDevice && collapsed(txDevice->GetTxPins()) && collapsed(rxDevice->GetRxPins())) {
        std::vector<CCanPdo*> pdos;
        txDevice->GetPdos(pdos, 1, TRUE);
        for (CCanPdo* p : pdos)
            if (p->HasPartnerOnDevice(rxDevice)) return 1;
    }
    return 0;
}

TColor MatrixTable::GetCrossingColor(QSTableCell* row, QSTableCell* column)
{
    if (m_model == nullptr || row == nullptr || column == nullptr) return MakeRgb(247, 214, 206);
    // The model's class for the crossing's connection picks one of three fill colors. Classes
    // other than 1 and 2, a missing model and null cells all share the third color.
    switch (m_model->ClassifyConnection(MakeConnection(row, column))) {
    case 1: return MakeRgb(242, 242, 183);
    case 2: return MakeRgb(214, 247, 206);
    default: return MakeRgb(247, 214, 206);
    }
}

// ---------------------------------------------------------------- actions

bool MatrixTable::IsShownCollapsed(const CCanDevice& device, bool rows) const
{
    DevicePins& pins = rows ? const_cast<CCanDevice&>(device).GetTxPins() : const_cast<CCanDevice&>(device).GetRxPins();
    // A side with fewer than two pins counts as collapsed whatever its mark says.
    return PinCount(pins) <= 1 || pins.IsCollapsed();
}

std::optional<MatrixTable::Pair> MatrixTable::ClickPair(const QSTableCell* row, const QSTableCell* column) const
{
    if (row == nullptr || column == nullptr) return std::nullopt;
    const ConnectionEnd tx = GetCellConnectionEnd(row);
    const ConnectionEnd rx = GetCellConnectionEnd(column);
    CCanDevice* txDevice = Device(tx.nodeId);
    CCanDevice* rxDevice = Device(rx.nodeId);
    if (txDevice == nullptr || rxDevice == nullptr) return std::nullopt;
    // A collapsed side has no PDO cell of its own, so a free PDO of that direction is offered
    // instead of the cell's one.
    CCanPdo* txPdo = txDevice->GetTxPins().IsCollapsed() ? txDevice->FindFreePdo(1) : txDevice->FindPdo(tx.pdoIndex, 1);
    CCanPdo* rxPdo = rxDevice->GetRxPins().IsCollapsed() ? rxDevice->FindFreePdo(0) : rxDevice->FindPdoByKey(rx.pdoIndex);
    Pair pair;
    // Keys are built from the found PDO's communication index, with 1 for transmit and 0 for
    // receive. A side without a PDO gets key 0.
    pair.tx = {tx.nodeId, txPdo != nullptr ? MakePdoKey(txPdo->GetCommIndex(), 1) : 0};
    pair.rx = {rx.nodeId, rxPdo != nullptr ? MakePdoKey(rxPdo->GetCommIndex(), 0) : 0};
    return pair;
}

void MatrixTable::ToggleLink(QSTableCell* row, QSTableCell* column)
{
    if (row == nullptr || column == nullptr) return;
    // A second Ctrl+click on the same pair clears the link. A click with another row moves the
    // column's link to that row.
    column->Link(column->GetPartner() == row ? nullptr : row);
    SetLayoutDirty();
}

MatrixTable::DoubleClickResult MatrixTable::DoubleClick(const QSTableCell* row, const QSTableCell* column)
{
    DoubleClickResult result;
    if (row == nullptr || column == nullptr) return result;
    // Everything is taken from the cells now: the model's answers rebuild them.
    PdoObjectConnection connection = MakeConnection(row, column);
    const int txNode = static_cast<int>(connection.txNodeId);
    const int rxNode = static_cast<int>(connection.rxNodeId);
    // On success, the PDO indexes in connection are used after the call to look the PDOs up anew.
    // The receive key keeps only the low 16 bits of its index.
    if (m_model != nullptr && m_model->ConnectObjects(connection)) {
        CCanDevice* txDevice = Device(txNode);
        CCanDevice* rxDevice = Device(rxNode);
        CCanPdo* txPdo = txDevice ? txDevice->FindPdo(static_cast<WORD>(connection.txPdoIndex), 1) : nullptr;
        CCanPdo* rxPdo = rxDevice ? rxDevice->FindPdoByKey(connection.rxPdoIndex & 0xFFFF) : nullptr;
        result.kind = DoubleClickResult::ObjectsConnected;
        result.pair.tx = {txNode, txPdo ? MakePdoKey(txPdo->GetCommIndex(), 1) : 0};
        result.pair.rx = {rxNode, rxPdo ? MakePdoKey(rxPdo->GetCommIndex(), 0) : 0};
        return result;
    }
    CCanDevice* txDevice = Device(txNode);
    CCanDevice* rxDevice = Device(rxNode);
    if (txDevice == nullptr || rxDevice == nullptr || m_model == nullptr) return result;
    CCanDevice* master = nullptr;
    CCanDevice* slave = nullptr;
    // If both devices are NMT masters, the transmitter counts as master and the receiver as slave.
    // If neither is, the result stays Nothing.
    if (rxDevice->IsNmtMaster()) {
        master = rxDevice;
        slave = txDevice;
    }
    if (txDevice->IsNmtMaster()) {
        master = txDevice;
        slave = rxDevice;
    }
    if (master == nullptr || master == slave) return result;
    // Default connections are toggled only between devices shown collapsed on both sides, or with
    // fewer than two pins; otherwise the result stays Nothing.
    if (!IsShownCollapsed(*txDevice, true) || !IsShownCollapsed(*rxDevice, false)) return result;
    // The slave's flag decides the direction: a slave that is already default-connected is
    // disconnected, and any other slave is connected.
    if (slave->GetDefaultConnected()) {
        m_model->RemoveDefaultConnection(master, slave);
        result.kind = DoubleClickResult::DefaultRemoved;
    } else {
        m_model->DefaultConnect(master, slave);
        result.kind = DoubleClickResult::DefaultConnected;
    }
    return result;
}
