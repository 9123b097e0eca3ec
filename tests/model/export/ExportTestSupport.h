#pragma once
// A small network for the export tests, built from the EDS files in
// tests/fixtures/export, with scripted clock, save dialog and document, and
// a folder of its own for the files the export writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "CanPdo.h"
#include "ExportPorts.h"
#include "ObjDictNode.h"
#include "PdoConnectRequest.h"
#include "ScriptedMessageBox.h"

namespace exporttest {

inline std::string Fixture(const std::string& name) { return std::string(DORVANE_FIXTURES_DIR) + "/export/" + name; }

inline std::vector<BYTE> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FixedClock : public IClock {
public:
    LocalDateTime now;
    LocalDateTime Now() const override { return now; }
};

class ScriptedSaveDialog : public ISaveDialogPort {
public:
    std::string answer;  // empty = Cancel
    int asked = 0;
    std::string extension, filter;
    std::string AskSaveFileName(const std::string& defaultExtension, const std::string& filterText) override
    {
        ++asked;
        extension = defaultExtension;
        filter = filterText;
        return answer;
    }
};

// The document: its own file, and the copies the export asked for (written
// as a marker file so the test can see them).
class TestDocument : public IProjectDocumentPort {
public:
    std::string path;
    bool saveSucceeds = true;
    std::vector<std::string> savedCopies;
    std::string GetProjectPath(const CCanOpen3Model&) override { return path; }
    bool SaveProjectCopy(CCanOpen3Model&, const std::string& copy) override
    {
        savedCopies.push_back(copy);
        if (!saveSucceeds) return false;
        std::ofstream(copy, std::ios::binary) << "project";
        return true;
    }
};

// Ports installed for one test, a temporary folder and a network.
class ExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int counter = 0;
        dir = std::filesystem::temp_directory_path() /
              ("dorvane-export-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(dir);
        clock.now = {2007, 3, 14, 10, 20, 30};
        SetExportClock(&clock);
        SetSaveDialogPort(&dialog);
        SetProjectDocumentPort(&document);
    }
    void TearDown() override
    {
        SetExportClock(nullptr);
        SetSaveDialogPort(nullptr);
        SetProjectDocumentPort(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    CCanDevice* AddDevice(const std::string& eds, int nodeId) { return AddDeviceTo(model, Fixture(eds), nodeId); }

    // A device read from the EDS file at path, added to network.
    static CCanDevice* AddDeviceTo(CCanOpen3Model& network, const std::string& path, int nodeId)
    {
        auto device = std::make_unique<CCanDevice>(TRUE);
        device->SetNodeId(nodeId);
        device->ReloadEds(path);
        CCanDevice* raw = device.get();
        network.AppendChild(std::move(device));
        EXPECT_EQ(network.FindDevice(nodeId), raw);
        return raw;
    }

    static void SetValue(CCanDevice& device, WORD index, WORD sub, const std::string& value)
    {
        CObjDictNode* entry = device.FindNode(index, sub);
        ASSERT_NE(entry, nullptr) << std::hex << index << " sub " << sub;
        entry->SetValue(value);
    }

    // Connects producer and consumer as a connection writes them: COB-ID,
    // transmission type, inhibit time and event timer, and each other as
    // partners.
    static void Connect(CCanPdo* producer, CCanPdo* consumer, DWORD cobId, WORD transmissionType, WORD inhibitTime,
                        WORD eventTimer)
    {
        ASSERT_NE(producer, nullptr);
        ASSERT_NE(consumer, nullptr);
        PdoConnectRequest request;
        request.cobId = cobId;
        request.transmissionType = transmissionType;
        request.inhibitTime = inhibitTime;
        request.eventTimer = eventTimer;
        request.pdos = {producer, consumer};
        producer->ApplyConnection(request);
        consumer->ApplyConnection(request);
    }

    std::filesystem::path dir;
    FixedClock clock;
    ScriptedSaveDialog dialog;
    TestDocument document;
    ScriptedMessageBox boxes;
    CCanOpen3Model model;
};

}  // namespace exporttest
