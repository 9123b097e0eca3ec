/*
 * Holds the logic behind the dictionary page: formatting numbers, checking typed values, finding
 * the entry behind a tree item, and the page state that drives the controls. DictionaryPageState
 * keeps the current item and what the controls show. Select fills the value and description from
 * the entry through CCanDevice and CObjDictNode. Accepts and Commit check a typed text with
 * IsValueTextValid before writing it, and OnFormat re-renders the shown value. The caller must
 * Commit the current item before it Selects another, or the typed text is lost when Select clears
 * the fields.
 */
#include "DictionaryPage.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "CanDevice.h"
#include "CanGroup.h"
#include "CanTypes.h"
#include "ObjDictNode.h"
#include "StringTable.h"

std::string FormatValue(int value, ValueFormat format)
{
    char text[32];
    switch (format) {
    // Negative values are cast to unsigned, so with 32-bit int, -1 shows as 0xFFFFFFFF in hex and
    // as its full bit pattern in octal.
    case ValueFormat::Hex: std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value)); break;
    case ValueFormat::Oct: std::snprintf(text, sizeof text, "0%o", static_cast<unsigned>(value)); break;
    default: std::snprintf(text, sizeof text, "%i", value); break;
    }
    return text;
}

ValueFormat FormatFromText(const std::string& text)
{
    if (text == LoadStringById(6262)) return ValueFormat::Hex;
    if (text == LoadStringById(6263)) return ValueFormat::Oct;
    // Comparison is exact, so a text differing only in case or blanks falls back to Dec.
    return ValueFormat::Dec;
}

std::vector<std::string> FormatTexts() { return {LoadStringById(6262), LoadStringById(6271), LoadStringById(6263)}; }

bool IsTextDataType(int dataType)
{
    return dataType == DT_VISIBLE_STRING || dataType == DT_OCTET_STRING || dataType == DT_UNICODE_STRING;
}

namespace {

bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlankChar(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlankChar(text.back())) text.remove_suffix(1);
    return text;
}

// An unsigned number in the syntax of the files: "0x" and hexadecimal
// digits, "0" and octal digits, or decimal digits; nothing else, and
// nothing beyond 64 bits. based tells whether it was hexadecimal or octal.
std::optional<std::uint64_t> ParseUnsignedNumber(std::string_view text, bool& based)
{
    unsigned radix = 10;
    based = false;
    // A lone "0" is one character, so it skips the octal branch and reads as decimal zero, with
    // based false. "0x" with no digits is refused.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        radix = 16;
        text.remove_prefix(2);
        if (text.empty()) return std::nullopt;
        based = true;
    } else if (text.size() >= 2 && text[0] == '0') {
        radix = 8;
        text.remove_prefix(1);
        based = true;
    }
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        unsigned digit = 99;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        // Digits beyond the radix end the parse: "09" fails as octal, and "0xG" fails because G
        // gets digit 99.
        if (digit >= radix) return std::nullopt;
        // This check runs before the multiply-add, so a 21-digit decimal or 17-digit hexadecimal
        // number is refused instead of wrapping past 64 bits.
        if (value > (UINT64_MAX - digit) / radix) return std::nullopt;
        value = value * radix + digit;
    }
    return value;
}

}  // namespace

bool IsValueTextValid(int dataType, const std::string& text, int nodeId)
{
    // Codes outside DT_BOOLEAN..DT_UNSIGNED64 are not checked at all.
    if (dataType < DT_BOOLEAN || dataType > DT_UNSIGNED64) return true;
    const WORD bits = GetDataTypeBitSize(static_cast<WORD>(dataType));
    if (bits == 0 || bits > 64) return true;  // strings, domains, reserved codes
    const bool isSigned = GetDataTypeLetter(dataType) == 'I';
    const std::uint64_t patternMax = bits == 64 ? UINT64_MAX : (std::uint64_t{1} << bits) - 1;
    // For an 8-bit signed type, patternMax is 255 and positiveMax is 127, so "0xFF" (based)
    // passes, while the decimal "255" fails.
    const std::uint64_t positiveMax = isSigned ? patternMax >> 1 : patternMax;

    // Upper-cased for the node id's name only: the digits read either case.
    std::string upper(Trimmed(text));
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const std::string_view value = upper;
    // Relative to the node id, in the forms the device reads: the offset is
    // a plain number, the sum must fit.
    if (std::string_view offsetText; SplitNodeIdOffset(value, offsetText)) {
        // A non-positive node id counts as 0, so only the offset itself is checked.
        const std::uint64_t node = nodeId > 0 ? static_cast<std::uint64_t>(nodeId) : 0;
        if (offsetText.empty()) return value == "$NODEID" && node <= positiveMax;
        bool based = false;
        const auto offset = ParseUnsignedNumber(offsetText, based);
        // The first test keeps offset + node from wrapping. With node 5 on a signed 8-bit type,
        // "$NODEID+0x7F" gives 132 ≤ 255 and passes, but "$NODEID+127" is decimal and 132 > 127,
        // so it fails.
        return offset && *offset <= patternMax - node && *offset + node <= (based ? patternMax : positiveMax);
    }
    if (isSigned && !value.empty() && (value.front() == '-' || value.front() == '+')) {
        // The device reads a signed text as decimal digits right after the
        // sign: "-0x5" or "+ 5" would be exported as 0 and "-010" as -10.
        // Only what it reads as written is taken.
        const bool negative = value.front() == '-';
        const std::string_view digits = value.substr(1);
        // Without a leading zero the number reads as decimal, and "0x",
        // blanks and other signs are refused.
        if (digits.size() > 1 && digits.front() == '0') return false;
        bool based = false;
        const auto number = ParseUnsignedNumber(digits, based);
        // A minus sign allows one more than positiveMax: "-128" is taken for an 8-bit signed type,
        // but "+128" is not.
        return number && *number <= (negative ? positiveMax + 1 : positiveMax);
    }
    bool based = false;
    const auto number = ParseUnsignedNumber(value, based);
    // An unsigned type has positiveMax equal to patternMax, so based makes no difference there.
    return number && *number <= (based ? patternMax : positiveMax);
}

CObjDictNode* ItemEntry(const CCanDevice& device, DWORD itemValue)
{
    const WORD index = static_cast<WORD>(itemValue >> 16);
    const WORD sub = static_cast<WORD>(itemValue & 0xFFFFu);
    // The object item (sub 0xFFFF) resolves to the entry at sub-index 0. For example, 0x10180003
    // looks up index 0x1018, sub 3.
    return device.FindNode(index, sub == 0xFFFF ? 0 : sub);
}

int GroupIndexOf(const std::vector<CCanGroup*>& groups, int groupId)
{
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i] != nullptr && groups[i]->GetId() == groupId) return static_cast<int>(i);
    return -1;
}

std::string GroupComboText(const CCanGroup* group)
{
    if (group == nullptr || group->GetName().empty()) return "Undefined";
    return group->GetName();
}

CObjDictNode* DictionaryPageState::CurrentEntry() const
{
    if (!m_hasCurrent || m_current.isRoot || m_device == nullptr) return nullptr;
    return ItemEntry(*m_device, m_current.value);
}

bool DictionaryPageState::Accepts(const std::string& text, bool edited) const
{
    // A disabled or untouched edit is never refused, because Commit will not write it anyway.
    if (!editEnabled || !edited || m_device == nullptr) return true;
    const CObjDictNode* entry = CurrentEntry();
    // An item whose entry has vanished is accepted, and Commit then writes nothing.
    return entry == nullptr || IsValueTextValid(entry->GetDataType(), text, m_device->GetNodeId());
}

bool DictionaryPageState::CurrentShowsText() const
{
    if (!m_hasCurrent || m_current.isRoot || m_current.hasChildren || IsObjectItem(m_current.value)) return false;
    const CObjDictNode* entry = CurrentEntry();
    return entry != nullptr && IsTextDataType(entry->GetDataType());
}

bool DictionaryPageState::Commit(const std::string& text, bool edited)
{
    // On refusal, editEnabled keeps its value, so the edit stays open with the typed text.
    if (!Accepts(text, edited)) return false;
    bool wrote = false;
    if (editEnabled && edited) {
        if (CObjDictNode* entry = CurrentEntry()) {
            entry->SetValue(text);
            m_changed = true;
            wrote = true;
        }
    }
    // The edit closes after any accepted call, whether or not anything was written.
    editEnabled = false;
    return wrote;
}

void DictionaryPageState::Select(const DictPageItem& item)
{
    m_current = item;
    m_hasCurrent = true;
    description.clear();
    valueText.clear();
    changeEnabled = false;
    editEnabled = false;
    deleteEnabled = false;
    attributesEnabled = false;
    // Without a device, the selection is recorded but every control stays empty and disabled.
    if (m_device == nullptr) return;

    if (item.isRoot) {
        char text[64];
        std::snprintf(text, sizeof text, "NodeID\t\t%d\nName\t\t", m_device->GetNodeId());
        description = text + m_device->GetProductName();
        return;
    }
    deleteEnabled = true;
    attributesEnabled = true;
    CObjDictNode* entry = ItemEntry(*m_device, item.value);
    if (entry == nullptr) return;

    const WORD index = static_cast<WORD>(item.value >> 16);
    if (!item.hasChildren) {
        // Indices in 0x1400–0x15FF and 0x1800–0x19FF get pdoFlag TRUE when the value is evaluated.
        const BOOL pdoFlag = (index >= 0x1400 && index <= 0x15FF) || (index >= 0x1800 && index <= 0x19FF);
        // A string is shown as the text it is, in any format.
        if (IsTextDataType(entry->GetDataType()))
            valueText = entry->GetValue();
        else
            valueText = FormatValue(m_device->EvaluateValue(entry->GetValue(), pdoFlag), format);
        changeEnabled = true;
    }
    // The object item shows the entry's max sub-index instead of its value. It is never editable,
    // even though the leaf branch above may have enabled Change.
    if (IsObjectItem(item.value)) {
        valueText = FormatValue(entry->GetMaxSubIndex(), format);
        changeEnabled = false;
        entry->GetDescription(description, TRUE);
    } else {
        entry->GetDescription(description, FALSE);
    }
}

void DictionaryPageState::Clear()
{
    m_current = {};
    m_hasCurrent = false;
    description.clear();
    valueText.clear();
    changeEnabled = editEnabled = deleteEnabled = attributesEnabled = false;
}

void DictionaryPageState::OnFormat(ValueFormat newFormat)
{
    format = newFormat;
    // An empty value (root, an object with members) stays empty rather than
    // turning into a zero that no entry holds.
    if (!valueText.empty() && m_device != nullptr && !CurrentShowsText())
        valueText = FormatValue(m_device->EvaluateValue(valueText, FALSE), format);
}
