#pragma once
// The "PDO" page of the output pane: the PDO editor. It edits one
// connection set (one transmit PDO and any number of receive PDOs sharing a
// COB-ID): the communication pane first, then one mapping pane per PDO, left
// to right. It connects and disconnects the set through the network, and
// the connection matrix opens pairs in it.
#include <QScrollArea>
#include <functional>
#include <set>
#include <vector>

#include "AppMessageTarget.h"
#include "MatrixTable.h"

class CCanDevice;
class CCanOpen3Model;
class CCanPdo;
class PdoTabRoot;
class PdoTabTplEx;
class VirtualDialog;

class PdoTabView : public QScrollArea, public AppMessageTarget, public IPdoPairEditor {
    Q_OBJECT
public:
    explicit PdoTabView(QWidget* parent = nullptr);
    ~PdoTabView() override;

    // The network the editor works on: the active project's, unless a test
    // gives another.
    void SetModelSource(std::function<CCanOpen3Model*()> source) { m_modelSource = std::move(source); }
    CCanOpen3Model* GetModel() const;
    CCanDevice* ResolveDevice(int nodeId) const;
    // The offered devices that still belong to the active project.
    std::vector<CCanDevice*> OfferedDevices() const;

    std::intptr_t OnAppMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam) override;

    // IPdoPairEditor
    int EditPair(const PdoSelectionKey& tx, const PdoSelectionKey& rx) override;
    std::intptr_t ConnectShown(int connect, int match) override { return ConnectMessage(connect, match); }

    // What the panes ask of the view.
    std::intptr_t ConnectMessage(int connect, int match);
    void RemovePane(PdoTabTplEx* pane);
    void AddPane(PdoTabTplEx* sender);
    std::intptr_t Reevaluate();
    void UpdateRoot();

    // The "Connect" command: enabled while the page shows a transmit PDO and
    // at least one receive PDO, none of them connected; it connects them as
    // ticking "Connected" does. Nonzero when the set was connected.
    bool CanConnectShown() const;
    std::intptr_t ConnectCommand();

    PdoTabRoot* GetRoot() const { return m_root; }
    // The shown mapping panes, left to right.
    std::vector<PdoTabTplEx*> GetMappingPanes() const;
    size_t GetHiddenPaneCount() const { return m_hidden.size(); }

signals:
    // The shown set or its connection changed: commands that depend on the
    // page update their state.
    void pageChanged();

private:
    std::intptr_t HandleAppMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam);
    void ShowSelection(const std::vector<PdoSelectionKey>& records, bool recreate);
    std::vector<PdoSelectionKey> CollectSelection(bool write);
    // Tells the user that pane's list would move its read-only mapping
    // entry and shows the pane's PDO as it is.
    void RefuseMapping(PdoTabTplEx* pane, int entry);
    std::vector<CCanPdo*> Resolve(const std::vector<PdoSelectionKey>& records) const;
    void FillRoot(const std::vector<PdoSelectionKey>& records);
    void ManageTrailingPane();
    PdoTabTplEx* GetMappingPane(const PdoSelectionKey& record);
    void AppendPane(VirtualDialog* pane);
    void HidePane(PdoTabTplEx* pane);
    void RemoveAllMappingPanes();
    PdoTabTplEx* FirstEmptyReceivePane() const;
    void RemoveFirstEmptyReceivePane();
    void LayoutRow();
    void UpdateScrollSizes();
    void DevicesChanged();
    void MarkModified();

    QWidget* m_row;
    PdoTabRoot* m_root;
    std::vector<VirtualDialog*> m_panes;
    std::vector<PdoTabTplEx*> m_hidden;
    std::set<CCanDevice*> m_offered;
    std::function<CCanOpen3Model*()> m_modelSource;
    int m_building = 0;
};
