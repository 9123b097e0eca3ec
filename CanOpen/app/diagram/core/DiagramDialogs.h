#pragma once
// The dialogs the diagram controller opens, reached through one table of
// openers so that the controller stays free of widgets and its roads can be
// tested with scripted answers. The application fills the table at start-up;
// tests replace entries and restore them.
//
// Each opener shows its dialog modally and returns whether the user confirmed
// and the model was changed (the caller then marks the project modified). An
// empty function means the dialog is not available: its command stays
// disabled.
#include <functional>
#include <vector>

#include "EdsInfo.h"

class CCanDevice;
class CCanGroup;
class CCanOpen3Model;
struct PlcParams;

struct DiagramDialogs {
    // Node properties: New Node (newNode true) and "&Device info...".
    // deviceFile is the device file chosen in the device browser when the new
    // node is placed from it (the dialog starts pre-filled from it), NULL
    // otherwise.
    std::function<bool(CCanDevice& device, CCanOpen3Model& model, bool newNode,
                       const __eds_info__* deviceFile)>
        nodeProperties;
    // Group properties: New Group (newGroup true) and a group's "&Properties...".
    std::function<bool(CCanGroup& group, bool newGroup)> groupProperties;
    // Object dictionary page with the group choice. groupIndex in: the index
    // of the device's group in `groups` (-1 when none), out: the chosen one.
    std::function<bool(CCanDevice& device, const std::vector<CCanGroup*>& groups, int& groupIndex)>
        deviceAccess;
    // PLC parameters; the controller fills DeviceType, owner, node id and
    // baud rate around it.
    std::function<bool(CCanDevice& device, PlcParams& plc)> plcParameters;
    std::function<bool(CCanDevice& device, CCanOpen3Model& model)> deviceModules;
    std::function<bool(CCanDevice& device, CCanOpen3Model& model)> canopenManager;
    std::function<bool(CCanDevice& device, CCanOpen3Model& model)> heartbeat;
};

// Process-wide table; the application fills it at start-up, tests replace
// entries.
DiagramDialogs& GetDiagramDialogs();
