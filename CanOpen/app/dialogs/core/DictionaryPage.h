#pragma once
// The logic of the object dictionary page: which entry a tree item stands
// for, how its value is shown (hex, dec, oct), what the buttons allow, and
// when a typed value is written into the entry. The widget only mirrors it.
//
// A typed value is written only when the user typed into the edit: the edit
// shows the evaluated number, so writing it back unasked would turn a text
// value or a "$NODEID+..." form into a number. A typed text that a numeric
// entry cannot hold is refused rather than written: the export would read it
// as some other number (0 for a word) without a word to the user.
#include <string>
#include <vector>

#include "WinTypes.h"

class CCanDevice;
class CCanGroup;
class CObjDictNode;

enum class ValueFormat { Hex = 0, Dec = 1, Oct = 2 };

// The number written in the format: "0x%X", "%i", "0%o".
std::string FormatValue(int value, ValueFormat format);
// The format whose text (strings 6262 "hex", 6271 "dec", 6263 "oct") equals
// text; dec for anything else.
ValueFormat FormatFromText(const std::string& text);
// The format texts in combo order.
std::vector<std::string> FormatTexts();

// Whether an entry of dataType shows and keeps its value as text (visible,
// octet and unicode strings) rather than as a number.
bool IsTextDataType(int dataType);
// Whether text may be written as the value of an entry of dataType. Strings,
// domains and types without a size take any text. Every other type takes a
// number its size holds: "0x" and hexadecimal digits, "0" and octal digits,
// or decimal digits, with a sign only for signed types (a hexadecimal or
// octal number of a signed type is its bit pattern); or a value relative to
// the node id, "$NODEID", "$NODEID+n" or "n+$NODEID" (any case, blanks
// around "+"), whose value for nodeId the size holds.
bool IsValueTextValid(int dataType, const std::string& text, int nodeId);

// The value a non-root tree item carries: index << 16 | sub-index, or
// 0xFFFF in the low half for the item that stands for an object's sub-index 0.
CObjDictNode* ItemEntry(const CCanDevice& device, DWORD itemValue);
inline bool IsObjectItem(DWORD itemValue) { return (itemValue & 0xFFFFu) == 0xFFFFu; }

// The position of the device's group in groups; -1 when the device is in
// none of them (so choosing any group counts as a move).
int GroupIndexOf(const std::vector<CCanGroup*>& groups, int groupId);
// The text of a group in the combo: its name, "Undefined" for none.
std::string GroupComboText(const CCanGroup* group);

// A tree item as the page sees it.
struct DictPageItem {
    bool isRoot = false;
    DWORD value = 0;
    bool hasChildren = false;
};

class DictionaryPageState {
public:
    explicit DictionaryPageState(CCanDevice* device) : m_device(device) {}

    // What the controls show.
    std::string valueText;
    std::string description;
    ValueFormat format = ValueFormat::Dec;
    bool changeEnabled = false;
    bool editEnabled = false;
    bool deleteEnabled = false;
    bool attributesEnabled = false;

    // Whether Commit would take text: false only for an edited text that the
    // current entry's data type cannot hold.
    bool Accepts(const std::string& text, bool edited) const;
    // Writes text into the entry of the current item when the edit is enabled
    // and the user edited it; returns whether it wrote. The edit is disabled
    // afterwards, unless the text was refused (Accepts): then nothing is
    // written and the edit stays open for the user to correct it.
    bool Commit(const std::string& text, bool edited);
    // Shows item as current (the previous one must be committed first).
    void Select(const DictPageItem& item);
    // Forgets the current item (tree refilled): nothing selected.
    void Clear();
    // "&Change": the value edit takes input.
    void OnChange() { editEnabled = true; }
    // A new format: the value shown is evaluated again and written in it; a
    // text typed and not committed is replaced.
    void OnFormat(ValueFormat newFormat);

    bool HasCurrent() const { return m_hasCurrent; }
    const DictPageItem& Current() const { return m_current; }
    // The entry of the current item, null for the root, none or a missing one.
    CObjDictNode* CurrentEntry() const;
    // Whether any value was written into the dictionary.
    bool Changed() const { return m_changed; }
    void MarkChanged() { m_changed = true; }

private:
    // Whether the current item is a leaf whose entry shows its value as text.
    bool CurrentShowsText() const;

    CCanDevice* m_device;
    DictPageItem m_current;
    bool m_hasCurrent = false;
    bool m_changed = false;
};
