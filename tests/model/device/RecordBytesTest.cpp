// Project records of groups, devices, modules and the network, checked byte
// for byte against their layouts, and device records of every older version.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppMessages.h"
#include "CanDevice.h"
#include "CanGroup.h"
#include "CanModule.h"
#include "CanNetworkVar.h"
#include "CanOpen3Model.h"
#include "LogCapture.h"
#include "ObjDictNode.h"

namespace {

// With this path the records carry their full parts. With an empty path a group stores only up to
// its node base, as GroupInMemoryKeepsOnlyTheNodeBase shows.
const std::string kProjectPath = "/projects/line4.dvx";

// EDS files are taken from the source tree so the imports do not depend on the working directory.
std::string EdsFile(const std::string& name) { return std::string(DORVANE_SOURCE_DIR) + "/CanOpen/EDS/" + name; }

// Expected bytes, written from the layouts.
struct Bytes {
    // Bytes in the order the archive writes them. Each helper returns *this so a layout can be
    // written as one chain.
    std::vector<BYTE> v;

    Bytes& B(BYTE b)
    {
        v.push_back(b);
        return *this;
    }
    // Low byte first: W(0x0705) appends 05 07.
    Bytes& W(WORD w)
    {
        v.push_back(static_cast<BYTE>(w));
        v.push_back(static_cast<BYTE>(w >> 8));
        return *this;
    }
    Bytes& D(DWORD d)
    {
        // Low byte first: D(0x195) appends 95 01 00 00.
        for (int i = 0; i < 4; ++i) v.push_back(static_cast<BYTE>(d >> (8 * i)));
        return *this;
    }
    // A text below 255 characters: one length byte, no terminator.
    Bytes& S(const std::string& s)
    {
        v.push_back(static_cast<BYTE>(s.size()));
        v.insert(v.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& Raw(const std::vector<BYTE>& bytes)
    {
        v.insert(v.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // A new class tag: 0xFFFF, schema, name length, name.
    Bytes& Class(const std::string& name, WORD schema)
    {
        // For example, Class("CCanGroup", 2) gives FF FF 02 00 09 00 followed by the nine name
        // characters.
        W(0xFFFF).W(schema).W(static_cast<WORD>(name.size()));
        v.insert(v.end(), name.begin(), name.end());
        return *this;
    }
    // The diagram part of a node that was never attached: no id, no bounds,
    // no ports, no children, no symbol.
    Bytes& BareNodeKitPart(DWORD id = 0)
    {
        // The id argument is the only field that varies. DeviceRecord passes 5 so its kit part
        // differs from a group's.
        D(1).D(id).D(0).S("").B(0).D(0).D(0).D(0).D(0).B(0).D(0).D(0);
        return D(0);  // symbol id
    }
};

// Calls Serialize directly, so no class tag is written. StoreObject goes through WriteObject,
// which puts the class tag first, as the group tests expect.
template <class T>
std::vector<BYTE> StoreRecord(T& object, const std::string& path = {})
{
    CArchive ar(CArchive::store, {}, path);
    object.Serialize(ar);
    return ar.Bytes();
}

std::vector<BYTE> StoreObject(const CObject& object, const std::string& path)
{
    CArchive ar(CArchive::store, {}, path);
    ar.WriteObject(&object);
    return ar.Bytes();
}

// Reads through the archive's class-checked ReadObject and hands back ownership. `left` reports
// the unread bytes so tests can demand that the whole record was consumed.
template <class T>
std::unique_ptr<T> ReadObject(const std::vector<BYTE>& bytes, const std::string& path, size_t* left = nullptr)
{
    CArchive ar(CArchive::load, bytes, path);
    std::unique_ptr<CObject> object(ar.ReadObject(&T::classRuntime));
    if (left) *left = ar.Remaining();
    return std::unique_ptr<T>(static_cast<T*>(object.release()));
}

std::vector<BYTE> Tail(const std::vector<BYTE>& bytes, size_t n)
{
    // When n is larger than the data, the whole vector is returned, so a store that is too short
    // fails the comparison instead of reading out of range.
    return n > bytes.size() ? bytes : std::vector<BYTE>(bytes.end() - static_cast<std::ptrdiff_t>(n), bytes.end());
}

std::unique_ptr<CCanDevice> Imported(const std::string& file)
{
    // The node id is set to 4 before ReloadEds fills the device from the EDS file.
    auto device = std::make_unique<CCanDevice>(TRUE);
    device->SetNodeId(4);
    device->ReloadEds(EdsFile(file));
    return device;
}

class RecordTest : public ::testing::Test {
protected:
    LogCapture log;  // keeps the import's rows off disk
};

}  // namespace

TEST_F(RecordTest, GroupWithDefaults)
{
    // Stored with the project path, a group writes its class tag, the bare kit part, the node base
    // and then its own part. Reading the same bytes restores the name, comment, flag and kind.
    CCanGroup group(0, TRUE);
    Bytes expected;
    expected.Class("CCanGroup", 2).BareNodeKitPart();
    expected.D(0).D(1);                          // node base: reserved, configured
    expected.D(0).S("TARN PLC").S(" ");          // group: reserved, name, comment
    EXPECT_EQ(StoreObject(group, kProjectPath), expected.v);

    auto back = ReadObject<CCanGroup>(expected.v, kProjectPath);
    EXPECT_EQ(back->GetName(), "TARN PLC");
    EXPECT_EQ(back->GetComment(), " ");
    EXPECT_EQ(back->IsConfigured(), 1);
    EXPECT_EQ(back->GetNodeKind(), CCanComponent::KindGroup);
}

TEST_F(RecordTest, GroupInMemoryKeepsOnlyTheNodeBase)
{
    CCanGroup group(0, TRUE);
    Bytes expected;
    expected.Class("CCanGroup", 2).BareNodeKitPart().D(0).D(1);
    const std::vector<BYTE> bytes = StoreObject(group, "");
    EXPECT_EQ(bytes, expected.v);

    // `left` starts at 1, so the later zero check proves ReadObject actually wrote it.
    size_t left = 1;
    auto back = ReadObject<CCanGroup>(bytes, "", &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(back->GetName(), "");
    EXPECT_EQ(back->GetComment(), "");
    EXPECT_EQ(back->IsConfigured(), 1);
}

// Only a stored 1 reads back as configured; both 0 and 2 read back as 0.
TEST_F(RecordTest, ConfiguredReadsBackOnlyFromOne)
{
    for (DWORD stored : {0u, 1u, 2u}) {
        Bytes record;
        record.Class("CCanComponent", 2).BareNodeKitPart().D(0).D(stored);
        auto back = ReadObject<CCanComponent>(record.v, kProjectPath);
        EXPECT_EQ(back->IsConfigured(), stored == 1 ? 1 : 0) << stored;
    }
}

// Expected parameters for a device imported from an EDS file with no PLC section. The device
// profile appears twice, as text and as the number 0x195.
TEST_F(RecordTest, PlcParamsAfterAnImportWithoutPlcSection)
{
    auto device = Imported("TARN_DIO16.eds");
    Bytes expected;
    expected.D(1).D(0);                                  // Default_SlotNumber, configuredNodeId
    for (DWORD d : {16u, 16u, 16u, 16u, 128u, 80u, 128u, 80u}) expected.D(d);
    expected.S("");                                      // VectorPath
    for (DWORD d : {0u, 0u, 0u, 0u, 1u, 0u, 0u, 1u, 0u}) expected.D(d);  // Baudrate .. CANopenState
    expected.S("0x00000195").D(0x195).S("");             // DeviceProfileText, DeviceProfile, plcExtra
    // Eighteen DWORDs, a minimum then a maximum for each limited field, in the order the PlcParams
    // limit fields are declared.
    for (DWORD d : {1u, 32u, 0u, 1023u, 0u, 16u, 0u, 1023u, 0u, 16u, 0u, 1023u, 0u, 80u, 0u, 1023u, 0u, 80u}) {
        expected.D(d);                                   // limit pairs
    }
    expected.D(0);                                       // Generate_WLD
    EXPECT_EQ(StoreRecord(device->GetPlcParams()), expected.v);
}

TEST_F(RecordTest, EmptyModule)
{
    CCanModule module;
    Bytes expected;
    expected.D(0).D(0).W(0).W(0).B(0).B(0).S("").S("");  // reserved .. orderCode
    expected.W(0).W(0).W(0).W(0);                         // spare maps and comments
    expected.D(0).D(0);                                   // fixed objects, sub-extends
    EXPECT_EQ(StoreRecord(module), expected.v);
}

// Only the end of the stored device is checked: the marker text, a zero variable count, nine
// dummy-usage pairs for keys 1 to 9, and an empty tools count.
TEST_F(RecordTest, DeviceRecordEndsWithMarkerNetworkVariablesDummyUsageAndTools)
{
    auto device = Imported("TARN_DIO16.eds");
    Bytes expected;
    expected.S("end of object").D(0);  // no network variables
    expected.W(9);
    const WORD dummy[] = {0, 1, 1, 1, 1, 1, 1, 0, 0};
    // Each pair is the key then its value. For k = 2 this appends 02 00 01 00.
    for (WORD k = 1; k <= 9; ++k) expected.W(k).W(dummy[k - 1]);
    expected.W(0);  // tools, always empty
    const std::vector<BYTE> bytes = StoreObject(*device, kProjectPath);
    EXPECT_EQ(Tail(bytes, expected.v.size()), expected.v);
    // The marker has a one-byte length.
    EXPECT_EQ(expected.v[0], 13);
}

TEST_F(RecordTest, ModelTailKeepsItsOrder)
{
    CCanOpen3Model model;
    // Each field gets a distinct value from 2 to 11, so a field written in the wrong place shows
    // up in the tail.
    model.disableUnusedPdo = 2;
    model.saveOnlyDifference = 3;
    model.syncGlobal = 4;
    model.includeMappable = 5;
    model.reserved1 = 6;
    model.syncWindowLength = 7;
    model.syncCyclePeriod = 8;
    model.baudRate = 9;
    model.reserved2 = 10;
    model.reserved3 = 11;
    model.description = "desc";
    model.language = "German";
    model.reservedText = "rt";
    model.exportReadOnly = 1;  // not stored

    Bytes tail;
    tail.D(0);  // version
    for (DWORD d : {2u, 3u, 4u, 5u, 6u, 7u, 8u, 10u, 11u, 9u}) tail.D(d);  // baud rate after the reserved words
    tail.S("desc").S("German").S("rt");
    const std::vector<BYTE> bytes = StoreRecord(model, kProjectPath);
    // The tail ends with three texts, so its length follows from their lengths. The record's start
    // is not compared here.
    EXPECT_EQ(Tail(bytes, tail.v.size()), tail.v);

    CCanOpen3Model back;
    // Reading the stored record back must consume every byte. exportReadOnly comes back 0, which
    // confirms it is not part of the record.
    CArchive ar(CArchive::load, bytes, kProjectPath);
    back.Serialize(ar);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(back.baudRate, 9u);
    EXPECT_EQ(back.reserved2, 10u);
    EXPECT_EQ(back.reserved3, 11u);
    EXPECT_EQ(back.syncCyclePeriod, 8u);
    EXPECT_EQ(back.language, "German");
    EXPECT_EQ(back.exportReadOnly, 0u);
    EXPECT_EQ(back.GetName(), "Model");
}

// ---- device records of every version ------------------------------------

namespace {

constexpr DWORD kDictKey = 0x10000000;  // 0x1000 sub 0

// One dictionary entry, stored without a class tag. It is embedded raw in the device records right
// after its key.
std::vector<BYTE> EntryRecord()
{
    CObjDictNode entry(0x1000, 0, "Device type", 0x191, OBJ_VAR, DT_UNSIGNED32, ACCESS_RO, 0, nullptr);
    return StoreRecord(entry);
}

// The DeviceInfo, FileInfo, PlcParams and GsdInfo records, written by hand
// from their layouts with a different value in every field, so a field read
// into its neighbour shows.
void DeviceInfoRecord(Bytes& b)
{
    // Every field gets a different value so that a field read into its neighbour shows. The values
    // are the ones ExpectDeviceInfo checks.
    b.S("Vendor").D(0x101).S("Old I/O").D(0x102).D(0x103).S("Order");
    for (DWORD rate = 0x110; rate <= 0x117; ++rate) b.D(rate);  // BaudRate_10 .. BaudRate_1000
    b.D(0x120).D(0x121);                                          // SimpleBootUpMaster, SimpleBootUpSlave
    // Granularity is a single byte and CompactPDO a WORD, so these values keep low bytes that
    // differ from the DWORD fields around them.
    b.B(0x22).D(0x123).W(0x124).D(0x125);  // Granularity, DynamicChannels, CompactPDO, GroupMessaging
    b.B(0x26).B(0x27).D(0x128);            // NrOfRXPDO, NrOfTXPDO, LSS_Supported
    b.S("version").S("revision").S("LMT maker").S("LMT product").D(0x129).D(0x12A);
}

void ExpectDeviceInfo(const DeviceInfo& info)
{
    EXPECT_EQ(info.VendorName, "Vendor");
    EXPECT_EQ(info.VendorNumber, 0x101);
    EXPECT_EQ(info.ProductName, "Old I/O");
    EXPECT_EQ(info.ProductNumber, 0x102);
    EXPECT_EQ(info.RevisionNumber, 0x103);
    EXPECT_EQ(info.OrderCode, "Order");
    const int rates[] = {info.BaudRate_10,  info.BaudRate_20,  info.BaudRate_50,  info.BaudRate_125,
                         info.BaudRate_250, info.BaudRate_500, info.BaudRate_800, info.BaudRate_1000};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(rates[i], 0x110 + i) << "baud rate " << i;
    EXPECT_EQ(info.SimpleBootUpMaster, 0x120);
    EXPECT_EQ(info.SimpleBootUpSlave, 0x121);
    EXPECT_EQ(info.Granularity, 0x22);
    EXPECT_EQ(info.DynamicChannelsSupported, 0x123);
    EXPECT_EQ(info.CompactPDO, 0x124);
    EXPECT_EQ(info.GroupMessaging, 0x125);
    EXPECT_EQ(info.NrOfRXPDO, 0x26);
    EXPECT_EQ(info.NrOfTXPDO, 0x27);
    EXPECT_EQ(info.LSS_Supported, 0x128);
    EXPECT_EQ(info.ProductVersion, "version");
    EXPECT_EQ(info.ProductRevision, "revision");
    EXPECT_EQ(info.LMT_ManufacturerName, "LMT maker");
    EXPECT_EQ(info.LMT_ProductName, "LMT product");
    EXPECT_EQ(info.ExtendedBootUpMaster, 0x129);
    EXPECT_EQ(info.ExtendedBootUpSlave, 0x12A);
}

// The eleven FileInfo texts in stored order. FileInfoRecord writes them and ExpectFileInfo
// compares against the same array.
const char* const kFileInfoTexts[] = {"name",     "version",  "revision", "4.0",      "description", "10:00AM",
                                      "03-14-07", "creator",  "11:00PM",  "04-15-08", "modifier"};

void FileInfoRecord(Bytes& b)
{
    for (const char* text : kFileInfoTexts) b.S(text);
}

void ExpectFileInfo(const FileInfo& file)
{
    const std::string* fields[] = {&file.FileName,     &file.FileVersion,      &file.FileRevision, &file.EDSVersion,
                                   &file.Description,  &file.CreationTime,     &file.CreationDate, &file.CreatedBy,
                                   &file.ModificationTime, &file.ModificationDate, &file.ModifiedBy};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(*fields[i], kFileInfoTexts[i]) << "FileInfo field " << i;
}

void PlcParamsRecord(Bytes& b)
{
    // Values run from 0x201 to 0x227 in stored order, so each field's value gives its position.
    // For example, the first default is checked as 0x203 + 0.
    b.D(0x201).D(0x202);                                // Default_SlotNumber, configuredNodeId
    for (DWORD d = 0x203; d <= 0x20A; ++d) b.D(d);      // the eight defaults
    b.S("C:\\v");                                       // VectorPath
    for (DWORD d = 0x20B; d <= 0x213; ++d) b.D(d);      // Baudrate .. CANopenState
    b.S("profile").D(0x214).S("extra");                 // DeviceProfileText, DeviceProfile, plcExtra
    for (DWORD d = 0x215; d <= 0x226; ++d) b.D(d);      // the limit pairs
    b.D(0x227);                                         // Generate_WLD
}

void ExpectPlcParams(const PlcParams& p)
{
    EXPECT_EQ(p.Default_SlotNumber, 0x201);
    EXPECT_EQ(p.configuredNodeId, 0x202);
    const int defaults[] = {p.Default_InAddr6000, p.Default_InBlocks6000, p.Default_OutAddr6000,
                            p.Default_OutBlocks6000, p.Default_InAddrA000, p.Default_InBlocksA000,
                            p.Default_OutAddrA000, p.Default_OutBlocksA000};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(defaults[i], 0x203 + i) << "default " << i;
    EXPECT_EQ(p.VectorPath, "C:\\v");
    // Nine behaviour fields from Baudrate to CANopenState, expected as 0x20B to 0x213 in this
    // order.
    const int behaviours[] = {p.Baudrate,     p.DeviceType,        p.PLCStopBehavior, p.SlaveBreakBehavior,
                              p.SlaveFailRecovery, p.ErrorControl, p.EmergencyTelegram, p.Diagnostic,
                              p.CANopenState};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(behaviours[i], 0x20B + i) << "behaviour " << i;
    EXPECT_EQ(p.DeviceProfileText, "profile");
    EXPECT_EQ(p.DeviceProfile, 0x214);
    EXPECT_EQ(p.plcExtra, "extra");
    const int limits[] = {p.Min_SlotNumber,    p.Max_SlotNumber,    p.Min_InAddr6000,    p.Max_InAddr6000,
                          p.Min_InBlocks6000,  p.Max_InBlocks6000,  p.Min_OutAddr6000,   p.Max_OutAddr6000,
                          p.Min_OutBlocks6000, p.Max_OutBlocks6000, p.Min_InAddrA000,    p.Max_InAddrA000,
                          p.Min_InBlocksA000,  p.Max_InBlocksA000,  p.Min_OutAddrA000,   p.Max_OutAddrA000,
                          p.Min_OutBlocksA000, p.Max_OutBlocksA000};
    for (int i = 0; i < 18; ++i) EXPECT_EQ(limits[i], 0x215 + i) << "limit " << i;
    EXPECT_EQ(p.Generate_WLD, 0x227);
}

void GsdInfoRecord(Bytes& b) { b.S("mods").D(0x3000).D(0x11); }  // GSDFileName, PrmEntry, PrmOffset

// A device record of the given version, written by hand from the layout.
std::vector<BYTE> DeviceRecord(DWORD version)
{
    Bytes b;
    // Kit part with id 5, then the node base: reserved 0 and configured 1. The version DWORD
    // follows immediately.
    b.Class("CCanDevice", 2).BareNodeKitPart(5).D(0).D(1);
    // After the version come the EDS path, node id 5, the picture file, two dialog texts and
    // DictChanged 0.
    b.D(version).S("/eds/old.eds").D(5).S("pic.bmp").S("first").S("second").D(0);
    for (DWORD r : {1u, 2u, 3u, 4u, 5u}) b.D(r);
    FileInfoRecord(b);
    DeviceInfoRecord(b);
    PlcParamsRecord(b);
    GsdInfoRecord(b);
    b.D(1000).D(0);  // groupId, reserved
    // The message window WORD exists only from version 4 on; for earlier versions it reads back as
    // 0.
    if (version >= 4) b.W(0x8003);
    // The dictionary: a count of 1, the entry's key, then the entry's record.
    b.D(1).D(kDictKey).Raw(EntryRecord());
    // The modules block exists from version 1: a count of 1, module number 3 as a WORD, then the
    // module's record.
    if (version >= 1) {
        CCanModule module;
        b.D(1).W(3).Raw(StoreRecord(module));
    }
    // The module parameter lists exist only from version 2.
    if (version >= 2) {
        b.D(1).D(0x00020003);                      // one entry: module 3 in slot 3
        b.D(1).D(0x20000000).S("Old name");        // one fixed parameter
        b.D(1).D(0x30000000).D(2).D(0x30000100).D(0x30000200);  // one sub-extend with two entries
    }
    b.S("end of object");
    // One network variable: a count, its key 0x0705 as a WORD, then its own record. Only Type, Dir
    // and RangeFrom are set.
    NetVarSegment seg;
    seg.Type = 7;
    seg.Dir = 5;
    seg.RangeFrom = 0xA680;
    CCanNetworkVar var(seg);
    b.D(1).W(0x0705).Raw(StoreRecord(var));
    b.W(1).W(1).W(7);              // dummyUsage {1: 7}
    b.W(1).W(9).D(0xDEADBEEF);     // a tools entry from elsewhere: read and dropped
    return b.v;
}

}  // namespace

// Each record alone: read from the hand-written bytes into every field, and
// written back to the same bytes.
TEST_F(RecordTest, DescriptionAndPlcRecordsReadEveryFieldFromItsPlace)
{
    // Each record is read from its own archive with no path. A remainder of 0 proves the record
    // consumes exactly the bytes written for it.
    auto read = [](const Bytes& bytes, auto& record) {
        CArchive ar(CArchive::load, bytes.v);
        record.Serialize(ar);
        EXPECT_EQ(ar.Remaining(), 0u);
    };
    Bytes deviceBytes, fileBytes, plcBytes;
    DeviceInfoRecord(deviceBytes);
    FileInfoRecord(fileBytes);
    PlcParamsRecord(plcBytes);
    DeviceInfo info;
    FileInfo file;
    PlcParams plc;
    read(deviceBytes, info);
    read(fileBytes, file);
    read(plcBytes, plc);
    ExpectDeviceInfo(info);
    ExpectFileInfo(file);
    ExpectPlcParams(plc);
    // Storing each record again must give the same bytes, so load and store follow one layout.
    EXPECT_EQ(StoreRecord(info), deviceBytes.v);
    EXPECT_EQ(StoreRecord(file), fileBytes.v);
    EXPECT_EQ(StoreRecord(plc), plcBytes.v);
}

class DeviceVersionTest : public RecordTest, public ::testing::WithParamInterface<DWORD> {};

TEST_P(DeviceVersionTest, ReadsEveryField)
{
    const DWORD version = GetParam();
    // `left` starts at 1 so that the zero check below proves the read consumed the whole record.
    size_t left = 1;
    auto device = ReadObject<CCanDevice>(DeviceRecord(version), kProjectPath, &left);
    EXPECT_EQ(left, 0u);

    EXPECT_EQ(device->GetEdsPath(), "/eds/old.eds");
    EXPECT_EQ(device->GetNodeId(), 5);
    EXPECT_EQ(device->GetPictureFile(), "pic.bmp");
    EXPECT_EQ(device->GetDialogText1(), "first");
    EXPECT_EQ(device->GetDialogText2(), "second");
    EXPECT_EQ(device->GetDictChanged(), 0);
    ExpectFileInfo(device->GetFileInfo());
    ExpectDeviceInfo(device->GetDeviceInfo());
    ExpectPlcParams(device->GetPlcParams());
    // Loading sets the PlcParams owner to the device that was read.
    EXPECT_EQ(device->GetPlcParams().owner, device.get());
    EXPECT_EQ(device->GetGsdInfo().GSDFileName, "mods");
    EXPECT_EQ(device->GetGsdInfo().PrmEntry, 0x3000);
    EXPECT_EQ(device->GetGsdInfo().PrmOffset, 0x11);
    EXPECT_EQ(device->GetGroupId(), 1000);
    // The message window is 0x8003 only when version 4 or later wrote it.
    EXPECT_EQ(device->GetPlcParams().MessageWindow, version >= 4 ? 0x8003 : 0);
    EXPECT_EQ(device->GetImportFlag(), 0u);

    ASSERT_EQ(device->size(), 1u);
    const CObjDictNode* entry = device->FindNodeByKey(kDictKey);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetParameterName(), "Device type");

    EXPECT_EQ(device->GetModules().size(), version >= 1 ? 1u : 0u);
    if (version >= 1) {
        EXPECT_EQ(device->GetModules().count(3), 1u);
    }

    const ModuleParamList& params = device->GetModuleParams();
    ASSERT_EQ(params.size(), version >= 2 ? 1u : 0u);
    if (version >= 2) {
        const ModuleParamSet& set = params.front().second;
        EXPECT_EQ(params.front().first, 0x00020003u);
        ASSERT_EQ(set.fixedParams.size(), 1u);
        EXPECT_EQ(set.fixedParams.front().first, 0x20000000u);
        EXPECT_EQ(set.fixedParams.front().second.savedName, "Old name");
        // Loaded fixed parameters and sub-extend entries keep their keys and saved names, but
        // their entry pointers stay null.
        EXPECT_EQ(set.fixedParams.front().second.entry, nullptr);
        ASSERT_EQ(set.subExtParams.size(), 1u);
        const SubExtEntryList& inner = set.subExtParams.front().second;
        ASSERT_EQ(inner.size(), 2u);
        EXPECT_EQ(inner.front().first, 0x30000100u);
        EXPECT_EQ(inner.back().first, 0x30000200u);
        EXPECT_EQ(inner.front().second, nullptr);
    }

    ASSERT_EQ(device->GetNetVars().size(), 1u);
    EXPECT_EQ(device->GetNetVars().begin()->first, 0x0705);
    EXPECT_EQ(device->GetNetVars().begin()->second->RangeFrom, 0xA680);
    EXPECT_EQ(device->GetDummyUsage(), (std::map<WORD, WORD>{{1, 7}}));
}

// Versions 0 to 4 are readable; DeviceRecordOfALaterVersionIsRefused shows that 5 is refused.
INSTANTIATE_TEST_SUITE_P(Versions, DeviceVersionTest, ::testing::Values(0u, 1u, 2u, 3u, 4u));

TEST_F(RecordTest, DeviceRecordOfALaterVersionIsRefused)
{
    std::vector<BYTE> bytes = DeviceRecord(4);
    // The version follows the kit part and the node base of the record.
    Bytes prefix;
    prefix.Class("CCanDevice", 2).BareNodeKitPart(5).D(0).D(1);
    // The byte right after the node base is the low byte of the version DWORD. Setting it to 5
    // turns the record into version 5, and reading it must throw ArchiveError.
    bytes[prefix.v.size()] = 5;
    CArchive ar(CArchive::load, bytes, kProjectPath);
    EXPECT_THROW(ar.ReadObject(&CCanDevice::classRuntime), ArchiveError);
}

TEST_F(RecordTest, DeviceWithModulesAndNetworkVariablesStoresWhatItReads)
{
    // Each file is imported, given a message window and one module parameter, stored, and read
    // back. The read must consume everything and store to identical bytes.
    for (const char* file : {"TARN_MBC8.eds", "TARN_HMI_NV.eds", "TARN_PLC_M1.eds"}) {
        auto device = Imported(file);
        device->GetPlcParams().MessageWindow = 0xC005;
        ModuleParamSet set;
        set.fixedParams.push_back({0x21000000, FixedParamInfo{nullptr, "Was"}});
        device->GetModuleParams().push_back({0x00010002, set});
        const std::vector<BYTE> bytes = StoreObject(*device, kProjectPath);

        size_t left = 1;
        auto back = ReadObject<CCanDevice>(bytes, kProjectPath, &left);
        EXPECT_EQ(left, 0u) << file;
        EXPECT_EQ(StoreObject(*back, kProjectPath), bytes) << file;
        EXPECT_EQ(back->GetModules().size(), device->GetModules().size()) << file;
        EXPECT_EQ(back->GetNetVars().size(), device->GetNetVars().size()) << file;
        EXPECT_EQ(back->GetPlcParams().MessageWindow, 0xC005) << file;
        for (const auto& [number, module] : back->GetModules()) {
            // Fixed objects of modules in the read-back device must be owned by that device, not
            // by the one they were stored from.
            for (const auto& [key, entry] : module->GetFixedObjects()) EXPECT_EQ(entry->GetOwner(), back.get());
        }
    }
}
