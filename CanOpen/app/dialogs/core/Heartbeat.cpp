/*
 * Builds the heartbeat dialog's list rows and combo entries from the model's devices keyed by node
 * id, reads consumer times from the 0x1016 sub-entries, writes consumer entries for the chosen
 * rows, and carries the producer time of 0x1017 through load, data exchange and write.
 * ProducerTimeForm needs Load before DoDataExchange and Write, because available, set there,
 * decides both what the edit shows and whether anything is written.
 */
#include "Heartbeat.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "CanTypes.h"
#include "DataExchange.h"
#include "ObjDictNode.h"

namespace {

constexpr WORD kConsumers = 0x1016;
constexpr WORD kProducer = 0x1017;

const CObjDictNode* WritableProducer(const CCanDevice& device)
{
    const CObjDictNode* entry = device.FindNode(kProducer, 0);
    return entry && entry->IsWritable(FALSE) ? entry : nullptr;
}

}  // namespace

std::string HeartbeatDeviceText(const CCanDevice& device)
{
    char id[16];
    // The id is padded to two places with a blank, so sorting by this text puts " 5 X" before "12
    // Y", since a blank sorts before "1".
    std::snprintf(id, sizeof id, "%2i ", device.GetNodeId());
    return id + device.GetProductName();
}

WORD ConsumerTime(const CCanDevice& watcher, int producerNode)
{
    const CObjDictNode* consumers = watcher.FindNode(kConsumers, 0);
    if (consumers == nullptr) return 0;
    // Sub-indices 1 up to the sub count are scanned, and a missing sub-entry is skipped rather
    // than ending the scan.
    const int count = consumers->GetSubNumber();
    for (int sub = 1; sub <= count; ++sub) {
        const CObjDictNode* entry = watcher.FindNode(kConsumers, static_cast<WORD>(sub));
        if (entry == nullptr) continue;
        const DWORD value = ParseNumber(entry->GetValue());
        // The upper half names the producer node and the lower half holds the time: 0x00050064
        // means node 5 is watched with time 100.
        if (static_cast<int>(value >> 16) == producerNode) return static_cast<WORD>(value & 0xFFFF);
    }
    return 0;
}

std::vector<HeartbeatRow> BuildHeartbeatRows(const CCanOpen3Model& model, const CCanDevice& selected, int mode)
{
    std::map<int, CCanDevice*> devices;
    model.GetDevicesByNodeId(devices);
    std::vector<HeartbeatRow> rows;
    for (const auto& [node, device] : devices) {
        // The selected device never lists itself.
        if (device == &selected) continue;
        HeartbeatRow row;
        row.text = HeartbeatDeviceText(*device);
        row.nodeId = node;
        row.nodeText = std::to_string(node);
        const WORD time = mode == 1 ? ConsumerTime(*device, selected.GetNodeId()) : ConsumerTime(selected, node);
        // A time of 0 leaves timeText empty, so an entry with time 0 and no entry at all look the
        // same in the list.
        if (time != 0) row.timeText = std::to_string(time);
        rows.push_back(row);
    }
    // The map yields devices in node id order, and the stable sort keeps that order for rows with
    // equal text.
    std::stable_sort(rows.begin(), rows.end(), [](const HeartbeatRow& a, const HeartbeatRow& b) { return a.text < b.text; });
    return rows;
}

std::vector<CCanDevice*> HeartbeatComboDevices(const CCanOpen3Model& model)
{
    std::map<int, CCanDevice*> byNode;
    model.GetDevicesByNodeId(byNode);
    std::vector<CCanDevice*> devices;
    for (const auto& [node, device] : byNode) devices.push_back(device);
    std::stable_sort(devices.begin(), devices.end(), [](const CCanDevice* a, const CCanDevice* b) {
        return HeartbeatDeviceText(*a) < HeartbeatDeviceText(*b);
    });
    return devices;
}

bool ApplyConsumerTime(const CCanOpen3Model& model, const CCanDevice& selected, const std::vector<int>& rowNodes,
                       WORD time)
{
    bool wrote = false;
    // Node id in the upper half, time in the lower: node 3 with time 500 gives 0x000301F4.
    const DWORD value = static_cast<DWORD>(selected.GetNodeId() & 0xFFFF) << 16 | time;
    for (int node : rowNodes) {
        CCanDevice* device = model.FindDevice(node);
        if (device == nullptr) continue;
        device->SetConsumerHeartbeat(value);
        // wrote only reports that some row's node id named a device.
        wrote = true;
    }
    return wrote;
}

void ProducerTimeForm::Load(const CCanDevice* device)
{
    const CObjDictNode* entry = device ? WritableProducer(*device) : nullptr;
    available = entry != nullptr;
    // With no device, or no writable entry, time is 0 and the form is unavailable.
    time = available ? static_cast<int>(ParseNumber(entry->GetValue())) : 0;
    text.clear();
}

void ProducerTimeForm::DoDataExchange(CDataExchange& dx)
{
    // Loading shows the empty text. Saving takes nothing, so time stays unchanged and Write
    // refuses anyway.
    if (!available) {
        // Nothing to show and nothing to take.
        if (!dx.IsSaving()) dx.Text(IDC_HB_TIME, text);
        return;
    }
    dx.Text(IDC_HB_TIME, time);
    // The range is that of the 16-bit producer heartbeat time.
    dx.MinMax(time, 0, 65535);
}

bool ProducerTimeForm::Write(CCanDevice* device) const
{
    if (!available || device == nullptr) return false;
    CObjDictNode* entry = device->FindNode(kProducer, 0);
    // The entry is looked up again on the device passed in, and a read-only entry is left
    // untouched.
    if (entry == nullptr || !entry->IsWritable(FALSE)) return false;
    const std::string before = entry->GetValue();
    entry->SetIntValue(static_cast<DWORD>(time));
    // Comparing the value texts before and after gives false when the same time is written again.
    return entry->GetValue() != before;
}
