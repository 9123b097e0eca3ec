#pragma once
// The PDO connection matrix without its window: rows are the devices'
// transmit PDOs with their mapped objects, columns the receive side; a
// crossing shows whether the two objects are connected. Cells keep node
// ids, communication indexes and object keys, never object addresses, and
// every answer looks the objects up in the network.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "AppMessages.h"
#include "PdoConnectRequest.h"
#include "QSTable.h"
#include "WinTypes.h"

class CCanDevice;
class CCanOpen3Model;
class CCanPdo;
class DevicePins;

// What a menu item or toolbar button of the matrix shows.
struct MatrixCommandState {
    bool enabled = true;
    bool checked = false;
    bool radio = false;
};

// The three display switches and the commands that set them.
struct MatrixFilters {
    static constexpr UINT ID_COLLAPSE_ALL = 32834;
    static constexpr UINT ID_EXPAND_ALL = 32835;
    static constexpr UINT ID_SHOW_PDOS = 32837;
    static constexpr UINT ID_SHOW_MAPPED = 32838;
    static constexpr UINT ID_SHOW_COMM = 32839;
    static constexpr UINT ID_PDO_ALL = 32843;
    static constexpr UINT ID_PDO_MAPPED_ONLY = 32844;
    static constexpr UINT ID_PDO_NONE = 32845;
    static constexpr UINT ID_COMM_OBJECTS = 32846;

    BYTE showComm = 1;
    BYTE showUnmapped = 1;
    BYTE showPdos = 1;

    // Changes the switches for one of the seven filter commands; false for
    // any other id.
    bool Run(UINT id);
    MatrixCommandState Update(UINT id) const;
};

// A device and one of its PDOs, by keys (0 for none).
struct PdoSelectionKey {
    int nodeId = 0;
    DWORD pdoKey = 0;
    bool operator==(const PdoSelectionKey&) const = default;
};

// One end of a crossing: the device, the PDO's communication index (0 for
// "Unassigned" or a device cell) and the object key (0 for none).
struct ConnectionEnd {
    int nodeId = -1;
    WORD pdoIndex = 0;
    DWORD objectKey = 0;
};

class MatrixTable : public QSTable {
public:
    enum CellKind { DeviceCell = 1, PdoCell = 2, UnassignedCell = 3, ObjectCell = 4 };

    MatrixTable();

    void SetModel(CCanOpen3Model* model) { m_model = model; }
    CCanOpen3Model* GetModel() const { return m_model; }
    MatrixFilters& Filters() { return m_filters; }
    const MatrixFilters& Filters() const { return m_filters; }

    // A view hint; true when it is one of the matrix's own hints (the tab
    // follows the device count after it). Trees change at once; the layout
    // is only marked dirty.
    bool OnHint(ViewHint hint, CObject* object);
    // Filter command, or Collapse all / Expand all; false for other ids.
    bool RunCommand(UINT id);

    // Filters on every device's PDO-level cells.
    void ApplyFilters();
    void CollapseAll();
    void ExpandAll();

    // The end a header leaf stands for: the transmitting half for a row leaf,
    // the receiving half for a column leaf.
    ConnectionEnd GetCellConnectionEnd(const QSTableCell* leaf) const;
    PdoObjectConnection MakeConnection(const QSTableCell* row, const QSTableCell* column) const;
    // Pin count of a device's side: mappable objects plus every PDO pin.
    static int PinCount(const DevicePins& pins);

    // ---- user actions; each takes what it needs from the cells first ----
    // The pair a click on a crossing opens in the editor; none when a
    // device is missing.
    struct Pair {
        PdoSelectionKey tx;
        PdoSelectionKey rx;
    };
    std::optional<Pair> ClickPair(const QSTableCell* row, const QSTableCell* column) const;
    // Ctrl+click: links the column leaf to the row leaf, or unlinks them.
    void ToggleLink(QSTableCell* row, QSTableCell* column);
    // A double click: maps the two objects into PDOs (the pair to show and
    // disconnect in the editor), or toggles the default connection of two
    // collapsed devices of which one is NMT master.
    struct DoubleClickResult {
        enum Kind { Nothing, ObjectsConnected, DefaultConnected, DefaultRemoved } kind = Nothing;
        Pair pair;
    };
    DoubleClickResult DoubleClick(const QSTableCell* row, const QSTableCell* column);

    // ---- table answers ----
    int IsCrossingConnected(QSTableCell* row, QSTableCell* column) override;
    TColor GetCrossingColor(QSTableCell* row, QSTableCell* column) override;
    void OnRowHeaderBox(QSTableCell* topCell) override;
    void OnColumnHeaderBox(QSTableCell* topCell) override;

    QSTableCell* FindDeviceCell(int nodeId, bool rows);
    int GetRowLeafCounter() const { return m_rowCounter; }
    int GetColumnLeafCounter() const { return m_columnCounter; }

private:
    CCanDevice* Device(int nodeId) const;
    void AddDevice(CCanDevice& device);
    void RemoveDevice(int nodeId);
    void RebuildDevice(CCanDevice& device);
    void RebuildAll();
    void BuildSide(CCanDevice& device, bool rows);
    void BuildChildren(QSTableCell& deviceCell, DevicePins& pins, bool rows);
    void ApplyFilters(QSTableCell& deviceCell);
    void OnHeaderBox(QSTableCell* topCell, bool rows);
    // All devices shown fully collapsed on their side.
    bool IsShownCollapsed(const CCanDevice& device, bool rows) const;

    CCanOpen3Model* m_model = nullptr;
    MatrixFilters m_filters;
    int m_columnCounter = 0;
    int m_rowCounter = 0;
};

// Where the matrix opens a pair: the PDO editor.
class IPdoPairEditor {
public:
    virtual ~IPdoPairEditor() = default;
    // Shows the transmit and the receive selection, panes made anew.
    virtual int EditPair(const PdoSelectionKey& tx, const PdoSelectionKey& rx) = 0;
    // Connects (1) or disconnects (0) the shown set; match asks for equal
    // numbers of objects. Nonzero on success.
    virtual std::intptr_t ConnectShown(int connect, int match) = 0;
};
