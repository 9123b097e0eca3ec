#pragma once
// The settings dialog of a default connection, as the network model sees it:
// the model fills in the proposal, the application shows it and the user
// edits it. Tests install a scripted port.
#include <string>

// What the dialog edits. The four options are shown and kept, but the
// connection itself uses only prefix and suffix.
struct DefaultConnectSettings {
    std::string prefix;  // in front of the partner object's name
    std::string suffix;  // behind it
    int pdo56 = 0;              // "PDO 5,6"
    int freeUnusedNetVars = 0;  // "Free unused Network Variables"
    int fixDefaultPdos = 0;     // "Fix Default PDOs"
    int useActualValue = 0;     // "Use actual value, if default is empty"
};

class IDefaultConnectPort {
public:
    virtual ~IDefaultConnectPort() = default;
    // Shows the dialog modally with settings; on OK the user's values are
    // in settings. Returns IDOK or IDCANCEL.
    virtual int ShowSettingsDialog(DefaultConnectSettings& settings) = 0;
    // Shows or ends the wait cursor while the connections are made.
    virtual void SetWaitCursor(bool /*on*/) {}
};

// The process-wide port; without one the dialog counts as cancelled.
void SetDefaultConnectPort(IDefaultConnectPort* port);
IDefaultConnectPort* GetDefaultConnectPort();
