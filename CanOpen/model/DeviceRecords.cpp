/*
 * Reads and writes four device records through a CArchive. Each Serialize serves both directions,
 * and small helpers choose << or >> by IsStoring. Signed members go through Int as 32-bit DWORDs,
 * strings through Text, and other members through Raw, which uses their own archive operators.
 * Loading reads the fields in the exact order storing wrote them, so reordering, adding or
 * removing a field in any Serialize makes existing archives load into the wrong members.
 */
#include "DeviceRecords.h"

namespace {

// Signed members travel as their 32-bit pattern.
void Int(CArchive& ar, int& value)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(value);
    } else {
        DWORD v = 0;
        ar >> v;
        // A stored -1 travels as 0xFFFFFFFF and reads back as -1.
        value = static_cast<int>(v);
    }
}

void Text(CArchive& ar, std::string& value)
{
    if (ar.IsStoring()) {
        ar << value;
    } else {
        ar >> value;
    }
}

// Raw leaves width and encoding to the member's type, so changing that type changes the record
// layout.
template <class T>
void Raw(CArchive& ar, T& value)
{
    if (ar.IsStoring()) {
        ar << value;
    } else {
        ar >> value;
    }
}

}  // namespace

void DeviceInfo::Serialize(CArchive& ar)
{
    Text(ar, VendorName);
    Int(ar, VendorNumber);
    Text(ar, ProductName);
    Int(ar, ProductNumber);
    Int(ar, RevisionNumber);
    Text(ar, OrderCode);
    // The eight baud-rate members go in this list's order, not in their declaration order.
    for (int* rate : {&BaudRate_10, &BaudRate_20, &BaudRate_50, &BaudRate_125, &BaudRate_250, &BaudRate_500,
                      &BaudRate_800, &BaudRate_1000}) {
        Int(ar, *rate);
    }
    Int(ar, SimpleBootUpMaster);
    Int(ar, SimpleBootUpSlave);
    Raw(ar, Granularity);
    Int(ar, DynamicChannelsSupported);
    Raw(ar, CompactPDO);
    Int(ar, GroupMessaging);
    Raw(ar, NrOfRXPDO);
    Raw(ar, NrOfTXPDO);
    Int(ar, LSS_Supported);
    Text(ar, ProductVersion);
    Text(ar, ProductRevision);
    Text(ar, LMT_ManufacturerName);
    Text(ar, LMT_ProductName);
    Int(ar, ExtendedBootUpMaster);
    Int(ar, ExtendedBootUpSlave);
}

void FileInfo::Serialize(CArchive& ar)
{
    // The eleven texts are written and read in this list's order.
    for (std::string* text : {&FileName, &FileVersion, &FileRevision, &EDSVersion, &Description, &CreationTime,
                              &CreationDate, &CreatedBy, &ModificationTime, &ModificationDate, &ModifiedBy}) {
        Text(ar, *text);
    }
}

void GsdInfo::Serialize(CArchive& ar)
{
    Text(ar, GSDFileName);
    Int(ar, PrmEntry);
    Int(ar, PrmOffset);
}

void PlcParams::Serialize(CArchive& ar)
{
    // The record's order is not the members' order.
    Int(ar, Default_SlotNumber);
    Int(ar, configuredNodeId);
    for (int* value : {&Default_InAddr6000, &Default_InBlocks6000, &Default_OutAddr6000, &Default_OutBlocks6000,
                       &Default_InAddrA000, &Default_InBlocksA000, &Default_OutAddrA000, &Default_OutBlocksA000}) {
        Int(ar, *value);
    }
    Text(ar, VectorPath);
    for (int* value : {&Baudrate, &DeviceType, &PLCStopBehavior, &SlaveBreakBehavior, &SlaveFailRecovery,
                       &ErrorControl, &EmergencyTelegram, &Diagnostic, &CANopenState}) {
        Int(ar, *value);
    }
    Text(ar, DeviceProfileText);
    Int(ar, DeviceProfile);
    Text(ar, plcExtra);
    // Minimum and maximum alternate for each limit, slot number first.
    for (int* value : {&Min_SlotNumber, &Max_SlotNumber, &Min_InAddr6000, &Max_InAddr6000, &Min_InBlocks6000,
                       &Max_InBlocks6000, &Min_OutAddr6000, &Max_OutAddr6000, &Min_OutBlocks6000,
                       &Max_OutBlocks6000, &Min_InAddrA000, &Max_InAddrA000, &Min_InBlocksA000,
                       &Max_InBlocksA000, &Min_OutAddrA000, &Max_OutAddrA000, &Min_OutBlocksA000,
                       &Max_OutBlocksA000}) {
        Int(ar, *value);
    }
    Int(ar, Generate_WLD);
}
