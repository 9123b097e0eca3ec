#pragma once
// The look of the main window's bars: each toolbar and docking pane keeps
// extended style bits (cool borders, gripper, gripper close and expand
// buttons) and an ordinary style (fixed or dynamic size). The styles dialog
// starts from the union of all bars' bits, lets the user change them with
// each box depending on the one before it, and its result is given back to
// every bar.
#include <map>
#include <vector>

#include "WinTypes.h"

namespace coollook {

constexpr DWORD CBRS_EX_COOLBORDERS = 0x100;
constexpr DWORD CBRS_EX_GRIPPER = 0x200;
constexpr DWORD CBRS_EX_GRIPPER_CLOSE = 0x400;
constexpr DWORD CBRS_EX_GRIPPER_EXPAND = 0x800;
constexpr DWORD kLookBits = CBRS_EX_COOLBORDERS | CBRS_EX_GRIPPER | CBRS_EX_GRIPPER_CLOSE | CBRS_EX_GRIPPER_EXPAND;
constexpr DWORD CBRS_SIZE_FIXED = 0x2;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x4;

// Controls of the dialog.
enum : int {
    IDC_TB_COOL_BORDERS = 1029,
    IDC_TB_GRIPPER = 1030,
    IDC_TB_GRIPPER_CLOSE = 1031,
    IDC_TB_COOL_LOOK = 1032,
    IDC_TB_TRADITIONAL = 1033,
    IDC_CB_COOL_BORDERS = 1034,
    IDC_CB_GRIPPER = 1035,
    IDC_CB_GRIPPER_CLOSE = 1036,
    IDC_CB_COOL_LOOK = 1037,
    IDC_CB_TRADITIONAL = 1038,
    IDC_CB_GRIPPER_EXPAND = 1039,
    IDC_FIXED_SIZE = 1040,
};

// One bar of the main window.
struct BarStyle {
    bool toolbar = false;  // a toolbar; else a docking pane
    DWORD exStyle = 0;
    DWORD style = 0;
};

// The three words the dialog edits.
struct StyleWords {
    DWORD toolbarSize = 0;
    DWORD toolbarStyle = 0;
    DWORD controlBarStyle = 0;
    bool operator==(const StyleWords&) const = default;
};

// The union of the bars' bits.
StyleWords CollectStyles(const std::vector<BarStyle>& bars);
// Sets or clears the bar's look bits (and a toolbar's fixed size) from words;
// other bits stay.
void ApplyToBar(BarStyle& bar, const StyleWords& words);

// The dialog's radio buttons and check boxes.
class CoolExLogic {
public:
    // Every dependent box starts disabled; the words choose the rest.
    explicit CoolExLogic(const StyleWords& words);

    // A radio button chosen, or a check box clicked (its new state set with
    // SetChecked first).
    void OnControl(int id);
    void SetChecked(int id, bool checked) { m_checked[id] = checked; }
    bool IsChecked(int id) const;
    bool IsEnabled(int id) const;
    bool ToolbarsCool() const { return m_toolbarsCool; }
    bool ControlBarsCool() const { return m_controlBarsCool; }

    // OK: the words from the controls. A box that is disabled counts as
    // clear, so a gripper hidden behind cleared cool borders goes as well.
    StyleWords Result(const StyleWords& original) const;

private:
    bool On(int id) const { return IsChecked(id) && IsEnabled(id); }
    void Enable(int id, bool enabled) { m_enabled[id] = enabled; }

    bool m_toolbarsCool = false;
    bool m_controlBarsCool = false;
    std::map<int, bool> m_checked;
    std::map<int, bool> m_enabled;
};

}  // namespace coollook
