// The NMT master of the network and the error control of its slaves: the
// master's slave assignment (0x1F81), node guarding (0x100C guard time,
// 0x100D life time factor) or heartbeat (0x1017 producer, 0x1016 consumers)
// on both sides.
#include <string>
#include <vector>

#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "LogView.h"
#include "ObjDictNode.h"

namespace {

constexpr WORD kGuardTimeIndex = 0x100C;
constexpr WORD kLifeTimeFactorIndex = 0x100D;
constexpr WORD kConsumerHeartbeatIndex = 0x1016;
constexpr WORD kProducerHeartbeatIndex = 0x1017;
constexpr WORD kNmtStartupIndex = 0x1F80;
constexpr WORD kSlaveAssignmentIndex = 0x1F81;

constexpr DWORD kProducerHeartbeatMs = 150;
constexpr DWORD kConsumerHeartbeatMs = 600;
constexpr DWORD kGuardTimeMs = 500;
constexpr DWORD kLifeTimeFactor = 3;
// Slave assignment flags: bits 0, 1 and 2 with error control, bit 0 alone
// without.
constexpr DWORD kAssignWithErrorControl = 7;
constexpr DWORD kAssignWithoutErrorControl = 1;

bool IsNodeId(int id) { return id >= CCanOpen3Model::MIN_NODE_ID && id <= CCanOpen3Model::MAX_NODE_ID; }

DWORD ValueOf(const CCanDevice& device, const CObjDictNode& entry)
{
    return static_cast<DWORD>(device.EvaluateValue(entry.GetValue(), FALSE));
}

// Writes value into (index, sub) of device when the entry exists and may be
// written.
void WriteIfWritable(CCanDevice& device, WORD index, WORD sub, DWORD value)
{
    CObjDictNode* entry = device.FindNode(index, sub);
    if (entry != nullptr && entry->IsWritable(FALSE)) entry->SetIntValue(value);
}

DWORD HeartbeatConsumerValue(int nodeId, DWORD timeMs)
{
    return ((static_cast<DWORD>(nodeId) & 0xFFu) << 16) | (timeMs & 0xFFFFu);
}

// The consumer heartbeat entries (0x1016 sub 1 to 127) the device has, in
// sub-index order. Taken as one range of the dictionary: deleting a group
// asks every remaining device for them once per member.
std::vector<CObjDictNode*> ConsumerEntries(const CCanDevice& device)
{
    std::vector<CObjDictNode*> entries;
    const auto& nodes = device.GetNodes();
    const auto last = nodes.upper_bound(MakeObjDictKey(kConsumerHeartbeatIndex, CCanOpen3Model::MAX_NODE_ID));
    for (auto it = nodes.lower_bound(MakeObjDictKey(kConsumerHeartbeatIndex, 1)); it != last; ++it)
        entries.push_back(it->second);
    return entries;
}

// The node a consumer heartbeat value watches (bits 16 to 23).
int WatchedNode(const CCanDevice& device, const CObjDictNode& entry)
{
    return static_cast<int>((ValueOf(device, entry) >> 16) & 0xFFu);
}

// The master's consumer entry for node n: the writable entry that watches n
// already (a node watched twice makes the controller refuse the second
// entry), else sub n when it is free, else the first free one. Null when
// every entry is taken.
CObjDictNode* ConsumerEntryFor(CCanDevice& master, int nodeId)
{
    std::vector<CObjDictNode*> writable;
    for (CObjDictNode* entry : ConsumerEntries(master))
        if (entry->IsWritable(FALSE)) writable.push_back(entry);
    for (CObjDictNode* entry : writable)
        if (WatchedNode(master, *entry) == nodeId) return entry;
    const auto free = [&master](const CObjDictNode* entry) { return ValueOf(master, *entry) == 0; };
    for (CObjDictNode* entry : writable)
        if (entry->GetSubIndex() == nodeId && free(entry)) return entry;
    for (CObjDictNode* entry : writable)
        if (free(entry)) return entry;
    return nullptr;
}

// Every consumer heartbeat entry of device that watches node n gets its
// default back.
void ResetConsumersOf(CCanDevice& device, int nodeId)
{
    for (CObjDictNode* entry : ConsumerEntries(device))
        if (WatchedNode(device, *entry) == nodeId) entry->ResetToDefault();
}

}  // namespace

int CCanOpen3Model::SetMasterDevice(CCanDevice* device)
{
    if (device == nullptr || device->GetSimpleBootUpMaster() == 0) return 0;
    // Refused before anything changes: a device without NMT startup cannot
    // be master, and the network must not lose the master it has.
    CObjDictNode* startup = device->FindNode(kNmtStartupIndex, 0);
    if (startup == nullptr) return 0;

    CCanDevice* previous = GetMasterDevice();

    // One master only: every other device gives the role up.
    for (CCanDevice* other : GetDevices()) {
        if (other == device || !other->IsNmtMaster()) continue;
        CObjDictNode* entry = other->FindNode(kNmtStartupIndex, 0);
        entry->SetIntValue(ValueOf(*other, *entry) & 0xFFFEu);
    }
    startup->SetIntValue(ValueOf(*device, *startup) | 1u);

    if (previous != nullptr && previous != device) {
        for (WORD n = 1; n <= MAX_NODE_ID; ++n) {
            for (WORD index : {kSlaveAssignmentIndex, kConsumerHeartbeatIndex}) {
                const CObjDictNode* from = previous->FindNode(index, n);
                CObjDictNode* to = device->FindNode(index, n);
                if (from != nullptr && to != nullptr) to->SetValue(from->GetValue());
            }
        }
    }

    for (CCanDevice* slave : GetDevices())
        if (slave->GetDeviceInfo().SimpleBootUpSlave != 0) SetupSlaveMonitoring(slave);

    GetLogView().AddEntry("Node " + std::to_string(device->GetNodeId()) + device->GetProductName() + " set as master.",
                          "", 0);
    return static_cast<int>(ValueOf(*device, *startup) & 1u);
}

void CCanOpen3Model::SetupSlaveMonitoring(CCanDevice* slave)
{
    if (slave == nullptr) return;
    CCanDevice* master = GetMasterDevice();
    if (master == nullptr || master == slave) return;
    const int slaveId = slave->GetNodeId();
    const int masterId = master->GetNodeId();
    // Sub-index n of the master's entries belongs to node n.
    if (!IsNodeId(slaveId)) return;
    const WORD slaveSub = static_cast<WORD>(slaveId & 0xFF);

    const bool guarding = slave->FindNode(kGuardTimeIndex, 0) != nullptr &&
                          slave->FindNode(kLifeTimeFactorIndex, 0) != nullptr;
    if (!guarding) {
        if (slave->FindNode(kProducerHeartbeatIndex, 0) != nullptr) {
            if (CObjDictNode* consumer = ConsumerEntryFor(*master, slaveId)) {
                consumer->SetIntValue(HeartbeatConsumerValue(slaveId, kConsumerHeartbeatMs));
            } else {
                GetLogView().AddEntry("Heartbeat of node " + std::to_string(slaveId) +
                                          " cannot be watched: the master has no free consumer heartbeat entry (" +
                                          std::to_string(ConsumerEntries(*master).size()) + " entries).",
                                      "", 0);
            }
            WriteIfWritable(*master, kSlaveAssignmentIndex, slaveSub, kAssignWithErrorControl);
            WriteIfWritable(*slave, kProducerHeartbeatIndex, 0, kProducerHeartbeatMs);
            // The slave watches the master too when it can.
            const WORD masterSub = static_cast<WORD>(masterId & 0xFF);
            if (slave->FindNode(kConsumerHeartbeatIndex, masterSub) != nullptr) {
                WriteIfWritable(*master, kProducerHeartbeatIndex, 0, kProducerHeartbeatMs);
                WriteIfWritable(*slave, kConsumerHeartbeatIndex, masterSub,
                                HeartbeatConsumerValue(masterId, kConsumerHeartbeatMs));
            }
        } else {
            WriteIfWritable(*master, kSlaveAssignmentIndex, slaveSub, kAssignWithoutErrorControl);
        }
        return;
    }

    CObjDictNode* assignment = master->FindNode(kSlaveAssignmentIndex, slaveSub);
    if (assignment == nullptr) return;
    WriteIfWritable(*slave, kGuardTimeIndex, 0, kGuardTimeMs);
    WriteIfWritable(*slave, kLifeTimeFactorIndex, 0, kLifeTimeFactor);
    // Built from what the slave holds now: a read-only guard time or life
    // time factor keeps its own value, and the master must use that one.
    const DWORD guardTime = ValueOf(*slave, *slave->FindNode(kGuardTimeIndex, 0));
    const DWORD lifeTimeFactor = ValueOf(*slave, *slave->FindNode(kLifeTimeFactorIndex, 0));
    assignment->SetIntValue(((guardTime & 0xFFFFu) << 16) | ((lifeTimeFactor & 0xFFu) << 8) |
                            kAssignWithErrorControl);
}

void CCanOpen3Model::RemoveSlaveFromMaster(CCanDevice* device)
{
    if (device == nullptr) return;
    CCanDevice* master = GetMasterDevice();
    if (master == nullptr || master == device || !IsNodeId(device->GetNodeId())) return;
    const WORD sub = static_cast<WORD>(device->GetNodeId() & 0xFF);
    // The master's entry for the node may sit at any sub-index; sub n may
    // hold another node's.
    ResetConsumersOf(*master, device->GetNodeId());
    for (WORD index : {kProducerHeartbeatIndex, kSlaveAssignmentIndex}) {
        if (CObjDictNode* entry = master->FindNode(index, sub)) entry->ResetToDefault();
    }
}

void CCanOpen3Model::ForgetHeartbeatOf(const CCanDevice& device)
{
    if (!IsNodeId(device.GetNodeId())) return;
    for (CCanDevice* other : GetDevices())
        if (other != &device) ResetConsumersOf(*other, device.GetNodeId());
}
