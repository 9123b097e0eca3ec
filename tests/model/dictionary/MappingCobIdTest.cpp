// The COB-ID under which an entry travels: the first connected PDO of its
// device, in the direction the entry can be mapped, that maps it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CanDevice.h"
#include "CanPdo.h"
#include "PDOHolder.h"
#include "TestDictionary.h"

namespace {

CObjDictNode* AddVar(CCanDevice& device, WORD index, WORD sub, int access)
{
    if (device.FindNode(index, 0) == nullptr)
        device.AddNode(new CObjDictNode(index, 0, "Array", 0, OBJ_ARRAY, DT_UNSIGNED8, ACCESS_RW, 0, &device));
    device.AddNode(new CObjDictNode(index, sub, "Var", 0, OBJ_VAR, DT_UNSIGNED8, access, 1, &device));
    return device.FindNode(index, sub);
}

// PDO n of the direction (0 receive, 1 transmit) with its COB-ID text and
// mapping words, made as the import makes it from the dictionary.
void AddPdo(CCanDevice& device, int n, int direction, const std::string& cobId, const std::vector<DWORD>& mapping)
{
    const WORD comm = static_cast<WORD>(0x1400 + 0x400 * direction + n);
    device.AddNode(new CObjDictNode(comm, 0, "Comm", 0, OBJ_RECORD, DT_PDO_COMMUNICATION_PARAMETER, ACCESS_RW, 0,
                                    &device));
    auto* id = new CObjDictNode(comm, 1, "COB-ID", 0, OBJ_VAR, DT_UNSIGNED32, ACCESS_RW, 0, &device);
    id->SetValue(cobId);
    device.AddNode(id);
    const WORD map = static_cast<WORD>(comm + 0x200);
    device.AddNode(new CObjDictNode(map, 0, "Mapping", 0, OBJ_RECORD, DT_PDO_MAPPING, ACCESS_RW, 0, &device));
    for (size_t i = 0; i < mapping.size(); ++i)
        device.AddNode(new CObjDictNode(map, static_cast<WORD>(i + 1), "Entry", static_cast<int>(mapping[i]), OBJ_VAR,
                                        DT_UNSIGNED32, ACCESS_RW, 0, &device));
    device.AddPdo(&device, MakePdoKey(comm, direction), n, direction);
}

TEST(MappingCobId, FirstConnectedPdoOfTheEntrysDirection)
{
    CCanDevice device;
    device.SetNodeId(5);
    CObjDictNode* input = AddVar(device, 0x6000, 1, ACCESS_RO);      // transmit only
    CObjDictNode* output = AddVar(device, 0x6200, 1, ACCESS_RWW);    // receive only
    CObjDictNode* both = AddVar(device, 0x2000, 1, ACCESS_RW);       // receive first
    CObjDictNode* unmapped = AddVar(device, 0x6000, 2, ACCESS_RO);
    CObjDictNode* txOnly = AddVar(device, 0x2001, 1, ACCESS_RW);     // mapped for sending only

    AddPdo(device, 0, 1, "0x80000185", {0x60000108});                // not connected
    AddPdo(device, 1, 1, "0x285", {0x20010108, 0x60000108});
    AddPdo(device, 2, 1, "0x385", {0x60000108});                      // a later one
    AddPdo(device, 0, 0, "0x205", {0x62000108});
    AddPdo(device, 1, 0, "0x80000305", {0x20000108});                 // not connected
    AddPdo(device, 2, 0, "0x405", {0x20000108});

    const struct {
        const CObjDictNode* entry;
        DWORD expected;
    } cases[] = {
        {input, 0x285}, {output, 0x205}, {both, 0x405}, {unmapped, 0}, {txOnly, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.entry->GetMappingCobId(), c.expected) << std::hex << c.entry->GetKey();
}

TEST(MappingCobId, ZeroOutsideADevice)
{
    TestDictionary dict;
    ASSERT_TRUE(dict.AddNode(new CObjDictNode(0x6000, 1, "Var", 0, OBJ_VAR, DT_UNSIGNED8, ACCESS_RO, 1, nullptr)));
    EXPECT_EQ(dict.FindNode(0x6000, 1)->GetMappingCobId(), 0u);
    EXPECT_EQ(CObjDictNode().GetMappingCobId(), 0u);
}

}  // namespace
