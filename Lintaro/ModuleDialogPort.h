#pragma once
// How the model opens the module parameter dialog without knowing any UI:
// the library's start-up sets a port that shows the real dialog; tests set
// their own.
class CModel;
class CModule;

class IModuleDialogPort {
public:
    virtual ~IModuleDialogPort() = default;
    // Shows the dialog modally; true only when the user confirmed it with OK.
    virtual bool RunModuleDialog(CModel& model, CModule& module) = 0;
};

// Without a port no dialog can be shown and OpenConfigDlg reports 0.
void SetModuleDialogPort(IModuleDialogPort* port);
IModuleDialogPort* GetModuleDialogPort();
