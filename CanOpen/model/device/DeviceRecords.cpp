/*
 * Moves each EDS-derived record through Transfer, which both writes and reads, so one sequence of
 * fields serves saving and loading. Changing the order, adding a field or changing a type changes
 * the file layout. The loops over pointer lists only shorten runs of fields of one type and keep
 * the listed order.
 */
#include "DeviceRecords.h"

void DeviceInfo::Serialize(CArchive& ar)
{
    ar.Transfer(VendorName);
    ar.Transfer(VendorNumber);
    ar.Transfer(ProductName);
    ar.Transfer(ProductNumber);
    ar.Transfer(RevisionNumber);
    ar.Transfer(OrderCode);
    // Baud rates are stored in rising order, 10 through 1000.
    for (int* rate : {&BaudRate_10, &BaudRate_20, &BaudRate_50, &BaudRate_125, &BaudRate_250, &BaudRate_500,
                      &BaudRate_800, &BaudRate_1000}) {
        ar.Transfer(*rate);
    }
    ar.Transfer(SimpleBootUpMaster);
    ar.Transfer(SimpleBootUpSlave);
    ar.Transfer(Granularity);
    ar.Transfer(DynamicChannelsSupported);
    ar.Transfer(CompactPDO);
    ar.Transfer(GroupMessaging);
    ar.Transfer(NrOfRXPDO);
    ar.Transfer(NrOfTXPDO);
    ar.Transfer(LSS_Supported);
    ar.Transfer(ProductVersion);
    ar.Transfer(ProductRevision);
    ar.Transfer(LMT_ManufacturerName);
    ar.Transfer(LMT_ProductName);
    ar.Transfer(ExtendedBootUpMaster);
    ar.Transfer(ExtendedBootUpSlave);
}

void FileInfo::Serialize(CArchive& ar)
{
    for (std::string* text : {&FileName, &FileVersion, &FileRevision, &EDSVersion, &Description, &CreationTime,
                              &CreationDate, &CreatedBy, &ModificationTime, &ModificationDate, &ModifiedBy}) {
        ar.Transfer(*text);
    }
}

void GsdInfo::Serialize(CArchive& ar)
{
    ar.Transfer(GSDFileName);
    // PrmEntry is written before PrmOffset, the reverse of the declaration order.
    ar.Transfer(PrmEntry);
    ar.Transfer(PrmOffset);
}

void PlcParams::Serialize(CArchive& ar)
{
    // The record's order is not the members' order.
    ar.Transfer(Default_SlotNumber);
    // configuredNodeId sits between the slot default and the eight address and block defaults.
    ar.Transfer(configuredNodeId);
    for (int* value : {&Default_InAddr6000, &Default_InBlocks6000, &Default_OutAddr6000, &Default_OutBlocks6000,
                       &Default_InAddrA000, &Default_InBlocksA000, &Default_OutAddrA000, &Default_OutBlocksA000}) {
        ar.Transfer(*value);
    }
    ar.Transfer(VectorPath);
    for (int* value : {&Baudrate, &DeviceType, &PLCStopBehavior, &SlaveBreakBehavior, &SlaveFailRecovery,
                       &ErrorControl, &EmergencyTelegram, &Diagnostic, &CANopenState}) {
        ar.Transfer(*value);
    }
    ar.Transfer(DeviceProfileText);
    ar.Transfer(DeviceProfile);
    ar.Transfer(plcExtra);
    // All eighteen limits follow, min then max for each field, after the current values and
    // profile texts.
    for (int* value : {&Min_SlotNumber, &Max_SlotNumber, &Min_InAddr6000, &Max_InAddr6000, &Min_InBlocks6000,
                       &Max_InBlocks6000, &Min_OutAddr6000, &Max_OutAddr6000, &Min_OutBlocks6000,
                       &Max_OutBlocks6000, &Min_InAddrA000, &Max_InAddrA000, &Min_InBlocksA000,
                       &Max_InBlocksA000, &Min_OutAddrA000, &Max_OutAddrA000, &Min_OutBlocksA000,
                       &Max_OutBlocksA000}) {
        ar.Transfer(*value);
    }
    // Last in the record, although declared first; MessageWindow and owner are not transferred
    // here.
    ar.Transfer(Generate_WLD);
}
