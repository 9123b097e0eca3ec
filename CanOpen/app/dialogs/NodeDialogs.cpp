#include "NodeDialogs.h"

#include "DiagramDialogs.h"
#include "GroupDlg.h"
#include "NodePropDlg.h"

void RegisterNodeDialogs()
{
    DiagramDialogs& dialogs = GetDiagramDialogs();
    dialogs.nodeProperties = RunNodePropertiesDialog;
    dialogs.groupProperties = RunGroupPropertiesDialog;
}
