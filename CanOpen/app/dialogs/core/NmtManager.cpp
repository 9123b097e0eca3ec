/*
 * Keeps a working copy of the CANopen manager's slave list and the NMT startup byte of one
 * managing device, and writes them back. Rows come from the model's slave devices. Their values
 * come from the managing device's 0x1F81 sub-entry for the node, or else from the slave's own
 * 0x100C and 0x100D. Change and Global only edit rows and mark them pending, and Apply is the step
 * that writes them into the dictionaries. The master check box and the master details write 0x1F80
 * at once and refill the rows. NmtSlaveForm prepares the details dialog's values, and its Result
 * feeds OnChange or OnGlobal.
 */
#include "NmtManager.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "CanTypes.h"
#include "DataExchange.h"
#include "ObjDictNode.h"

namespace {

constexpr WORD kNmtStartup = 0x1F80;
constexpr WORD kSlaveAssignment = 0x1F81;
constexpr WORD kGuardTime = 0x100C;
constexpr WORD kLifeTimeFactor = 0x100D;

}  // namespace

DWORD ComposeAssignment(DWORD guardTime, DWORD retry, int bit0, int bit1, int bit2)
{
    const DWORD flags = (bit0 ? 1u : 0u) | (bit1 ? 2u : 0u) | (bit2 ? 4u : 0u);
    // Guard time 100, retry 3, with bits 0 and 2 set gives 100*65536 + 3*256 + 5 = 0x00640305.
    // guardTime and retry are not masked, so a retry above 255 adds into the guard time field.
    return guardTime * 65536u + retry * 256u + flags;
}

void SetRowAssignment(SlaveRow& row, DWORD value)
{
    // This reverses ComposeAssignment: 0x00640305 gives time "100", retry "3", and flags as hex
    // text of the whole value rather than just its low bits.
    row.time = WordToString(static_cast<WORD>(value >> 16), 10);
    row.retry = std::to_string((value >> 8) & 0xFF);
    row.flags = DWordToString(value, 16);
}

BYTE MasterByte(BYTE startup, int bit0, int bit1, int bit2)
{
    // Bits 3 to 7 of startup are kept: startup 0x0D with only bit1 set gives 8 | 2 = 0x0A.
    return static_cast<BYTE>((startup & ~7u) | (bit0 ? 1u : 0u) | (bit1 ? 2u : 0u) | (bit2 ? 4u : 0u));
}

ManagerControls ManagerControlRule(bool master, bool changed, bool rowSelected)
{
    ManagerControls c;
    c.globalEnabled = master;
    c.detailsShown = master;
    c.applyEnabled = changed;
    // Change is shown only for a master with a selected row, while Apply depends on changed alone.
    c.changeShown = master && rowSelected;
    return c;
}

CanOpenManagerState::CanOpenManagerState(CCanDevice* device) : m_device(device)
{
    if (m_device == nullptr) return;
    // A missing 0x1F80 leaves startup at 0.
    if (const CObjDictNode* entry = m_device->FindNode(kNmtStartup, 0)) startup = static_cast<int>(ParseNumber(entry->GetValue()));
    master = m_device->IsNmtMaster() ? 1 : 0;
}

CCanOpen3Model* CanOpenManagerState::Model() const
{
    if (m_device == nullptr) return nullptr;
    // The parent model is preferred, and the device's own model is used only when there is no
    // parent.
    return m_device->GetParentModel() ? m_device->GetParentModel() : m_device->GetModel();
}

void CanOpenManagerState::FillRows()
{
    // Changes not applied yet survive a refill.
    std::map<const CCanDevice*, SlaveRow> pending;
    // Pending rows are keyed by device pointer, so a row keeps its edits only while the same
    // device object is still among the slaves.
    for (const SlaveRow& row : rows)
        if (row.pending) pending[row.device] = row;
    rows.clear();
    CCanOpen3Model* model = Model();
    if (model == nullptr) return;
    std::vector<CCanDevice*> slaves;
    model->GetSlaveDevices(slaves);
    const bool ownIsMaster = m_device->IsNmtMaster() != 0;
    for (CCanDevice* slave : slaves) {
        // The managing device appears among the rows only while it is not the NMT master itself.
        if (slave == m_device && ownIsMaster) continue;
        SlaveRow row;
        row.device = slave;
        row.nodeId = slave->GetNodeId();
        row.name = slave->GetProductName();
        row.id = IntToString(row.nodeId, 16);
        // The row's node id is the sub-index of 0x1F81 on the managing device.
        if (const CObjDictNode* assignment = m_device->FindNode(kSlaveAssignment, static_cast<WORD>(row.nodeId))) {
            SetRowAssignment(row, ParseNumber(assignment->GetValue()));
        } else {
            const CObjDictNode* guard = slave->FindNode(kGuardTime, 0);
            const CObjDictNode* life = slave->FindNode(kLifeTimeFactor, 0);
            // Without an assignment, the row shows the slave's guard time and life time factor
            // texts as written, and flags stays empty.
            row.time = guard ? guard->GetValue() : "0";
            row.retry = life ? life->GetValue() : "0";
        }
        // Pending edits override whatever the dictionaries say.
        if (auto it = pending.find(slave); it != pending.end()) {
            row.time = it->second.time;
            row.retry = it->second.retry;
            row.flags = it->second.flags;
            row.pending = true;
        }
        rows.push_back(row);
    }
    // Rows are sorted by product name and then node id, so two devices of one product appear in id
    // order.
    std::stable_sort(rows.begin(), rows.end(), [](const SlaveRow& a, const SlaveRow& b) {
        return std::tie(a.name, a.nodeId) < std::tie(b.name, b.nodeId);
    });
}

void CanOpenManagerState::OnMasterClicked(bool checked)
{
    CCanOpen3Model* model = Model();
    if (m_device == nullptr || model == nullptr) return;
    master = checked ? 1 : 0;
    CObjDictNode* entry = m_device->FindNode(kNmtStartup, 0);
    if (checked) {
        // Whether the model accepted the device as master is read back below.
        model->SetMasterDevice(m_device);
        m_modelChanged = true;
    } else {
        if (entry) {
            // Clearing keeps only the low byte of 0x1F80 and drops bit 0, so 0x10D becomes 0x0C.
            entry->SetIntValue((ParseNumber(entry->GetValue()) & 0xFFu) & ~1u);
            m_modelChanged = true;
        }
        model->SetMasterDevice(nullptr);
    }
    // A request the network refused shows as refused.
    master = m_device->IsNmtMaster() ? 1 : 0;
    if (entry) startup = static_cast<int>(ParseNumber(entry->GetValue()));
    // Rows are refilled because the master state decides whether the own device appears among
    // them.
    FillRows();
}

BYTE CanOpenManagerState::StartupForDetails()
{
    if (m_device)
        if (const CObjDictNode* entry = m_device->FindNode(kNmtStartup, 0))
            startup = static_cast<int>(ParseNumber(entry->GetValue()));
    return static_cast<BYTE>(startup & 0xFF);
}

void CanOpenManagerState::OnMasterDetails(BYTE newByte)
{
    if (m_device == nullptr) return;
    startup = newByte;
    master = newByte & 1;
    if (CObjDictNode* entry = m_device->FindNode(kNmtStartup, 0)) {
        entry->SetIntValue(newByte);
        m_modelChanged = true;
    }
    FillRows();
    // With bit 0 set this makes the device master through the model. Cleared, it drops the master.
    // Either way master and startup are read back afterwards.
    OnMasterClicked(master != 0);
}

void CanOpenManagerState::OnChange(const std::vector<int>& selected, DWORD value)
{
    for (int i : selected) {
        // Row positions out of range are ignored, and changed is set even when no row was touched.
        if (i < 0 || i >= static_cast<int>(rows.size())) continue;
        SetRowAssignment(rows[i], value);
        rows[i].pending = true;
    }
    changed = 1;
}

void CanOpenManagerState::OnGlobal(DWORD value)
{
    for (SlaveRow& row : rows) {
        // The managing device's own row, if present, keeps its values.
        if (row.device == m_device) continue;
        SetRowAssignment(row, value);
        row.pending = true;
    }
    changed = 1;
}

void CanOpenManagerState::Apply()
{
    if (m_device == nullptr) return;
    // Every row is written, whether pending or not.
    for (SlaveRow& row : rows) {
        if (row.device == m_device || row.device == nullptr) continue;
        // Guard time and retry go only into writable entries of the slave. The assignment is
        // written as its flags text to the managing device's entry without a writability check.
        if (CObjDictNode* guard = row.device->FindNode(kGuardTime, 0); guard && guard->IsWritable(FALSE)) {
            guard->SetIntValue(ParseNumber(row.time));
            m_modelChanged = true;
        }
        if (CObjDictNode* life = row.device->FindNode(kLifeTimeFactor, 0); life && life->IsWritable(FALSE)) {
            life->SetIntValue(ParseNumber(row.retry));
            m_modelChanged = true;
        }
        if (CObjDictNode* assignment = m_device->FindNode(kSlaveAssignment, static_cast<WORD>(row.nodeId))) {
            assignment->SetValue(row.flags);
            m_modelChanged = true;
        }
        row.pending = false;
    }
    // The pending mark is cleared for every row visited.
    changed = 0;
}

NmtSlaveForm::NmtSlaveForm(CCanDevice* d) : device(d)
{
    if (device == nullptr) return;
    // For a real device both fields start disabled and stay disabled when the entry is missing or
    // read-only. Without a device they stay enabled with their defaults.
    guardEnabled = retryEnabled = false;
    if (const CObjDictNode* guard = device->FindNode(kGuardTime, 0)) {
        guardTime = static_cast<int>(ParseNumber(guard->GetValue()));
        guardEnabled = guard->IsWritable(FALSE) != 0;
    }
    if (const CObjDictNode* life = device->FindNode(kLifeTimeFactor, 0)) {
        retry = static_cast<int>(ParseNumber(life->GetValue()));
        retryEnabled = life->IsWritable(FALSE) != 0;
    }
    CCanOpen3Model* model = device->GetParentModel() ? device->GetParentModel() : device->GetModel();
    // Bits 1 and 2 come from the current master's 0x1F81 entry for this node, and bit 0 keeps its
    // default of 1.
    if (CCanDevice* masterDevice = model ? model->GetMasterDevice() : nullptr) {
        if (const CObjDictNode* entry =
                masterDevice->FindNode(kSlaveAssignment, static_cast<WORD>(device->GetNodeId()))) {
            const DWORD v = ParseNumber(entry->GetValue());
            // A value of 0x00640306 gives bit1 = 1 and bit2 = 1.
            bit1 = (v >> 1) & 1;
            bit2 = (v >> 2) & 1;
        }
    }
}

void NmtSlaveForm::DoDataExchange(CDataExchange& dx)
{
    dx.Check(IDC_NMT_BIT0, bit0);
    dx.Check(IDC_NMT_BIT1, bit1);
    dx.Check(IDC_NMT_BIT2, bit2);
    // A field the user cannot edit keeps the device's own value: checking it
    // would refuse every OK with a message about a field that cannot be
    // corrected.
    if (guardEnabled || !dx.IsSaving()) {
        dx.Text(IDC_NMT_GUARD, guardTime);
        dx.MinMax(guardTime, 0, 65355);
    }
    if (retryEnabled || !dx.IsSaving()) {
        dx.Text(IDC_NMT_RETRY, retry);
        // Retry must fit the single byte it gets in the assignment value.
        dx.MinMax(retry, 0, 255);
    }
}
