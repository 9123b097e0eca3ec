/*
 * Shows one connection set as a row of panes in a scroll area: index 0 of m_panes is always the
 * communication pane, and each later entry is a mapping pane whose number (its index minus one)
 * makes number 0 the transmit pane. Mapping panes that leave the row are hidden, reset and kept in
 * m_hidden, and GetMappingPane reuses them before creating new ones. Application messages change
 * the offered devices, reset the row or report connection changes. After such changes the view
 * keeps or drops one trailing empty receive pane. Connecting collects each pane's key, optionally
 * writes the mappings with a backup of every PDO, resolves the keys through the model and asks it
 * to connect or disconnect. m_building makes Reevaluate and UpdateRoot return early while the row
 * is rebuilt.
 */
#include "PdoTabView.h"

#include <QApplication>
#include <QPalette>
#include <QScrollBar>
#include <algorithm>

#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "CanOpen4App.h"
#include "CanOpen4Doc.h"
#include "CanPdo.h"
#include "MessageBox.h"
#include "PdoEditorCore.h"
#include "PdoTabRoot.h"
#include "PdoTabTplEx.h"

namespace {
// Blocks the panes' notifications while the view rebuilds itself.
struct Building {
    // The depth is raised for the scope's lifetime, so nested rebuilds count up and the view is
    // quiet until the outermost one ends.
    explicit Building(int& depth) : depth(depth) { ++depth; }
    ~Building() { --depth; }
    int& depth;
};

// The first read-only mapping entry of a PDO, 0 when none.
int FirstReadOnlyEntry(const CCanPdo& pdo)
{
    // Entries are numbered 1 to kRows and absent ones are skipped: with entry 1 absent, entry 2
    // writable and entry 3 read-only, the result is 3.
    for (int i = 1; i <= PdoTabTplEx::kRows; ++i)
        if (pdo.GetMappingEntry(static_cast<WORD>(i)) != nullptr && pdo.IsMappingEntryReadOnly(i)) return i;
    return 0;
}
}  // namespace

// The root pane is appended first and is never removed, which GetMappingPanes, LayoutRow and
// RemovePane rely on when they treat index 0 as the communication pane.
PdoTabView::PdoTabView(QWidget* parent) : QScrollArea(parent)
{
    m_row = new QWidget;
    m_row->setAutoFillBackground(true);
    m_row->setBackgroundRole(QPalette::Button);
    // The scroll area sizes the row: at least the panes' extent, else the
    // whole client area beside the bars it needs, so a grown view has no
    // unpainted band.
    setWidget(m_row);
    setWidgetResizable(true);
    // By default the network is the active document's model, and null while no document is active.
    m_modelSource = [] {
        CCanOpen4Doc* doc = CCanOpen4Doc::GetActiveDoc();
        return doc != nullptr ? doc->GetModel() : nullptr;
    };
    m_root = new PdoTabRoot(this, m_row);
    AppendPane(m_root);
}

PdoTabView::~PdoTabView() = default;

// Null both when no source is set and when the source yields none, so every caller tests for null.
CCanOpen3Model* PdoTabView::GetModel() const { return m_modelSource ? m_modelSource() : nullptr; }

CCanDevice* PdoTabView::ResolveDevice(int nodeId) const
{
    CCanOpen3Model* model = GetModel();
    // A node id of 0 or less is the empty record's and resolves to null without asking the model.
    return model != nullptr && nodeId > 0 ? model->FindDevice(nodeId) : nullptr;
}

std::vector<CCanDevice*> PdoTabView::OfferedDevices() const
{
    // The set holds what the messages named; only devices the active
    // network still holds are offered.
    std::vector<CCanDevice*> devices;
    CCanOpen3Model* model = GetModel();
    if (model == nullptr) return devices;
    // Only devices present in both lists are kept, in the std::set's pointer order.
    const std::vector<CCanDevice*> held = model->GetDevices();
    for (CCanDevice* device : m_offered)
        if (std::find(held.begin(), held.end(), device) != held.end()) devices.push_back(device);
    return devices;
}

std::vector<PdoTabTplEx*> PdoTabView::GetMappingPanes() const
{
    std::vector<PdoTabTplEx*> panes;
    // The static_cast holds because everything appended after the root comes from GetMappingPane.
    for (size_t i = 1; i < m_panes.size(); ++i) panes.push_back(static_cast<PdoTabTplEx*>(m_panes[i]));
    return panes;
}

// ---------------------------------------------------------------- messages

std::intptr_t PdoTabView::OnAppMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    // The handler runs first. The page signal then fires for all four messages, even when a device
    // message was rejected with -1.
    const std::intptr_t result = HandleAppMessage(msg, wParam, lParam);
    if (msg == WM_RESET_PANES || msg == WM_DEVICE_ADDED || msg == WM_DEVICE_REMOVED || msg == WM_PDO_CONNECTION_CHANGED)
        emit pageChanged();
    return result;
}

std::intptr_t PdoTabView::HandleAppMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    switch (msg) {
    case WM_RESET_PANES:
        // All mapping panes are hidden and reset, the offered devices are forgotten, and
        // DevicesChanged refreshes every pane, shown or hidden, against the empty set.
        RemoveAllMappingPanes();
        // The communication fields belonged to the pair just dropped: a
        // closed or left project's COB-ID must not stay on show.
        if (m_root != nullptr) m_root->SetValues(0, 0, 0, 0, 0, false);
        m_offered.clear();
        DevicesChanged();
        return 0;
    case WM_DEVICE_ADDED:
    case WM_DEVICE_REMOVED: {
        // The pointer in lParam is only compared, never dereferenced, until it is found in an open
        // document or in the active model. A null or unknown pointer returns -1.
        auto* device = reinterpret_cast<CCanDevice*>(lParam);
        // Only an address an open project holds is a device.
        CCanOpen4App* app = CCanOpen4App::Instance();
        CCanOpen3Model* model = GetModel();
        bool held = false;
        if (device != nullptr) {
            if (app != nullptr && app->FindDocumentHolding(device) != nullptr) held = true;
            if (model != nullptr) {
                const auto devices = model->GetDevices();
                held = held || std::find(devices.begin(), devices.end(), device) != devices.end();
            }
        }
        if (!held) return -1;
        if (msg == WM_DEVICE_ADDED) {
            // The set ignores a device that is already offered.
            m_offered.insert(device);
        } else {
            m_offered.erase(device);
            // Panes that show the leaving device forget it.
            const int nodeId = device->GetNodeId();
            for (PdoTabTplEx* pane : GetMappingPanes())
                if (pane->GetRecord().nodeId == nodeId) pane->Load({}, false);
        }
        DevicesChanged();
        return 0;
    }
    case WM_PDO_CONNECTION_CHANGED: {
        auto* pdo = reinterpret_cast<CCanPdo*>(lParam);
        // A copy of m_panes is iterated, so a handler that adds or removes panes does not disturb
        // the loop.
        for (VirtualDialog* pane : std::vector<VirtualDialog*>(m_panes))
            pane->OnPdoConnectionChanged(static_cast<int>(wParam), pdo);
        // One empty receive pane is dropped and, while the Connected box is unticked, a fresh one
        // is appended at the end. A connected set therefore ends without a trailing empty pane.
        RemoveFirstEmptyReceivePane();
        if (!m_root->IsConnectedChecked()) AppendPane(GetMappingPane({}));
        return 0;
    }
    default: return 0;
    }
}

void PdoTabView::DevicesChanged()
{
    for (PdoTabTplEx* pane : GetMappingPanes()) pane->OnDevicesChanged();
    // Hidden panes are refreshed too, so a reused pane offers current devices.
    for (PdoTabTplEx* pane : m_hidden) pane->OnDevicesChanged();
}

// ---------------------------------------------------------------- panes

PdoTabTplEx* PdoTabView::GetMappingPane(const PdoSelectionKey& record)
{
    // The number is the index the pane will get once appended: with the root and two mapping panes
    // shown, it is 2.
    const int number = static_cast<int>(m_panes.size()) - 1;
    if (!m_hidden.empty()) {
        // Hidden panes are reused from the front, and Load with selectFirst set refills them for
        // the new record.
        PdoTabTplEx* pane = m_hidden.front();
        m_hidden.erase(m_hidden.begin());
        pane->SetNumber(number);
        pane->Load(record, true);
        return pane;
    }
    // The pane is parented to the row widget, which draws it inside the scroll area.
    return new PdoTabTplEx(number, this, m_row, record);
}

void PdoTabView::AppendPane(VirtualDialog* pane)
{
    m_panes.push_back(pane);
    pane->show();
    LayoutRow();
}

void PdoTabView::HidePane(PdoTabTplEx* pane)
{
    pane->hide();
    // A hidden pane is loaded with the empty record, so it holds no device or PDO while it waits.
    pane->Load({}, false);
    m_hidden.push_back(pane);
}

void PdoTabView::RemovePane(PdoTabTplEx* pane)
{
    // By identity: a number can be stale. The transmit pane stays.
    const auto it = std::find(m_panes.begin() + 1, m_panes.end(), pane);
    if (it == m_panes.end() || it == m_panes.begin() + 1) {
        if (pane != nullptr) pane->show();
        return;
    }
    m_panes.erase(it);
    HidePane(pane);
    LayoutRow();
    emit pageChanged();
}

void PdoTabView::AddPane(PdoTabTplEx*)
{
    // The sender keeps its place and its choice; a new empty pane follows.
    AppendPane(GetMappingPane({}));
}

void PdoTabView::RemoveAllMappingPanes()
{
    // Panes are popped from the right, so m_hidden receives them right to left and the former
    // rightmost pane is the next one reused.
    while (m_panes.size() > 1) {
        auto* pane = static_cast<PdoTabTplEx*>(m_panes.back());
        m_panes.pop_back();
        HidePane(pane);
    }
    LayoutRow();
}

PdoTabTplEx* PdoTabView::FirstEmptyReceivePane() const
{
    // Number 0 is the transmit pane and is never taken as empty. Empty means no PDO resolves for
    // the pane's record.
    for (PdoTabTplEx* pane : GetMappingPanes())
        if (pane->GetNumber() != 0 && pane->GetSelectedPdo() == nullptr) return pane;
    return nullptr;
}

void PdoTabView::RemoveFirstEmptyReceivePane()
{
    if (PdoTabTplEx* pane = FirstEmptyReceivePane()) {
        // The pane came from GetMappingPanes, so it is in m_panes and find cannot return end.
        m_panes.erase(std::find(m_panes.begin(), m_panes.end(), pane));
        HidePane(pane);
        LayoutRow();
    }
}

void PdoTabView::LayoutRow()
{
    int x = 0;
    // Panes sit side by side at y 0 with their recorded sizes. Mapping panes are renumbered in
    // order, so removing number 1 of 0, 1, 2 makes the former 2 number 1.
    for (size_t i = 0; i < m_panes.size(); ++i) {
        VirtualDialog* pane = m_panes[i];
        pane->setGeometry(x, 0, pane->GetRecordedWidth(), pane->GetRecordedHeight());
        if (i > 0) static_cast<PdoTabTplEx*>(pane)->SetNumber(static_cast<int>(i) - 1);
        x += pane->GetRecordedWidth();
    }
    UpdateScrollSizes();
}

void PdoTabView::UpdateScrollSizes()
{
    // Width is the sum and height the maximum: widths 200, 300, 300 and heights 250, 400, 380 give
    // a minimum row of 800 by 400, beyond which the scroll bars take over.
    int width = 0;
    int height = 0;
    for (const VirtualDialog* pane : m_panes) {
        width += pane->GetRecordedWidth();
        height = std::max(height, pane->GetRecordedHeight());
    }
    m_row->setMinimumSize(width, height);
}

// ---------------------------------------------------------------- selection

std::vector<PdoSelectionKey> PdoTabView::CollectSelection(bool write)
{
    std::vector<PdoSelectionKey> records;
    const std::vector<PdoTabTplEx*> panes = GetMappingPanes();
    // The set makes a PDO chosen in two panes be backed up and restored only once.
    std::set<CCanPdo*> backedUp;
    if (write) {
        // A list that would move a read-only entry cannot be written: the
        // user is told, the pane shows what its PDO really maps, and nothing
        // of the set is written, so nothing is connected on a mapping the
        // user did not see.
        for (PdoTabTplEx* pane : panes)
            if (const int entry = pane->MovedReadOnlyEntry(); entry != 0) {
                // The check runs before any write, and the empty result makes the callers do
                // nothing.
                RefuseMapping(pane, entry);
                return {};
            }
        // Every PDO is backed up once, before any pane writes, so a refused
        // connection goes back to the state before the edit.
        for (PdoTabTplEx* pane : panes)
            if (CCanPdo* pdo = pane->GetSelectedPdo(); pdo != nullptr && backedUp.insert(pdo).second) pdo->Backup();
    }
    for (PdoTabTplEx* pane : panes) {
        // Refused only when a network variable's entry could not be made
        // after all and a read-only entry would then move.
        if (write && pane->GetSelectedPdo() != nullptr && !pane->ApplyMapping(false)) {
            // Mappings written by earlier panes are undone as well, every pane reloads what its
            // PDO now holds, and the message names the failing PDO's first read-only entry.
            for (CCanPdo* pdo : backedUp) pdo->Restore();
            for (PdoTabTplEx* other : panes) other->ReloadMapping();
            RefuseMapping(pane, FirstReadOnlyEntry(*pane->GetSelectedPdo()));
            return {};
        }
        // The transmit pane's key is kept even without a PDO. The result is therefore empty only
        // on refusal or when no mapping pane is shown.
        if (pane->GetSelectedPdo() != nullptr || pane->IsTxPane()) records.push_back(pane->GetRecord());
    }
    return records;
}

void PdoTabView::RefuseMapping(PdoTabTplEx* pane, int entry)
{
    CCanPdo* pdo = pane->GetSelectedPdo();
    if (pdo == nullptr) return;
    // The pane is reloaded before the modal box opens, so it already shows the real mapping while
    // the user reads the message.
    const std::string text = ReadOnlyMoveMessage(entry, *pdo);
    pane->ReloadMapping();
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

std::vector<CCanPdo*> PdoTabView::Resolve(const std::vector<PdoSelectionKey>& records) const
{
    std::vector<CCanPdo*> pdos;
    for (const PdoSelectionKey& r : records) {
        CCanDevice* device = ResolveDevice(r.nodeId);
        // Each key yields exactly one entry, null for a missing device or a zero key, so positions
        // match the keys.
        pdos.push_back(device != nullptr && r.pdoKey != 0 ? device->FindPdoByKey(r.pdoKey) : nullptr);
    }
    return pdos;
}

void PdoTabView::ShowSelection(const std::vector<PdoSelectionKey>& records, bool recreate)
{
    {
        // Any Reevaluate or UpdateRoot call made while panes are recreated returns at once. The
        // scope closes before FillRoot, so the trailing-pane step below runs normally.
        Building building(m_building);
        if (recreate) {
            RemoveAllMappingPanes();
            for (const PdoSelectionKey& record : records) AppendPane(GetMappingPane(record));
        }
    }
    FillRoot(records);
    ManageTrailingPane();
}

void PdoTabView::FillRoot(const std::vector<PdoSelectionKey>& records)
{
    // An empty set or an unchanged fill leaves the root's fields as they are.
    if (records.empty()) return;
    const RootFill fill = ComputeRootFill(Resolve(records), GetModel());
    if (!fill.changed) return;
    m_root->SetValues(fill.cobId, static_cast<WORD>(fill.inhibit), static_cast<WORD>(fill.type),
                      static_cast<WORD>(fill.event), fill.flags, fill.mixed);
    m_root->SetConnected(fill.connected ? 1 : 0);
}

void PdoTabView::ManageTrailingPane()
{
    // A non-writing collection is used, so only what is shown is counted. Example: transmit and
    // receive connected and none unconnected ticks Connected and drops the empty pane. An empty
    // count is never taken as connected.
    const SetCount count = CountSet(Resolve(CollectSelection(false)));
    m_root->ShowConnectedBox(count.mixed);
    const bool allConnected = count.unconnected == 0 && count.connected > 0;
    m_root->SetConnected(allConnected ? 1 : 0);
    if (allConnected)
        RemoveFirstEmptyReceivePane();
    else if (FirstEmptyReceivePane() == nullptr)
        AppendPane(GetMappingPane({}));
    emit pageChanged();
}

int PdoTabView::EditPair(const PdoSelectionKey& tx, const PdoSelectionKey& rx)
{
    // The pair always replaces the whole row, and 1 is returned whatever was found for the keys.
    ShowSelection({tx, rx}, true);
    return 1;
}

std::intptr_t PdoTabView::Reevaluate()
{
    // Nothing is rebuilt while the row is being built or when no key is collected. Otherwise the
    // panes stay and only the root and trailing pane are refreshed.
    if (m_building > 0) return 0;
    const std::vector<PdoSelectionKey> records = CollectSelection(false);
    if (records.empty()) return 0;
    ShowSelection(records, false);
    return 1;
}

void PdoTabView::UpdateRoot()
{
    if (m_building > 0) return;
    ManageTrailingPane();
}

bool PdoTabView::CanConnectShown() const
{
    // Example: a transmit PDO and one receive PDO, both unconnected, with the Connected box shown,
    // give true. Any connected PDO, or a missing side, gives false.
    if (GetModel() == nullptr || m_root == nullptr || !m_root->GetState().connectedShown) return false;
    bool transmit = false;
    bool receive = false;
    for (const PdoTabTplEx* pane : GetMappingPanes()) {
        const CCanPdo* pdo = pane->GetSelectedPdo();
        if (pdo == nullptr) continue;
        if (pdo->IsConnected()) return false;
        (pane->IsTxPane() ? transmit : receive) = true;
    }
    return transmit && receive;
}

std::intptr_t PdoTabView::ConnectCommand()
{
    if (!CanConnectShown()) return 0;
    // The page signal fires whether or not the connection succeeded.
    const bool connected = m_root->ConnectAsBox();
    emit pageChanged();
    return connected ? 1 : 0;
}

std::intptr_t PdoTabView::ConnectMessage(int connect, int match)
{
    // Without a network nothing is written.
    CCanOpen3Model* model = GetModel();
    if (model == nullptr || m_root == nullptr) return 0;
    // Only connect == 1 writes the mappings and connects; any other value disconnects without
    // writing.
    const std::vector<PdoSelectionKey> records = CollectSelection(connect == 1);
    if (records.empty()) return 0;
    PdoConnectRequest request;
    // The list may hold nulls, such as a transmit pane with no PDO.
    request.pdos = Resolve(records);
    if (connect == 1) {
        // A nonzero match aligns the mappings before the communication values are filled in and
        // the model connects.
        if (match != 0) model->AlignPdoMappings(request.pdos);
        m_root->FillRequest(request);
        const BOOL ok = model->ConnectPdos(request, match != 0 ? 1 : 0);
        if (!ok) return 0;
        MarkModified();
        // The root shows the first resolved PDO, which is the transmit PDO when its pane holds
        // one.
        for (CCanPdo* pdo : request.pdos)
            if (pdo != nullptr) {
                m_root->ShowPdo(*pdo, false, false);
                break;
            }
        return ok;
    }
    // Nulls are dropped, and the document is marked modified whatever DisconnectPdos returns.
    std::vector<CCanPdo*> list;
    for (CCanPdo* pdo : request.pdos)
        if (pdo != nullptr) list.push_back(pdo);
    if (list.empty()) return 0;
    const int result = model->DisconnectPdos(list);
    MarkModified();
    return result;
}

void PdoTabView::MarkModified()
{
    CCanOpen3Model* model = GetModel();
    // A model without a document is left unmarked.
    if (model != nullptr && model->GetDocument() != nullptr) model->GetDocument()->SetModifiedFlag(true);
}
