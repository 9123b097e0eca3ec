// Every PDO of every real-world EDS file that loads: checked, mapped into,
// rolled back, connected and disconnected, without a crash and with the
// rollback putting the mapping back.
#include <gtest/gtest.h>

#include <filesystem>

#include "CanException.h"
#include "PdoConnectRequest.h"
#include "PdoTestDevice.h"
#include "ScriptedMessageBox.h"

using namespace pdotest;

namespace {

// Gathers every .eds and .dcf file below the corpus's eds folder, recursively; a missing folder
// gives an empty list, and the sort fixes the order of files, and with it the COB-IDs handed out
// below, from run to run.
std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files;
    const std::filesystem::path root = std::filesystem::path(DORVANE_CORPUS_DIR) / "eds";
    std::error_code ec;
    // The error_code overloads report a missing or unreadable folder through ec instead of
    // throwing, so the test can skip instead of erroring.
    if (!std::filesystem::is_directory(root, ec)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec)) {
        if (!entry.is_regular_file()) continue;
        std::string ext = entry.path().extension().string();
        // Lower-cases the extension byte by byte, casting to unsigned char first because
        // std::tolower is undefined for negative char values; ".EDS" and ".Dcf" thus match as
        // well.
        for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (ext == ".eds" || ext == ".dcf") files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(CorpusPdos, EditRollBackConnectDisconnect)
{
    const std::vector<std::string> files = CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << DORVANE_CORPUS_DIR;
    ScriptedMessageBox boxes;  // answers every box with its default button
    int devices = 0, pdos = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        CCanDevice device;
        device.SetNodeId(10);
        try {
            // Only a CCanException counts as "does not load": the file is left out of the device
            // count, while any other exception still fails the test.
            device.ReloadEds(file);
        } catch (const CCanException&) {
            continue;
        }
        ++devices;
        for (int direction : {0, 1}) {
            std::vector<CCanPdo*> list;
            device.GetPdos(list, direction, TRUE);
            // Direction 1 goes with the transmit pins and 0 with the receive pins, so the mappable
            // object tried below always comes from the same side as the PDO.
            const DevicePins& pins = direction ? device.GetTxPins() : device.GetRxPins();
            for (CCanPdo* pdo : list) {
                ++pdos;
                pdo->Validate();
                const std::vector<DWORD> before = MappingValues(*pdo);
                pdo->Backup();
                // Whether or not AddMapping accepts the object, Restore must report 1 because a
                // backup was taken just before.
                if (!pins.GetMappableList().empty()) pdo->AddMapping(pins.GetMappableList().front().value->GetKey());
                EXPECT_EQ(pdo->Restore(), 1);
                if (pdo->IsMappingWritable()) {
                    EXPECT_EQ(MappingValues(*pdo), before);
                }

                PdoConnectRequest request;
                // Identifiers run over 0x100..0x4FF by PDO count: the 5th PDO gets 0x105, and the
                // 1025th wraps back to 0x101.
                request.cobId = 0x100u + static_cast<DWORD>(pdos % 0x400);
                request.pdos = {pdo};
                pdo->ApplyConnection(request);
                // A PDO without a COB-ID entry has nothing to show the connection, so only PDOs
                // with sub-index 1 of the communication record must read as connected.
                if (pdo->GetCommEntry(1) != nullptr) {
                    EXPECT_TRUE(pdo->IsConnected());
                }
                pdo->Disconnect();
                EXPECT_FALSE(pdo->IsConnected());
            }
        }
        // The pins are rebuilt once all of a device's PDOs have been edited and disconnected, so
        // any crash from that state shows up here.
        device.UpdateTxPins();
        device.UpdateRxPins();
    }
    EXPECT_GT(devices, 0);
    RecordProperty("devices", devices);
    RecordProperty("pdos", pdos);
}

}  // namespace
