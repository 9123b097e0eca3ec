#pragma once
// The working values of the PLC parameters dialog and its rules: where the
// initial values come from (the device's EDS until the block was confirmed
// once, the block afterwards), the exchange with the controls, the
// start-address and area checks, and what OK writes into the block.
#include <array>
#include <optional>
#include <string>

#include "WinTypes.h"

class CDataExchange;
struct PlcParams;

// Control ids of the dialog.
enum PlcControl {
    IDC_PLC_SLOT = 1119,
    IDC_PLC_PROFILE = 1120,
    IDC_PLC_STOP = 1121,
    IDC_PLC_DELAY = 1135,
    IDC_PLC_DIAGNOSTIC = 1122,
    IDC_PLC_STATE = 1123,
    IDC_PLC_FAILRECOVERY = 1124,
    IDC_PLC_ERRORCONTROL = 1125,
    IDC_PLC_EMERGENCY = 1126,
    IDC_PLC_ALARM = 1068,
    IDC_PLC_MESSAGES = 1137,
    IDC_PLC_MESSAGES_LABEL = 1185,
};

// The eight areas, in the order of the working values.
enum PlcArea {
    InAddr6000 = 0,
    InBlocks6000,
    OutAddr6000,
    OutBlocks6000,
    InAddrA000,
    InBlocksA000,
    OutAddrA000,
    OutBlocksA000,
    kPlcAreaCount
};

struct PlcAreaValue {
    int value = 0;
    int min = 0;
    int max = 0;
};

// The edit and the label of each area.
int PlcAreaControl(int area);
int PlcAreaLabelControl(int area);
// The four start-address edits in the order OK checks them.
constexpr std::array<int, 4> kPlcAddressControls{1127, 1128, 1129, 1130};

// A failed area test: its number (1 to 6), its message and the edit that
// gets the focus.
struct PlcAreaFailure {
    int test;
    std::string message;
    int focusControl;
};

// A refusal of OK: the message, its box style and the edit to focus.
struct PlcRefusal {
    std::string message;
    int style;
    int focusControl;
};

class PlcParamsForm {
public:
    // Reads the initial values: from the owner's EDS (section "Dorvane") while
    // the block was never confirmed, else from the block. A null block gives
    // the EDS defaults.
    PlcParamsForm(const std::string& pathText, PlcParams* block);

    void DoDataExchange(CDataExchange& dx);

    // "Input addr.   6000  (0..1023)" and the like.
    std::string AreaLabel(int area) const;

    // Whether two areas (start, length) overlap, on the low 16 bits of each
    // number.
    static bool Overlap(DWORD firstStart, DWORD firstLength, DWORD secondStart, DWORD secondLength);
    // The first failing area test on these values, if any.
    static std::optional<PlcAreaFailure> AreaCheck(const std::array<int, kPlcAreaCount>& values,
                                                   const std::array<int, kPlcAreaCount>& maxima);
    std::optional<PlcAreaFailure> AreaCheck() const;
    // Whether the text of an address edit names an odd number, read as the
    // file numbers are ("0x" hexadecimal, leading "0" octal).
    static bool IsOddStart(const std::string& text);
    // The profile text as a number: upper-cased, trimmed, hexadecimal.
    static DWORD DeviceProfileNumber(const std::string& text);

    // The checks OK makes after the exchange, given the address edits' texts
    // (in kPlcAddressControls order): the odd test per edit, also on the value
    // that will be stored, then the area check.
    std::optional<PlcRefusal> OkChecks(const std::array<std::string, 4>& addressTexts) const;

    // Writes the working values into the block.
    void WriteBack(PlcParams& block) const;

    PlcParams* block;
    int configuredNodeId = 0;
    int slot = 1, slotMin = 1, slotMax = 32;
    std::array<PlcAreaValue, kPlcAreaCount> area{};
    std::string VectorPath;
    int Baudrate = 1;
    int DeviceType = 0;
    int PLCStopBehavior = 0;
    BYTE startupDelay = 0;
    int SlaveFailRecovery = 1, ErrorControl = 0, EmergencyTelegram = 0, Diagnostic = 1, CANopenState = 0;
    std::string deviceProfileText = "0x00000195";
    DWORD deviceProfile = 0x195;
    int alarmActive = 0;
    int alarmEnabled = 0;
    int messageCount = 1;
};
