// The configuration export of the network: the text listing and the binary
// stream of every device's configuration, and the PLC block files.
#include <algorithm>
#include <cstdio>

#include "Archive.h"
#include "BlockFile.h"
#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "ExportPorts.h"
#include "MessageBox.h"
#include "MessageTemplates.h"

namespace {

const char* const kProjectFilter = "Project files (*.dvx)|*.dvx|All files (*.*) | *.*||";

// Writes a whole export file, so a failed write leaves the previous file as
// it was; a failure is reported with the file's name.
bool WriteExportFile(const std::string& path, const std::vector<BYTE>& bytes)
{
    try {
        WriteFileAtomically(path, bytes);
        return true;
    } catch (const ArchiveError&) {
        AfxMessageBox("Can't open/create file " + path, MB_ICONHAND | MB_OK);
        return false;
    }
}

std::string ListingHeader(const CCanOpen3Model& model)
{
    std::string version;
    GetOwnFileVersion(version);
    std::string text = ";Dorvane Version: " + version + ".\r\n";
    text += ";Generation options:\r\n";
    char line[64];
    std::snprintf(line, sizeof line, "; Include Mappable     = %1i\r\n", static_cast<int>(model.includeMappable));
    text += line;
    std::snprintf(line, sizeof line, "; Only Diff To Default = %1i\r\n", static_cast<int>(model.saveOnlyDifference));
    text += line;
    std::snprintf(line, sizeof line, "; Only RW nodes        = %1i\r\n", model.exportReadOnly == 0 ? 1 : 0);
    text += line;
    std::snprintf(line, sizeof line, "NodeCount=%i\r\n", model.GetDeviceCount());
    text += line;
    return text;
}

}  // namespace

bool CCanOpen3Model::ExportNetwork()
{
    IProjectDocumentPort* document = GetProjectDocumentPort();
    std::string projectPath = document != nullptr ? document->GetProjectPath(*this) : std::string();
    if (projectPath.empty()) {
        // The export files are named after the project file, so a project
        // without one is saved first; the document keeps its own file.
        ISaveDialogPort* dialog = GetSaveDialogPort();
        const std::string chosen = dialog != nullptr ? dialog->AskSaveFileName("dvx", kProjectFilter) : std::string();
        if (chosen.empty()) return false;
        if (document == nullptr || !document->SaveProjectCopy(*this, chosen)) return false;
        projectPath = chosen;
    }

    ExportFiles files;
    files.listing = ListingHeader(*this);

    // The master first: it configures the others once it has its own setup.
    CCanDevice* master = GetMasterDevice();
    std::vector<CCanDevice*> devices = GetDevices();
    std::stable_sort(devices.begin(), devices.end(),
                     [](const CCanDevice* a, const CCanDevice* b) { return a->GetNodeId() < b->GetNodeId(); });
    if (master != nullptr) {
        devices.erase(std::remove(devices.begin(), devices.end(), master), devices.end());
        devices.insert(devices.begin(), master);
    }

    std::vector<BYTE> payload;
    for (CCanDevice* device : devices) {
        std::vector<BYTE> stream;
        const int length = device->ExportConfiguration(projectPath, stream, files);
        payload.insert(payload.end(), stream.begin(), stream.begin() + length);
    }

    const std::string stem = ExportFileStem(projectPath);
    if (!WriteExportFile(stem + ".asc", std::vector<BYTE>(files.listing.begin(), files.listing.end())))
        files.failed = true;
    if (!WriteExportFile(stem + ".bin", files.stream)) files.failed = true;
    if (master != nullptr && master->GetPlcParams().Generate_WLD != 0 &&
        master->WriteBlockFile(payload.data(), static_cast<int>(payload.size()), projectPath) == 0)
        files.failed = true;

    if (files.failed) AfxMessageBox("Export failed: not every file could be written.", MB_ICONHAND | MB_OK);
    return !files.failed;
}
