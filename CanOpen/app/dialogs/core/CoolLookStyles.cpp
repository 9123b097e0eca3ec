/*
 * Converts between the style bits of the main window's bars and the state of the styles dialog's
 * radio buttons and check boxes. CollectStyles ORs the look bits of all toolbars into one word and
 * those of all docking panes into another. CoolExLogic is built from those words to set the first
 * enable and check states, and OnControl keeps the chained enables in step as the user clicks.
 * Result turns the controls back into words, and ApplyToBar writes them onto each bar. The dialog
 * state is only the two maps keyed by control id plus the two cool flags.
 */
#include "CoolLookStyles.h"

namespace coollook {

namespace {

// Any one of these bits on some bar selects the cool radio button. The expand bit is not part of
// the trigger, so a pane word that holds only the expand bit starts as traditional.
constexpr DWORD kCoolTrigger = CBRS_EX_COOLBORDERS | CBRS_EX_GRIPPER | CBRS_EX_GRIPPER_CLOSE;

// Sets bit in word when on is true and clears it otherwise; every other bit passes through, e.g.
// Follow(0x300, 0x200, false) gives 0x100.
DWORD Follow(DWORD word, DWORD bit, bool on) { return on ? (word | bit) : (word & ~bit); }

}  // namespace

// Because the words are unions, one toolbar with a gripper is enough for the dialog to show the
// gripper set for all toolbars, and fixed size is reported when any toolbar has it. Bits outside
// kLookBits never reach the words.
StyleWords CollectStyles(const std::vector<BarStyle>& bars)
{
    StyleWords words;
    for (const BarStyle& bar : bars) {
        if (bar.toolbar) {
            words.toolbarStyle |= bar.exStyle & kLookBits;
            if ((bar.style & CBRS_SIZE_FIXED) != 0) words.toolbarSize |= CBRS_SIZE_FIXED;
        } else {
            words.controlBarStyle |= bar.exStyle & kLookBits;
        }
    }
    return words;
}

void ApplyToBar(BarStyle& bar, const StyleWords& words)
{
    const DWORD look = bar.toolbar ? words.toolbarStyle : words.controlBarStyle;
    // Only the look bits are replaced: with exStyle 0x1300 and look 0x100 the result is 0x1100.
    bar.exStyle = (bar.exStyle & ~kLookBits) | (look & kLookBits);
    // Only CBRS_SIZE_FIXED is followed here; a CBRS_SIZE_DYNAMIC bit in toolbarSize is not copied
    // to the bar.
    if (bar.toolbar) bar.style = Follow(bar.style, CBRS_SIZE_FIXED, (words.toolbarSize & CBRS_SIZE_FIXED) != 0);
}

CoolExLogic::CoolExLogic(const StyleWords& words)
{
    // Every dependent box is first recorded as disabled, so IsEnabled has an entry for each. The
    // fixed-size box does not depend on the radio buttons and is always enabled.
    for (int id : {IDC_TB_COOL_BORDERS, IDC_TB_GRIPPER, IDC_TB_GRIPPER_CLOSE, IDC_CB_COOL_BORDERS, IDC_CB_GRIPPER,
                   IDC_CB_GRIPPER_CLOSE, IDC_CB_GRIPPER_EXPAND})
        Enable(id, false);
    Enable(IDC_FIXED_SIZE, true);

    // Each box is looked at only when the one before it is set.
    const DWORD toolbar = words.toolbarStyle;
    // m_toolbarsCool stands for the radio button choice; when it is false the three toolbar boxes
    // stay disabled and unchecked, whatever bits are present.
    m_toolbarsCool = (toolbar & kCoolTrigger) != 0;
    if (m_toolbarsCool) {
        Enable(IDC_TB_COOL_BORDERS, true);
        if ((toolbar & CBRS_EX_COOLBORDERS) != 0) {
            SetChecked(IDC_TB_COOL_BORDERS, true);
            Enable(IDC_TB_GRIPPER, true);
            if ((toolbar & CBRS_EX_GRIPPER) != 0) {
                SetChecked(IDC_TB_GRIPPER, true);
                Enable(IDC_TB_GRIPPER_CLOSE, true);
                if ((toolbar & CBRS_EX_GRIPPER_CLOSE) != 0) SetChecked(IDC_TB_GRIPPER_CLOSE, true);
            }
        }
    }
    SetChecked(IDC_FIXED_SIZE, (words.toolbarSize & CBRS_SIZE_FIXED) != 0);

    const DWORD bars = words.controlBarStyle;
    m_controlBarsCool = (bars & kCoolTrigger) != 0;
    if (m_controlBarsCool) {
        Enable(IDC_CB_COOL_BORDERS, true);
        if ((bars & CBRS_EX_COOLBORDERS) != 0) {
            SetChecked(IDC_CB_COOL_BORDERS, true);
            Enable(IDC_CB_GRIPPER, true);
            if ((bars & CBRS_EX_GRIPPER) != 0) {
                SetChecked(IDC_CB_GRIPPER, true);
                Enable(IDC_CB_GRIPPER_CLOSE, true);
                // Both of the panes' gripper buttons hang off the gripper box; the toolbars have
                // no expand box.
                Enable(IDC_CB_GRIPPER_EXPAND, true);
                if ((bars & CBRS_EX_GRIPPER_CLOSE) != 0) SetChecked(IDC_CB_GRIPPER_CLOSE, true);
                if ((bars & CBRS_EX_GRIPPER_EXPAND) != 0) SetChecked(IDC_CB_GRIPPER_EXPAND, true);
            }
        }
    }
}

// A control never passed to SetChecked or Enable reads as false here and in IsEnabled.
bool CoolExLogic::IsChecked(int id) const
{
    const auto it = m_checked.find(id);
    return it != m_checked.end() && it->second;
}

bool CoolExLogic::IsEnabled(int id) const
{
    const auto it = m_enabled.find(id);
    return it != m_enabled.end() && it->second;
}

// Each case recomputes the enables of the boxes below the clicked one from their check marks,
// which are never changed here. A box cleared by nothing but a disabled parent therefore shows its
// old mark when it is enabled again, and choosing traditional only disables.
void CoolExLogic::OnControl(int id)
{
    switch (id) {
    case IDC_TB_COOL_LOOK:
        m_toolbarsCool = true;
        Enable(IDC_TB_COOL_BORDERS, true);
        Enable(IDC_TB_GRIPPER, IsChecked(IDC_TB_COOL_BORDERS));
        Enable(IDC_TB_GRIPPER_CLOSE, IsChecked(IDC_TB_COOL_BORDERS) && IsChecked(IDC_TB_GRIPPER));
        break;
    case IDC_TB_TRADITIONAL:
        m_toolbarsCool = false;
        for (int box : {IDC_TB_COOL_BORDERS, IDC_TB_GRIPPER, IDC_TB_GRIPPER_CLOSE}) Enable(box, false);
        break;
    case IDC_TB_COOL_BORDERS:
        Enable(IDC_TB_GRIPPER, IsChecked(IDC_TB_COOL_BORDERS));
        Enable(IDC_TB_GRIPPER_CLOSE, IsChecked(IDC_TB_COOL_BORDERS) && IsChecked(IDC_TB_GRIPPER));
        break;
    case IDC_TB_GRIPPER:
        Enable(IDC_TB_GRIPPER_CLOSE, IsChecked(IDC_TB_GRIPPER));
        break;
    case IDC_CB_COOL_LOOK: {
        m_controlBarsCool = true;
        Enable(IDC_CB_COOL_BORDERS, true);
        Enable(IDC_CB_GRIPPER, IsChecked(IDC_CB_COOL_BORDERS));
        const bool gripper = IsChecked(IDC_CB_COOL_BORDERS) && IsChecked(IDC_CB_GRIPPER);
        Enable(IDC_CB_GRIPPER_CLOSE, gripper);
        Enable(IDC_CB_GRIPPER_EXPAND, gripper);
        break;
    }
    case IDC_CB_TRADITIONAL:
        m_controlBarsCool = false;
        for (int box : {IDC_CB_COOL_BORDERS, IDC_CB_GRIPPER, IDC_CB_GRIPPER_CLOSE, IDC_CB_GRIPPER_EXPAND})
            Enable(box, false);
        break;
    case IDC_CB_COOL_BORDERS: {
        Enable(IDC_CB_GRIPPER, IsChecked(IDC_CB_COOL_BORDERS));
        const bool gripper = IsChecked(IDC_CB_COOL_BORDERS) && IsChecked(IDC_CB_GRIPPER);
        Enable(IDC_CB_GRIPPER_CLOSE, gripper);
        Enable(IDC_CB_GRIPPER_EXPAND, gripper);
        break;
    }
    case IDC_CB_GRIPPER:
        Enable(IDC_CB_GRIPPER_CLOSE, IsChecked(IDC_CB_GRIPPER));
        Enable(IDC_CB_GRIPPER_EXPAND, IsChecked(IDC_CB_GRIPPER));
        break;
    default:
        break;
    }
}

StyleWords CoolExLogic::Result(const StyleWords& original) const
{
    StyleWords words = original;
    if (m_toolbarsCool) {
        // Bits this dialog does not edit, such as CBRS_EX_GRIPPER_EXPAND in the toolbar word, are
        // kept from original.
        words.toolbarStyle = Follow(words.toolbarStyle, CBRS_EX_COOLBORDERS, On(IDC_TB_COOL_BORDERS));
        words.toolbarStyle = Follow(words.toolbarStyle, CBRS_EX_GRIPPER, On(IDC_TB_GRIPPER));
        words.toolbarStyle = Follow(words.toolbarStyle, CBRS_EX_GRIPPER_CLOSE, On(IDC_TB_GRIPPER_CLOSE));
    } else {
        // Traditional clears every look bit, the expand bit included.
        words.toolbarStyle &= ~kLookBits;
    }
    if (IsChecked(IDC_FIXED_SIZE)) {
        words.toolbarSize |= CBRS_SIZE_FIXED;
    } else {
        // Not fixed means dynamic, so both bits change: 0x2 becomes 0x4. A checked box only adds
        // the fixed bit and leaves any dynamic bit as it was.
        words.toolbarSize |= CBRS_SIZE_DYNAMIC;
        words.toolbarSize &= ~CBRS_SIZE_FIXED;
    }
    if (m_controlBarsCool) {
        words.controlBarStyle = Follow(words.controlBarStyle, CBRS_EX_COOLBORDERS, On(IDC_CB_COOL_BORDERS));
        words.controlBarStyle = Follow(words.controlBarStyle, CBRS_EX_GRIPPER, On(IDC_CB_GRIPPER));
        words.controlBarStyle = Follow(words.controlBarStyle, CBRS_EX_GRIPPER_CLOSE, On(IDC_CB_GRIPPER_CLOSE));
        words.controlBarStyle = Follow(words.controlBarStyle, CBRS_EX_GRIPPER_EXPAND, On(IDC_CB_GRIPPER_EXPAND));
    } else {
        words.controlBarStyle &= ~kLookBits;
    }
    return words;
}

}  // namespace coollook
