#pragma once
// Networks built from the sample EDS library, for the project tests and the
// project benchmark.
#include <cstdio>
#include <memory>
#include <string>

#include "CanDevice.h"
#include "CanGroup.h"
#include "CanLinkComponent.h"
#include "CanOpen3Model.h"
#include "CanPdo.h"
#include "ObjDictNode.h"

namespace samplenet {

inline std::string EdsFile(const std::string& name) { return std::string(DORVANE_SOURCE_DIR) + "/CanOpen/EDS/" + name; }

// The slave files, used in turn.
inline const char* const kSlaveFiles[] = {"TARN_DIO16.eds", "TARN_AIO4.eds", "TARN_SD200.eds", "TARN_MBC8.eds",
                                          "TARN_HMI_NV.eds"};

inline CCanGroup* AddGroup(CCanOpen3Model& model, const std::string& name, DiagramPoint at)
{
    auto group = std::make_unique<CCanGroup>(0, TRUE);
    group->SetName(name);
    CCanGroup* raw = group.get();
    if (model.AppendChild(std::move(group)) == 0) return nullptr;
    raw->MoveTo(at);
    return raw;
}

// Joins device to group as the diagram does: group id, place next to the
// group, a link from the group's port to the device's port.
inline CanLinkComponent* LinkToGroup(CCanOpen3Model& model, CCanDevice& device, CCanGroup& group)
{
    device.SetGroupId(group.GetId());
    group.LayoutGroupMembers(&device);
    auto link = std::make_unique<CanLinkComponent>();
    if (!link->Connect(group.GetPort(0), device.GetPort(0))) return nullptr;
    link->Route();
    CanLinkComponent* raw = link.get();
    if (model.AppendChild(std::move(link)) == 0) return nullptr;
    device.AttachLink(raw);
    return raw;
}

// A device read from the EDS file at path, under nodeId, linked to group
// when one is given.
inline CCanDevice* AddDeviceFromPath(CCanOpen3Model& model, const std::string& path, int nodeId, CCanGroup* group)
{
    auto device = std::make_unique<CCanDevice>(FALSE);
    device->SetNodeId(nodeId);
    device->ReloadEds(path);
    CCanDevice* raw = device.get();
    model.AppendChild(std::move(device));
    if (model.FindDevice(nodeId) != raw) return nullptr;
    if (group != nullptr) LinkToGroup(model, *raw, *group);
    return raw;
}

// The same for a file of the sample library.
inline CCanDevice* AddDevice(CCanOpen3Model& model, const std::string& file, int nodeId, CCanGroup* group)
{
    return AddDeviceFromPath(model, EdsFile(file), nodeId, group);
}

// Makes the first transmit PDO of producer and the first receive PDO of
// consumer one connection, as a saved project holds it: both COB-IDs valid
// and equal.
inline void ConnectFirstPdos(CCanDevice& producer, CCanDevice& consumer, DWORD cobId)
{
    const std::string text = "0x" + [cobId] {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%x", cobId);
        return std::string(buffer);
    }();
    producer.FindNode(0x1800, 1)->SetValue(text);
    consumer.FindNode(0x1400, 1)->SetValue(text);
}

// Options with a distinct value each.
inline void SetDistinctOptions(CCanOpen3Model& model)
{
    model.disableUnusedPdo = 1;
    model.saveOnlyDifference = 0;
    model.syncGlobal = 1;
    model.includeMappable = 1;
    model.reserved1 = 11;
    model.syncWindowLength = 2500;
    model.syncCyclePeriod = 10000;
    model.baudRate = 3;
    model.reserved2 = 22;
    model.reserved3 = 33;
    model.description = "Line 4 conveyor";
    model.language = "English";
    model.reservedText = "r";
}

// The full network: a PLC master (node 1) and 126 slaves of every sample
// kind in four groups; every tenth slave stays without group. Two
// connections between first PDOs.
inline void BuildFullNetwork(CCanOpen3Model& model)
{
    CCanGroup* groups[4];
    for (int g = 0; g < 4; ++g) {
        groups[g] = AddGroup(model, "Cell " + std::to_string(g + 1), DiagramPoint{100, 100 + 400 * g});
    }
    AddDevice(model, "TARN_PLC_M1.eds", 1, groups[0]);
    for (int node = 2; node <= CCanOpen3Model::MAX_NODE_ID; ++node) {
        CCanGroup* group = node % 10 == 0 ? nullptr : groups[node % 4];
        AddDevice(model, kSlaveFiles[node % 5], node, group);
    }
    ConnectFirstPdos(*model.FindDevice(2), *model.FindDevice(3), 0x182);
    ConnectFirstPdos(*model.FindDevice(11), *model.FindDevice(20), 0x18B);
    SetDistinctOptions(model);
}

}  // namespace samplenet
