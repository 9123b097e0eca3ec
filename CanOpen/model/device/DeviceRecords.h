#pragma once
// What a device learned from its EDS file: the [DeviceInfo] and [FileInfo]
// descriptions, the [SupportedModules] header and the PLC parameter block,
// with the project records the device stores them in.
#include <string>

#include "Archive.h"
#include "WinTypes.h"

class CCanDevice;

// EDS [DeviceInfo].
struct DeviceInfo {
    std::string VendorName;
    int VendorNumber = 0;
    std::string ProductName;
    int ProductNumber = 0;
    int RevisionNumber = 0;
    std::string OrderCode;
    int BaudRate_10 = 0;
    int BaudRate_20 = 0;
    int BaudRate_50 = 0;
    int BaudRate_125 = 0;
    int BaudRate_250 = 0;
    int BaudRate_500 = 0;
    int BaudRate_800 = 0;
    int BaudRate_1000 = 0;
    int SimpleBootUpMaster = 0;
    int SimpleBootUpSlave = 0;
    BYTE Granularity = 0;
    int DynamicChannelsSupported = 0;
    WORD CompactPDO = 0;
    int GroupMessaging = 0;
    BYTE NrOfRXPDO = 0;
    BYTE NrOfTXPDO = 0;
    int LSS_Supported = 0;
    std::string ProductVersion;
    std::string ProductRevision;
    std::string LMT_ManufacturerName;
    std::string LMT_ProductName;
    int ExtendedBootUpMaster = 0;
    int ExtendedBootUpSlave = 0;

    // The record inside the device's project record.
    void Serialize(CArchive& ar);
};

// EDS [FileInfo].
struct FileInfo {
    std::string FileName;
    std::string FileVersion;
    std::string FileRevision;
    std::string EDSVersion;
    std::string Description;
    std::string CreationTime;
    std::string CreationDate;
    std::string CreatedBy;
    std::string ModificationTime;
    std::string ModificationDate;
    std::string ModifiedBy;

    void Serialize(CArchive& ar);
};

// EDS [SupportedModules] header.
struct GsdInfo {
    // Base name of the module description file, without extension.
    std::string GSDFileName;
    int PrmOffset = 0;
    // Index of the device object that carries the module parameters.
    int PrmEntry = 0;

    // The ObjDictKey of sub-index 0 of the PrmEntry object.
    DWORD GetPrmEntryKey() const { return static_cast<DWORD>(PrmEntry) << 16; }

    void Serialize(CArchive& ar);
};

// The PLC parameter block: defaults and limits come from the EDS section
// "Dorvane", the current values from the PLC parameters dialog.
struct PlcParams {
    int Generate_WLD = 0;
    // Node id under which the dialog last confirmed the block; 0 = never.
    int configuredNodeId = 0;
    int Default_SlotNumber = 0, Min_SlotNumber = 0, Max_SlotNumber = 0;
    int Default_InAddr6000 = 0, Min_InAddr6000 = 0, Max_InAddr6000 = 0;
    int Default_InBlocks6000 = 0, Min_InBlocks6000 = 0, Max_InBlocks6000 = 0;
    int Default_OutAddr6000 = 0, Min_OutAddr6000 = 0, Max_OutAddr6000 = 0;
    int Default_OutBlocks6000 = 0, Min_OutBlocks6000 = 0, Max_OutBlocks6000 = 0;
    int Default_InAddrA000 = 0, Min_InAddrA000 = 0, Max_InAddrA000 = 0;
    int Default_InBlocksA000 = 0, Min_InBlocksA000 = 0, Max_InBlocksA000 = 0;
    int Default_OutAddrA000 = 0, Min_OutAddrA000 = 0, Max_OutAddrA000 = 0;
    int Default_OutBlocksA000 = 0, Min_OutBlocksA000 = 0, Max_OutBlocksA000 = 0;
    std::string VectorPath;
    int Baudrate = 0;
    int DeviceType = 0;
    int PLCStopBehavior = 0;
    int SlaveBreakBehavior = 0;
    int SlaveFailRecovery = 0;
    int ErrorControl = 0;
    int EmergencyTelegram = 0;
    int Diagnostic = 0;
    int CANopenState = 0;
    std::string DeviceProfileText;
    int DeviceProfile = 0;
    // Bit 15 alarm active, bit 14 flag, bits 0 to 7 message count.
    WORD MessageWindow = 0;
    std::string plcExtra;
    CCanDevice* owner = nullptr;

    // The block's record (MessageWindow is not part of it: the device stores
    // it separately).
    void Serialize(CArchive& ar);
};
