/*
 * Assigns the node, group and device-modules openers into the shared diagram dialog table,
 * replacing any earlier entries.
 */
#include "NodeDialogs.h"

#include "DeviceModulesDlg.h"
#include "DiagramDialogs.h"
#include "GroupDlg.h"
#include "NodePropDlg.h"

void RegisterNodeDialogs()
{
    DiagramDialogs& dialogs = GetDiagramDialogs();
    dialogs.nodeProperties = RunNodePropertiesDialog;
    dialogs.groupProperties = RunGroupPropertiesDialog;
    dialogs.deviceModules = RunDeviceModulesDialog;
}
