#pragma once
// The logic of the CANopen manager and its two details dialogs: the slave
// list with guarding values and slave-assignment flags, what "Apply to
// &Slaves" writes, the master check box, and the values of one slave's or
// the master's details.
#include <string>
#include <vector>

#include "WinTypes.h"

class CCanDevice;
class CCanOpen3Model;
class CDataExchange;

// One row of the slave list.
struct SlaveRow {
    CCanDevice* device = nullptr;
    int nodeId = 0;
    std::string name, id, time, retry, flags;
    // Changed by "&Change" or "&Global" and not applied yet.
    bool pending = false;
};

// The slave assignment value: guard time << 16 | retry << 8 | flags.
DWORD ComposeAssignment(DWORD guardTime, DWORD retry, int bit0, int bit1, int bit2);
// Time, Retry and 1F81 Flags texts of a row from an assignment value.
void SetRowAssignment(SlaveRow& row, DWORD value);
// The startup byte with bits 0 to 2 replaced.
BYTE MasterByte(BYTE startup, int bit0, int bit1, int bit2);

// What the manager's controls allow.
struct ManagerControls {
    bool globalEnabled = false;
    bool detailsShown = false;
    bool applyEnabled = false;
    bool changeShown = false;
};
ManagerControls ManagerControlRule(bool master, bool changed, bool rowSelected);

class CanOpenManagerState {
public:
    explicit CanOpenManagerState(CCanDevice* device);

    // Rebuilds the rows from the model; rows with pending changes keep them.
    void FillRows();
    // The master check box was set or cleared by the user.
    void OnMasterClicked(bool checked);
    // The startup byte as the master details dialog opens with it (read now
    // from the dictionary, so a box ticked a moment ago counts).
    BYTE StartupForDetails();
    // The master details dialog returned newByte.
    void OnMasterDetails(BYTE newByte);
    // The slave details dialog returned value for these rows.
    void OnChange(const std::vector<int>& rows, DWORD value);
    // ... for every row but the manager's own device.
    void OnGlobal(DWORD value);
    // Writes the rows to the devices; clears the changed flag.
    void Apply();

    CCanDevice* Device() const { return m_device; }
    CCanOpen3Model* Model() const;
    std::vector<SlaveRow> rows;
    int master = 0;
    int changed = 0;
    int startup = 0;
    // Whether anything was written into a dictionary.
    bool ModelChanged() const { return m_modelChanged; }

private:
    CCanDevice* m_device;
    bool m_modelChanged = false;
};

// The working values of the NMT slave details dialog.
class NmtSlaveForm {
public:
    // With a device: its guard time and retry factor, and bits 1 and 2 from
    // the master's entry for it; without: the defaults for every slave.
    explicit NmtSlaveForm(CCanDevice* device);
    void DoDataExchange(CDataExchange& dx);
    DWORD Result() const { return ComposeAssignment(static_cast<DWORD>(guardTime), static_cast<DWORD>(retry), bit0, bit1, bit2); }

    CCanDevice* device;
    int bit0 = 1, bit1 = 0, bit2 = 0;
    int guardTime = 0;
    int retry = 0;
    bool guardEnabled = true;
    bool retryEnabled = true;
};

// Control ids of the two details dialogs.
enum NmtDetailsControl {
    IDC_NMT_BIT0 = 1104,
    IDC_NMT_BIT1 = 1105,
    IDC_NMT_BIT2 = 1106,
    IDC_NMT_GUARD = 1107,
    IDC_NMT_RETRY = 1108,
};
