/*
 * Holds the PLC parameter dialog's working values and decides where they start from, how they are
 * checked and how they are stored. The constructor fills them from built-in defaults, then from
 * the owning device's EDS section, then, once the block carries a nonzero configured node id, from
 * the block itself. DoDataExchange moves them to and from the controls, OkChecks tests the saved
 * values together with the address edits' texts, and WriteBack copies them into the block, node id
 * included. The eight areas are driven by parallel tables indexed by PlcArea, so every table must
 * keep that order.
 */
#include "PlcParamsForm.h"

#include <algorithm>
#include <cctype>

#include "CanDevice.h"
#include "CanTypes.h"
#include "DataExchange.h"
#include "DeviceRecords.h"
#include "EdsIni.h"
#include "MessageBox.h"
#include "ProfileFile.h"
#include "StringTable.h"
#include "WinCrt.h"

namespace {

// Edit ids in PlcArea order, so the start edits are not consecutive: InAddr6000 is 1127,
// OutAddr6000 1129, InAddrA000 1128 and OutAddrA000 1130.
constexpr int kAreaControls[kPlcAreaCount] = {1127, 1131, 1129, 1132, 1128, 1133, 1130, 1134};
constexpr int kAreaLabels[kPlcAreaCount] = {1186, 1187, 1188, 1189, 1190, 1191, 1192, 1193};
// AreaLabel appends "min..max)" to these prefixes.
const char* const kAreaPrefixes[kPlcAreaCount] = {
    "Input addr.   6000  (", "Input blocks  6000  (", "Output addr.  6000  (", "Output blocks 6000  (",
    "Input addr.   A000  (", "Input blocks  A000  (", "Output addr.  A000  (", "Output blocks A000  ("};
// Each key gets "Default_", "Min_" or "Max_" in front to form the EDS key; the same three names
// are the PlcParams fields listed in kAreaFields.
const char* const kAreaKeys[kPlcAreaCount] = {"InAddr6000", "InBlocks6000", "OutAddr6000", "OutBlocks6000",
                                              "InAddrA000", "InBlocksA000", "OutAddrA000", "OutBlocksA000"};
// Used when the EDS lacks a key or there is no owner; minima default to 0.
constexpr int kAreaDefaults[kPlcAreaCount] = {16, 16, 16, 16, 128, 80, 128, 80};
constexpr int kAreaMaxDefaults[kPlcAreaCount] = {1023, 16, 1023, 16, 1023, 80, 1023, 80};

// The block's fields of each area: value, min, max.
struct AreaFields {
    int PlcParams::*value;
    int PlcParams::*min;
    int PlcParams::*max;
};
// Member pointers let the constructor and WriteBack copy all eight value, min and max triples in
// one loop each; rows must stay in PlcArea order.
const AreaFields kAreaFields[kPlcAreaCount] = {
    {&PlcParams::Default_InAddr6000, &PlcParams::Min_InAddr6000, &PlcParams::Max_InAddr6000},
    {&PlcParams::Default_InBlocks6000, &PlcParams::Min_InBlocks6000, &PlcParams::Max_InBlocks6000},
    {&PlcParams::Default_OutAddr6000, &PlcParams::Min_OutAddr6000, &PlcParams::Max_OutAddr6000},
    {&PlcParams::Default_OutBlocks6000, &PlcParams::Min_OutBlocks6000, &PlcParams::Max_OutBlocks6000},
    {&PlcParams::Default_InAddrA000, &PlcParams::Min_InAddrA000, &PlcParams::Max_InAddrA000},
    {&PlcParams::Default_InBlocksA000, &PlcParams::Min_InBlocksA000, &PlcParams::Max_InBlocksA000},
    {&PlcParams::Default_OutAddrA000, &PlcParams::Min_OutAddrA000, &PlcParams::Max_OutAddrA000},
    {&PlcParams::Default_OutBlocksA000, &PlcParams::Min_OutBlocksA000, &PlcParams::Max_OutBlocksA000},
};

// The area tests 1 to 4: start + 4 x blocks above the start's maximum. The
// sum is taken in 64 bits so that absurd limits cannot wrap into a pass.
bool Exceeds(int start, int blocks, int max)
{
    // Each operand is first taken as DWORD, so a negative start or block count becomes a large
    // unsigned number and fails. Example: start 1000, 6 blocks, maximum 1023 gives 1000 + 24 =
    // 1024, above 1023, so it exceeds; 5 blocks give 1020 and pass.
    const std::uint64_t end = std::uint64_t{static_cast<DWORD>(start)} + 4 * std::uint64_t{static_cast<DWORD>(blocks)};
    return end > static_cast<DWORD>(max);
}

}  // namespace

// -1 for any area outside 0 to kPlcAreaCount - 1.
int PlcAreaControl(int area) { return area >= 0 && area < kPlcAreaCount ? kAreaControls[area] : -1; }
int PlcAreaLabelControl(int area) { return area >= 0 && area < kPlcAreaCount ? kAreaLabels[area] : -1; }

PlcParamsForm::PlcParamsForm(const std::string& pathText, PlcParams* b) : block(b)
{
    // Built-in defaults come first, so a null block or a block without owner still leaves every
    // area with a value, a minimum of 0 and a maximum.
    for (int i = 0; i < kPlcAreaCount; ++i) area[i] = {kAreaDefaults[i], 0, kAreaMaxDefaults[i]};
    const CCanDevice* owner = block ? block->owner : nullptr;
    if (owner != nullptr) {
        // Numbers are read as the device's own PLC section reader reads them,
        // so the dialog and the exported block agree on every notation.
        const std::string section = "Dorvane";
        const std::string& eds = owner->GetEdsPath();
        // The file and the section are looked up once for the thirty-odd keys.
        const EdsSectionReader reader(section, eds);
        // Each key falls back to the given default when the reader has no number for it.
        auto number = [&](const std::string& key, int def) { return reader.Int(key, def); };
        slot = number("Default_SlotNumber", 1);
        for (int i = 0; i < kPlcAreaCount; ++i) {
            area[i].value = number(std::string("Default_") + kAreaKeys[i], kAreaDefaults[i]);
            area[i].min = number(std::string("Min_") + kAreaKeys[i], 0);
            area[i].max = number(std::string("Max_") + kAreaKeys[i], kAreaMaxDefaults[i]);
        }
        Baudrate = number("Baudrate", 1);
        DeviceType = number("DeviceType", 0);
        PLCStopBehavior = number("PLCStopBehavior", 0);
        // Only the low byte of the EDS number is kept, since startupDelay is a BYTE: 300 becomes
        // 44.
        startupDelay = static_cast<BYTE>(number("StartupDelay", 0));
        // Only exactly 1 sets these flags; 2 or any other number reads as false.
        SlaveFailRecovery = number("SlaveFailRecovery", 1) == 1;
        ErrorControl = number("ErrorControl", 0) == 1;
        EmergencyTelegram = number("EmergencyTelegram", 0) == 1;
        CANopenState = number("CANOpenState", 0) == 1;
        Diagnostic = number("Diagnostic", 1) == 1;
        alarmActive = number("MessWinActive", 0);
        messageCount = number("AddreProcImage", 0);
        slotMin = number("Min_SlotNumber", 1);
        slotMax = number("Max_SlotNumber", 32);
        VectorPath = GetPrivateProfileString(section, "VectorPath", "", 512, eds);
        // Only the text is read here; the numeric deviceProfile keeps its built-in 0x195 until a
        // confirmed block supplies one.
        deviceProfileText = GetPrivateProfileString(section, "DeviceProfile", "0x00000195", 512, eds);
        alarmEnabled = 0;
    }
    // A nonzero configured node id marks a block already written by WriteBack; its values then
    // replace every EDS value read above.
    if (block != nullptr && block->configuredNodeId != 0) {
        const PlcParams& p = *block;
        configuredNodeId = p.configuredNodeId;
        slot = p.Default_SlotNumber;
        slotMin = p.Min_SlotNumber;
        slotMax = p.Max_SlotNumber;
        for (int i = 0; i < kPlcAreaCount; ++i)
            area[i] = {p.*kAreaFields[i].value, p.*kAreaFields[i].min, p.*kAreaFields[i].max};
        VectorPath = p.VectorPath;
        Baudrate = p.Baudrate;
        DeviceType = p.DeviceType;
        PLCStopBehavior = p.PLCStopBehavior;
        // Inverse of WriteBack, which stores startupDelay in SlaveBreakBehavior; only its low byte
        // is taken.
        startupDelay = static_cast<BYTE>(p.SlaveBreakBehavior & 0xFF);
        SlaveFailRecovery = p.SlaveFailRecovery;
        ErrorControl = p.ErrorControl;
        EmergencyTelegram = p.EmergencyTelegram;
        Diagnostic = p.Diagnostic;
        CANopenState = p.CANopenState;
        deviceProfileText = p.DeviceProfileText;
        deviceProfile = static_cast<DWORD>(p.DeviceProfile);
        // MessageWindow packs the active flag in bit 15, the enabled flag in bit 14 and the count
        // in the low eight bits: 0xC005 gives active 1, enabled 1 and count 5.
        alarmActive = (p.MessageWindow >> 15) & 1;
        alarmEnabled = (p.MessageWindow >> 14) & 1;
        messageCount = p.MessageWindow & 0xFF;
    }
    // A count of 0 from either source starts the dialog at 1, although the exchange accepts 0
    // afterwards.
    if (messageCount == 0) messageCount = 1;
    // The path given by the caller replaces whatever the EDS or the block held.
    VectorPath = pathText;
}

void PlcParamsForm::DoDataExchange(CDataExchange& dx)
{
    dx.Text(IDC_PLC_SLOT, slot);
    // The slot is bounded by slotMin and slotMax as read from the EDS or the block, 1 and 32 by
    // default.
    dx.MinMax(slot, slotMin, slotMax);
    dx.Text(IDC_PLC_PROFILE, deviceProfileText);
    // Ten characters fit exactly "0x" plus eight hex digits, such as the default "0x00000195".
    dx.MaxChars(deviceProfileText, 10);
    // A stored behaviour the list does not know stays as it is while the list
    // has no selection.
    int stop = PLCStopBehavior >= 0 && PLCStopBehavior <= 3 ? PLCStopBehavior : -1;
    dx.CBIndex(IDC_PLC_STOP, stop);
    // The working value changes only on a successful save with an item selected, so a stored 7,
    // shown with no selection, survives the exchange.
    if (dx.IsSaving() && !dx.Failed() && stop >= 0) PLCStopBehavior = stop;
    dx.Text(IDC_PLC_DELAY, startupDelay);
    dx.Check(IDC_PLC_DIAGNOSTIC, Diagnostic);
    dx.Check(IDC_PLC_STATE, CANopenState);
    dx.Check(IDC_PLC_FAILRECOVERY, SlaveFailRecovery);
    dx.Check(IDC_PLC_ERRORCONTROL, ErrorControl);
    dx.Check(IDC_PLC_EMERGENCY, EmergencyTelegram);
    for (int i = 0; i < kPlcAreaCount; ++i) {
        // Each area edit is bounded by that area's own minimum and maximum.
        dx.Text(kAreaControls[i], area[i].value);
        dx.MinMax(area[i].value, area[i].min, area[i].max);
    }
    dx.Check(IDC_PLC_ALARM, alarmEnabled);
    // The count shares its word with the alarm bits the controller reads, so
    // it is kept to its eight bits.
    dx.Text(IDC_PLC_MESSAGES, messageCount);
    dx.MinMax(messageCount, 0, 255);
}

std::string PlcParamsForm::AreaLabel(int i) const
{
    if (i < 0 || i >= kPlcAreaCount) return {};
    // Example: area 0 with min 0 and max 1023 gives "Input addr.   6000  (0..1023)".
    return std::string(kAreaPrefixes[i]) + std::to_string(area[i].min) + ".." + std::to_string(area[i].max) + ")";
}

bool PlcParamsForm::Overlap(DWORD firstStart, DWORD firstLength, DWORD secondStart, DWORD secondLength)
{
    // Only the low 16 bits of each start and length count, so 0x10010 behaves as 0x10.
    const DWORD a = firstStart & 0xFFFF, alen = firstLength & 0xFFFF;
    const DWORD b = secondStart & 0xFFFF, blen = secondLength & 0xFFFF;
    // An area that starts at 0 with length 0 never overlaps, not even with another area starting
    // at 0.
    if (a + alen == 0 || b + blen == 0) return false;
    if (a == b) return true;
    // The end is exclusive: start 16 with length 48 ends at 64, so a second area starting at 64
    // does not overlap, while one starting at 63 does.
    if (a < b && a + alen > b) return true;
    if (b < a && b + blen > a) return true;
    return false;
}

std::optional<PlcAreaFailure> PlcParamsForm::AreaCheck(const std::array<int, kPlcAreaCount>& v,
                                                       const std::array<int, kPlcAreaCount>& max)
{
    // The tests run in fixed order 1 to 6, and the first failure is returned with the edit to
    // focus; each block counts as 4, as in Exceeds.
    if (Exceeds(v[InAddr6000], v[InBlocks6000], max[InAddr6000]))
        return PlcAreaFailure{1, "Error: offset+block*4 > m_nMaxInpAddr6000", 1127};
    if (Exceeds(v[OutAddr6000], v[OutBlocks6000], max[OutAddr6000]))
        return PlcAreaFailure{2, "Error: offset+block*4 > m_nMaxOutAddr6000", 1129};
    if (Exceeds(v[InAddrA000], v[InBlocksA000], max[InAddrA000]))
        return PlcAreaFailure{3, "Error: offset+block*4 > m_nMaxInpAddrA000", 1128};
    if (Exceeds(v[OutAddrA000], v[OutBlocksA000], max[OutAddrA000]))
        return PlcAreaFailure{4, "Error: offset+block*4 > m_nMaxOutAddrA000", 1130};
    auto u = [&](int i) { return static_cast<DWORD>(v[i]); };
    // Test 5 compares the A000 and 6000 output areas, test 6 the input areas, each 4 x blocks
    // long; outputs at 16 with 4 blocks (16 to 31) and at 24 overlap.
    if (Overlap(u(OutAddrA000), 4 * u(OutBlocksA000), u(OutAddr6000), 4 * u(OutBlocks6000)))
        return PlcAreaFailure{5, "--- 1. Error: Output overlapping", 1130};
    if (Overlap(u(InAddrA000), 4 * u(InBlocksA000), u(InAddr6000), 4 * u(InBlocks6000)))
        return PlcAreaFailure{6, "--- 2. Error: Input overlapping", 1128};
    return std::nullopt;
}

std::optional<PlcAreaFailure> PlcParamsForm::AreaCheck() const
{
    // Takes value and max of every area into the arrays the static check expects; minima play no
    // part in it.
    std::array<int, kPlcAreaCount> values{}, maxima{};
    for (int i = 0; i < kPlcAreaCount; ++i) {
        values[i] = area[i].value;
        maxima[i] = area[i].max;
    }
    return AreaCheck(values, maxima);
}

// Only the low bit of ParseNumber's reading matters.
bool PlcParamsForm::IsOddStart(const std::string& text) { return (ParseNumber(text) & 1u) != 0; }

DWORD PlcParamsForm::DeviceProfileNumber(const std::string& text)
{
    std::string t = text;
    // Upper-cased and trimmed of whitespace at both ends before the base-16 conversion, so " 195 "
    // reads as 0x195.
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!t.empty() && blank(t.back())) t.pop_back();
    size_t begin = 0;
    while (begin < t.size() && blank(t[begin])) ++begin;
    return wincrt::StrToUL(std::string_view(t).substr(begin), 16);
}

std::optional<PlcRefusal> PlcParamsForm::OkChecks(const std::array<std::string, 4>& addressTexts) const
{
    // The odd-address message is loaded by id 6300 and shown with a hand icon.
    const std::string odd = LoadStringById(6300);
    for (size_t i = 0; i < kPlcAddressControls.size(); ++i) {
        const int control = kPlcAddressControls[i];
        // The text is read as file numbers are; the value stored is its
        // decimal reading ("09" stores 9), which must be even as well.
        int stored = 0;
        // Looks up the area whose edit is this control; stored stays 0, which is even, if none
        // matches.
        for (int a = 0; a < kPlcAreaCount; ++a)
            if (kAreaControls[a] == control) stored = area[a].value;
        // Edits are checked in kPlcAddressControls order, so the first odd one gets the focus.
        if (IsOddStart(addressTexts[i]) || (static_cast<DWORD>(stored) & 1u) != 0)
            return PlcRefusal{odd, MB_OK | MB_ICONHAND, control};
        if (auto failure = AreaCheck()) return PlcRefusal{failure->message, MB_OK, failure->focusControl};
    }
    return std::nullopt;
}

void PlcParamsForm::WriteBack(PlcParams& p) const
{
    // Copying a nonzero node id is what makes the next constructor read this block instead of the
    // EDS.
    p.configuredNodeId = configuredNodeId;
    p.Default_SlotNumber = slot;
    p.Min_SlotNumber = slotMin;
    p.Max_SlotNumber = slotMax;
    for (int i = 0; i < kPlcAreaCount; ++i) {
        p.*kAreaFields[i].value = area[i].value;
        p.*kAreaFields[i].min = area[i].min;
        p.*kAreaFields[i].max = area[i].max;
    }
    p.VectorPath = VectorPath;
    p.Baudrate = Baudrate;
    p.DeviceType = DeviceType;
    p.PLCStopBehavior = PLCStopBehavior;
    // Stored in SlaveBreakBehavior, which the constructor reads back as its low byte.
    p.SlaveBreakBehavior = startupDelay;
    p.SlaveFailRecovery = SlaveFailRecovery;
    p.ErrorControl = ErrorControl;
    p.EmergencyTelegram = EmergencyTelegram;
    p.Diagnostic = Diagnostic;
    p.CANopenState = CANopenState;
    p.DeviceProfileText = deviceProfileText;
    // The number is derived again from the text, so the block's text and number agree.
    p.DeviceProfile = static_cast<int>(DeviceProfileNumber(deviceProfileText));
    // Only bit 14 and the low byte are written: alarm enabled with count 5 gives 0x4005.
    p.MessageWindow = static_cast<WORD>((alarmEnabled ? 0x4000 : 0) + messageCount);
}
