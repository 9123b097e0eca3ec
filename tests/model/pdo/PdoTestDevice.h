#pragma once
// Devices for the PDO tests: built entry by entry in the dictionary, or read
// from the small EDS files in tests/fixtures/pdo.
#include <memory>
#include <string>
#include <vector>

#include "CanDevice.h"
#include "CanPdo.h"
#include "DiagramModel.h"
#include "ObjDictNode.h"
#include "PDOHolder.h"

namespace pdotest {

inline std::string Fixture(const std::string& name) { return std::string(DORVANE_FIXTURES_DIR) + "/pdo/" + name; }

inline std::unique_ptr<CCanDevice> LoadFixture(const std::string& name, int nodeId)
{
    auto device = std::make_unique<CCanDevice>(TRUE);
    device->SetNodeId(nodeId);
    device->ReloadEds(Fixture(name));
    return device;
}

inline WORD CommIndex(int n, int direction) { return static_cast<WORD>(0x1400 + n + 0x400 * direction); }

// A plain object (sub 0) or a sub-object, under an ARRAY made when missing.
inline CObjDictNode* AddObject(CCanDevice& device, WORD index, WORD sub, const std::string& name, int dataType,
                               int access = ACCESS_RW, DWORD mappable = 1)
{
    if (sub > 0 && device.FindNode(index, 0) == nullptr)
        device.AddNode(new CObjDictNode(index, 0, name + " array", 0, OBJ_ARRAY, DT_UNSIGNED8, ACCESS_RW, 0, &device));
    device.AddNode(new CObjDictNode(index, sub, name, 0, OBJ_VAR, dataType, access, mappable, &device));
    return device.FindNode(index, sub);
}

struct PdoSpec {
    PdoSpec(int n, int direction, std::string cobId, int cobIdAccess = ACCESS_RW, std::vector<DWORD> mapping = {})
        : n(n), direction(direction), cobId(std::move(cobId)), cobIdAccess(cobIdAccess), mapping(std::move(mapping))
    {
    }

    int n = 0;
    int direction = 1;
    std::string cobId = "0x80000000";
    int cobIdAccess = ACCESS_RW;
    std::vector<DWORD> mapping;         // values of mapping entries 1, 2, ...
    int mappingEntryAccess = ACCESS_RW;
    bool withMappingRecord = true;
};

// Writes the PDO's communication and mapping records into the dictionary,
// then makes the PDO as the import does.
inline CCanPdo* AddPdo(CCanDevice& device, const PdoSpec& spec)
{
    const WORD comm = CommIndex(spec.n, spec.direction);
    device.AddNode(new CObjDictNode(comm, 0, "PDO communication parameter", 0, OBJ_RECORD,
                                    DT_PDO_COMMUNICATION_PARAMETER, ACCESS_RW, 0, &device));
    auto* cobId = new CObjDictNode(comm, 1, "COB-ID", 0, OBJ_VAR, DT_UNSIGNED32, spec.cobIdAccess, 0, &device);
    cobId->SetValue(spec.cobId);
    device.AddNode(cobId);
    device.AddNode(new CObjDictNode(comm, 2, "Transmission type", 255, OBJ_VAR, DT_UNSIGNED8, ACCESS_RW, 0, &device));
    device.AddNode(new CObjDictNode(comm, 3, "Inhibit time", 0, OBJ_VAR, DT_UNSIGNED16, ACCESS_RW, 0, &device));
    device.AddNode(new CObjDictNode(comm, 5, "Event timer", 0, OBJ_VAR, DT_UNSIGNED16, ACCESS_RW, 0, &device));
    if (spec.withMappingRecord) {
        const WORD map = static_cast<WORD>(comm + 0x200);
        device.AddNode(new CObjDictNode(map, 0, "PDO mapping parameter", 0, OBJ_RECORD, DT_PDO_MAPPING, ACCESS_RW, 0,
                                        &device));
        for (size_t i = 0; i < spec.mapping.size(); ++i)
            device.AddNode(new CObjDictNode(map, static_cast<WORD>(i + 1), "Mapping entry",
                                            static_cast<int>(spec.mapping[i]), OBJ_VAR, DT_UNSIGNED32,
                                            spec.mappingEntryAccess, 0, &device));
    }
    return device.AddPdo(&device, MakePdoKey(comm, spec.direction), spec.n, spec.direction);
}

// Mapping values of entries 1..8 that exist, in order (0 for a missing one
// before the last present entry).
inline std::vector<DWORD> MappingValues(const CCanPdo& pdo)
{
    std::vector<DWORD> values;
    int last = 0;
    for (int i = 1; i <= 8; ++i)
        if (pdo.GetMappingEntry(static_cast<WORD>(i)) != nullptr) last = i;
    for (int i = 1; i <= last; ++i) values.push_back(pdo.GetMappingValue(i));
    return values;
}

inline std::vector<int> ByteMap(const CCanPdo& pdo)
{
    int table[8][2] = {};
    pdo.CopyByteMap(table, 1);
    std::vector<int> bytes;
    for (auto& row : table) bytes.push_back(row[1]);
    return bytes;
}

// A network of devices, in the order they were added.
struct Network {
    DiagramModel model;

    CCanDevice* Add(std::unique_ptr<CCanDevice> device)
    {
        CCanDevice* raw = device.get();
        model.AppendChild(std::move(device));
        return raw;
    }
    CCanDevice* AddEmpty(int nodeId)
    {
        auto device = std::make_unique<CCanDevice>(TRUE);
        device->SetNodeId(nodeId);
        return Add(std::move(device));
    }
};

}  // namespace pdotest
