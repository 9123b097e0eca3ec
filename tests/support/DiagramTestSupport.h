#pragma once
// A diagram controller on a real network, with a recording host and scripted
// node and group dialogs, for the controller and view tests.
#include <memory>
#include <string>
#include <vector>

#include "CanOpen3Controller.h"
#include "DiagramDialogs.h"
#include "RecordingAppEvents.h"
#include "SampleNetwork.h"

// Records what the controller asks of its window; hints go into the same
// recorder as the model's messages, so their order can be checked.
class RecordingDiagramHost : public IDiagramHost {
public:
    explicit RecordingDiagramHost(RecordingAppEvents& events) : events_(events) {}
    void UpdateAllViews(ViewHint hint, CObject* object) override { events_.UpdateViews(hint, nullptr, object); }
    void SetModified() override { ++modified; }
    void ShowDevice(CCanDevice* device) override { shown.push_back(device); }
    void SendToMainFrame(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam) override
    {
        events_.SendMessage(msg, wParam, lParam);
    }
    void FireDeviceDeleted(CCanDevice* device) override { deleted.push_back(device); }
    void CommandStatesChanged() override { ++stateChanges; }

    int modified = 0;
    int stateChanges = 0;
    std::vector<CCanDevice*> shown;
    std::vector<CCanDevice*> deleted;

private:
    RecordingAppEvents& events_;
};

// Replaces the dialog table for a test and puts the previous one back. The
// node dialog takes the next node id and EDS file from the script, as a user
// picking them would; an empty file name cancels.
class ScriptedDiagramDialogs {
public:
    struct Node {
        int nodeId;
        std::string file;
    };

    ScriptedDiagramDialogs() : saved_(GetDiagramDialogs())
    {
        DiagramDialogs& d = GetDiagramDialogs();
        d = DiagramDialogs{};
        d.nodeProperties = [this](CCanDevice& device, CCanOpen3Model&, bool newNode, const __eds_info__* file) {
            ++nodeCalls;
            lastNewNode = newNode;
            lastFile = file != nullptr ? file->edsPath : std::string();
            if (nodes.empty()) return false;
            const Node next = nodes.front();
            nodes.erase(nodes.begin());
            if (next.file.empty()) return false;
            device.SetNodeId(next.nodeId);
            device.ReloadEds(samplenet::EdsFile(next.file));
            return true;
        };
        d.groupProperties = [this](CCanGroup& group, bool) {
            ++groupCalls;
            if (groupNames.empty()) return false;
            group.SetName(groupNames.front());
            groupNames.erase(groupNames.begin());
            return true;
        };
    }
    ~ScriptedDiagramDialogs() { GetDiagramDialogs() = saved_; }
    ScriptedDiagramDialogs(const ScriptedDiagramDialogs&) = delete;
    ScriptedDiagramDialogs& operator=(const ScriptedDiagramDialogs&) = delete;

    std::vector<Node> nodes;
    std::vector<std::string> groupNames;
    int nodeCalls = 0;
    int groupCalls = 0;
    bool lastNewNode = false;
    std::string lastFile;

private:
    DiagramDialogs saved_;
};
