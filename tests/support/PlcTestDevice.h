#pragma once
// A sample slave whose EDS carries a given PLC section: the sample file with
// the section appended, written into the process's temporary folder.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "DefaultConnectPort.h"
#include "MessageBox.h"
#include "SampleNetwork.h"
#include <filesystem>
#include <unistd.h>

namespace plctest {

// A folder of this test process (widget tests have no gtest temp folder).
inline std::filesystem::path TempDir()
{
    const auto dir = std::filesystem::temp_directory_path() / ("dorvane_plc_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string WriteEds(const std::string& fileName, const std::string& plcSection)
{
    std::ifstream in(samplenet::EdsFile("TARN_DIO16.eds"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string path = (TempDir() / fileName).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text.str();
    if (!plcSection.empty()) out << "\n[Dorvane]\n" << plcSection;
    return path;
}

// A device read from that file under nodeId, in model.
inline CCanDevice* AddDevice(CCanOpen3Model& model, const std::string& edsPath, int nodeId)
{
    auto device = std::make_unique<CCanDevice>(FALSE);
    device->SetNodeId(nodeId);
    device->ReloadEds(edsPath);
    CCanDevice* raw = device.get();
    model.AppendChild(std::move(device));
    return model.FindDevice(nodeId) == raw ? raw : nullptr;
}

// A file of the connection fixtures (master, slaves with heartbeat or guarding).
inline std::string ConnectFixture(const char* name)
{
    return std::string(DORVANE_FIXTURES_DIR) + "/connect/" + name;
}

// Confirms every default connection with the proposed naming while it lives.
class AcceptDefaultConnect : public IDefaultConnectPort {
public:
    AcceptDefaultConnect() : previous_(GetDefaultConnectPort()) { SetDefaultConnectPort(this); }
    ~AcceptDefaultConnect() override { SetDefaultConnectPort(previous_); }
    AcceptDefaultConnect(const AcceptDefaultConnect&) = delete;
    AcceptDefaultConnect& operator=(const AcceptDefaultConnect&) = delete;
    int ShowSettingsDialog(DefaultConnectSettings&) override { return IDOK; }

private:
    IDefaultConnectPort* previous_;
};

}  // namespace plctest
