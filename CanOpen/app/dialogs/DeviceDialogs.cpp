/*
 * Fills each empty opener slot in the diagram's dialog table with this program's device dialog
 * runner; a slot already holding a function keeps it.
 */
#include "DeviceDialogs.h"

#include "CANBParDlg.h"
#include "CANOpenManagerDlg.h"
#include "DeviceAccessDlg.h"
#include "DiagramDialogs.h"
#include "HeartBeatConfigDlg.h"

void InstallDeviceDialogs()
{
    DiagramDialogs& dialogs = GetDiagramDialogs();
    if (!dialogs.deviceAccess) dialogs.deviceAccess = RunDeviceAccessDialog;
    if (!dialogs.plcParameters) dialogs.plcParameters = RunPlcParametersDialog;
    if (!dialogs.canopenManager) dialogs.canopenManager = RunCanOpenManagerDialog;
    if (!dialogs.heartbeat) dialogs.heartbeat = RunHeartbeatDialog;
}
