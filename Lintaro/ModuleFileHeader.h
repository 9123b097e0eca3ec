#pragma once
// The header values of a module description file, one field per keyword, in
// the order the file format lists them.
#include <string>

struct ModuleFileHeader {
    int gsdRevision = 0;              // GSD_Revision
    std::string vendorName;           // Vendor_Name
    std::string modelName;            // Model_Name
    std::string revision;             // Revision
    int identNumber = 0;              // Ident_Number
    int protocolIdent = 0;            // Protocol_Ident
    int stationType = 0;              // Station_Type
    int fmsSupp = 0;                  // FMS_supp
    std::string hardwareRelease;      // Hardware_Release
    std::string softwareRelease;      // Software_Release
    std::string orderNumber;          // OrderNumber
    int supp9_6 = 0;                  // 9.6_supp
    int supp19_2 = 0;                 // 19.2_supp
    int supp45_45 = 0;                // 45.45_supp
    int supp93_75 = 0;                // 93.75_supp
    int supp187_5 = 0;                // 187.5_supp
    int supp500 = 0;                  // 500_supp
    int supp1_5M = 0;                 // 1.5M_supp
    int supp3M = 0;                   // 3M_supp
    int supp6M = 0;                   // 6M_supp
    int supp12M = 0;                  // 12M_supp
    int maxTsdr9_6 = 0;               // MaxTsdr_9.6
    int maxTsdr19_2 = 0;              // MaxTsdr_19.2
    int maxTsdr45_45 = 0;             // MaxTsdr_45.45
    int maxTsdr93_75 = 0;             // MaxTsdr_93.75
    int maxTsdr187_5 = 0;             // MaxTsdr_187.5
    int maxTsdr500 = 0;               // MaxTsdr_500
    int maxTsdr1_5M = 0;              // MaxTsdr_1.5M
    int maxTsdr3M = 0;                // MaxTsdr_3M
    int maxTsdr6M = 0;                // MaxTsdr_6M
    int maxTsdr12M = 0;               // MaxTsdr_12M
    int redundancy = 0;               // Redundancy
    int repeaterCtrlSig = 0;          // Repeater_Ctrl_Sig
    int pins24V = 0;                  // 24V_Pins
    std::string implementationType;   // Implementation_Type
    std::string bitmapDevice;         // Bitmap_Device
    int freezeModeSupp = 0;           // Freeze_Mode_supp
    int syncModeSupp = 0;             // Sync_Mode_supp
    int autoBaudSupp = 0;             // Auto_Baud_supp
    int setSlaveAddSupp = 0;          // Set_Slave_Add_supp
    int minSlaveIntervall = 0;        // Min_Slave_Intervall
    int modularStation = 0;           // Modular_Station
    int maxModule = 0;                // Max_Module
    int maxInputLen = 0;              // Max_Input_Len
    int maxOutputLen = 0;             // Max_Output_Len
    int maxDataLen = 0;               // Max_Data_Len
    int failSafe = 0;                 // Fail_Safe
    int maxDiagDataLen = 0;           // Max_Diag_Data_Len
    int modulOffset = 0;              // Modul_Offset
    std::string slaveFamily;          // Slave_Family
    int maxUserPrmDataLen = 0;        // Max_User_Prm_Data_Len
};
