#pragma once
// The controller of the network diagram on a project's "Layout" tab. On top of
// the kit's selection, moves and zoom it turns New Node and New Group into the
// road that creates a node (dialog, placement, NMT role, group link, hints),
// deletes nodes with their links and PDO connections, moves devices between
// groups, picks the context menu and opens the node's dialogs.
//
// It knows nothing of widgets: the project window reaches it through
// IDiagramHost, and the dialogs through GetDiagramDialogs().
#include <cstdint>

#include "AppMessages.h"
#include "DiagramController.h"
#include "EdsInfo.h"

class CCanComponent;
class CCanDevice;
class CCanGroup;
class CCanOpen3Model;
class CCanOpen4Doc;
class CObject;

// What the controller asks of the project window around it.
class IDiagramHost {
public:
    virtual ~IDiagramHost() = default;
    // The document's UpdateAllViews(NULL, hint, object).
    virtual void UpdateAllViews(ViewHint hint, CObject* object) = 0;
    // The project changed.
    virtual void SetModified() = 0;
    // The node made current: the workspace and output panes show the device
    // (null for a group or nothing).
    virtual void ShowDevice(CCanDevice* device) = 0;
    // A message to the main window.
    virtual void SendToMainFrame(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    // The application's notification that a device is being deleted.
    virtual void FireDeviceDeleted(CCanDevice* device) = 0;
    // Selection, current node or insert state changed: menus and toolbar
    // buttons must be evaluated again.
    virtual void CommandStatesChanged() = 0;
};

// The commands of the diagram (the view maps command ids onto them).
enum class DiagramCommand {
    NewNode,
    NewGroup,
    Delete,
    ObjectDictionary,  // "&Object dictionary..." of a device, "&Properties..." of a group
    DeviceInfo,
    PlcParameters,
    ModuleConfiguration,
    CanOpenManager,
    HeartbeatConfig,
    Export,
    Select,
    Pan,
    Zoom,
    ZoomToFit,
    ZoomToSelection,
};

struct DiagramCommandState {
    bool enabled = false;
    bool checked = false;
};

// Context menus of a node.
constexpr int DIAGRAM_MENU_NONE = 0;
constexpr int DIAGRAM_MENU_GROUP = 188;   // "&Properties...", "&Delete"
constexpr int DIAGRAM_MENU_DEVICE = 241;  // the "Node" menu of the project menu bar

class CCanOpen3Controller : public DiagramController {
public:
    // Where AddNodeFromDeviceFile places its node, and the default group.
    static constexpr DiagramPoint DEVICE_FILE_POINT{1100, 1100};
    static constexpr DiagramPoint DEFAULT_GROUP_POINT{60, 70};

    explicit CCanOpen3Controller(CCanOpen3Model* model);
    ~CCanOpen3Controller() override;

    CCanOpen3Model* GetCanModel() const;
    CCanOpen4Doc* GetDocument() const { return document_; }
    void SetDocument(CCanOpen4Doc* doc) { document_ = doc; }
    void SetHost(IDiagramHost* host) { host_ = host; }

    // The node clicked last (null after a click on empty space, after
    // Delete, after Select cancelled an insert, and when the node is gone).
    CCanComponent* GetCurrentComponent() const;
    void SetCurrentComponent(DiagramComponent* component);
    bool IsInsertArmed() const { return armed_; }
    const __eds_info__& GetPendingDeviceFile() const { return pendingFile_; }

    // A new project's group, centred at DEFAULT_GROUP_POINT; 1 when placed.
    int CreateDefaultGroup();
    // A node from a device file of the device browser, placed at
    // DEVICE_FILE_POINT through the node dialog pre-filled from info; 1 when
    // placed.
    int AddNodeFromDeviceFile(__eds_info__ info);
    void MoveDeviceToGroup(CCanDevice* device, CCanGroup* group);

    // Lookups over the selection. index null: the current node when it has
    // the kind, else the only one selected; *index >= 0: the one at that
    // position among the selected of the kind; *index == -1: writes the count
    // into *index and returns the first device or the last group. A device
    // met while looking for a group answers with that device's group.
    CCanDevice* GetSelectedDevice(int* index = nullptr);
    CCanGroup* GetSelectedGroup(int* index = nullptr);
    // The only group of the network, else the selected group.
    CCanGroup* GetTargetGroup();

    DiagramCommandState GetCommandState(DiagramCommand command);
    void Run(DiagramCommand command);
    // The context menu for the current node (DIAGRAM_MENU_*).
    int GetContextMenuId() const;

    // After a project was loaded into the model: nothing selected, nothing
    // current, nothing pending.
    void ResetAfterLoad();

    // Commands.
    void OnNewNode();
    void OnNewGroup();
    void OnDelete();
    void OnObjectDictionary();
    void OnDeviceInfo();
    void OnPlcParameters();
    void OnModuleConfiguration();
    void OnCanOpenManager();
    void OnHeartbeatConfig();
    void OnExport();
    void OnSelectTool();

    // Mouse: a left press places an armed insert; a right press disarms it.
    void OnLButtonDown(int x, int y, UINT flags) override;
    void OnRButtonDown(int x, int y, UINT flags) override;
    bool SelectAtPoint(DiagramPoint window, UINT flags) override;

protected:
    void OnDeletingLink(DiagramLink* link) override;
    void OnSelectionMoved() override;

private:
    bool PlaceGroup(int x, int y, DiagramComponent*& toSelect);
    bool PlaceDevice(int x, int y, DiagramComponent*& toSelect);
    // The device-deleted notification and hint of a device about to go.
    void AnnounceDeleted(CCanDevice* device);
    std::vector<CCanGroup*> Groups() const;
    CCanGroup* SelectedGroupOnly(int index);
    void Changed();
    void StatesChanged();

    CCanComponent* current_ = nullptr;
    CCanOpen4Doc* document_ = nullptr;
    IDiagramHost* host_ = nullptr;
    __eds_info__ pendingFile_;
    bool armed_ = false;
};
