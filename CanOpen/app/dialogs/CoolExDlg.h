#pragma once
// "Extended Cool Look Styles": cool look or the traditional look for the
// toolbars and for the docking panes, with their parts (cool borders,
// gripper, gripper close and expand buttons), and a fixed toolbar size. OK
// writes the three style words it was given; Cancel leaves them.
#include <QDialog>
#include <map>

#include "CoolLookStyles.h"
#include "WinTypes.h"

class QAbstractButton;

class CCoolExDlg : public QDialog {
    Q_OBJECT
public:
    CCoolExDlg(DWORD* toolbarSize, DWORD* toolbarStyle, DWORD* controlBarStyle, QWidget* parent = nullptr);

    // The radio button or check box of a control id, or null.
    QAbstractButton* Control(int id) const;

    void accept() override;

private:
    // Shows the logic's checks and enables.
    void Show();

    DWORD* m_toolbarSize;
    DWORD* m_toolbarStyle;
    DWORD* m_controlBarStyle;
    coollook::StyleWords m_original;
    coollook::CoolExLogic m_logic;
    std::map<int, QAbstractButton*> m_controls;
};

// "&Extended Styles..." over the given bars: runs the dialog and, on OK, gives
// the chosen bits to every bar. Returns the words after the dialog (the
// collected ones when it was cancelled) and whether OK was chosen.
struct CoolExOutcome {
    bool accepted = false;
    coollook::StyleWords words;
};
CoolExOutcome RunCoolExDialog(std::vector<coollook::BarStyle*>& bars, QWidget* parent);
