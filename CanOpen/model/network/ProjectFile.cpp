/*
 * Reads and writes project files: a header carrying the program log settings, followed by the
 * model's own serialization. Save builds the whole archive in memory and then hands the bytes to
 * WriteFileAtomically, while Load reads the whole file before parsing it. Each failure becomes a
 * ProjectFileError of kind CannotWrite, CannotRead or Damaged, with a message naming the path. Log
 * settings named in a loaded header go through CheckLogSettings, which can refuse the path or the
 * extension, before ApplyLogSettings installs them and logs each refusal.
 */
#include "ProjectFile.h"

#include <exception>
#include <new>

#include "CanException.h"
#include "CanOpen3Model.h"
#include "LogSettingsRules.h"
#include "LogView.h"

void ProjectFile::WriteHeader(CArchive& ar, const ProjectHeader* stored)
{
    // A stored header that has log settings is written back unchanged, so saving keeps the
    // project's settings instead of the program's current ones.
    if (stored != nullptr && stored->HasLogSettings()) {
        ar << HEADER_VERSION << static_cast<DWORD>(stored->logMode) << stored->logPath << stored->logExtension;
        return;
    }
    // Otherwise the program's current log settings go into the header.
    std::string path;
    std::string extension;
    const int mode = GetLogSettings(path, extension);
    ar << HEADER_VERSION << static_cast<DWORD>(mode) << path << extension;
}

ProjectHeader ProjectFile::ReadHeader(CArchive& ar)
{
    ProjectHeader header;
    ar >> header.version;
    // A header version without log settings holds only the version, and the other fields keep
    // whatever ProjectHeader starts them with.
    if (header.HasLogSettings()) {
        DWORD mode = 0;
        ar >> mode >> header.logPath >> header.logExtension;
        header.logMode = static_cast<int>(mode);
    }
    return header;
}

ProjectLogSettings ProjectFile::CheckLogSettings(const ProjectHeader& header, int currentMode,
                                                 const std::string& currentPath)
{
    ProjectLogSettings settings;
    settings.mode = header.logMode;
    settings.path = header.logPath;
    // Joins paragraphs of the notice with one blank line between them.
    auto tell = [&settings](const std::string& paragraph) {
        if (!settings.notice.empty()) settings.notice += "\n\n";
        settings.notice += paragraph;
    };
    // A refused path falls back to the current mode and path together. The refusals entry is the
    // short log line, and the notice adds the path rule. Its last sentence reports the log that
    // stays: mode 0 or an empty current path means no program log.
    if (const std::string why = LogPathRefusal(header.logPath); !why.empty()) {
        settings.mode = currentMode;
        settings.path = currentPath;
        const std::string named = "\"" + LogPlainText(header.logPath) + "\" named in the project was not used: " + why;
        settings.refusals.push_back("The log file " + named + ". The log settings stay as they were.");
        tell("The program log " + named + ". " + kLogPathRule + " " +
             (currentMode == 0 || currentPath.empty()
                  ? std::string("No program log is written.")
                  : "The program log stays \"" + LogPlainText(currentPath) + "\"."));
    }
    settings.extension = header.logExtension;
    if (const std::string why = LogExtensionRefusal(header.logExtension); !why.empty()) {
        // A refused extension is cleared rather than replaced by the current one, so no device
        // logs are written.
        settings.extension.clear();
        const std::string named = "The device log extension \"" + LogPlainText(header.logExtension) +
                                  "\" named in the project was not used: " + why;
        settings.refusals.push_back(named + ". No device logs are written.");
        tell(named + ". " + kLogExtensionRule + " No device logs are written.");
    }
    return settings;
}

ProjectLogSettings ProjectFile::ApplyLogSettings(const ProjectHeader& header)
{
    std::string path;
    std::string extension;
    const int mode = GetLogSettings(path, extension);
    // A header without log settings changes nothing and yields the current settings, with no
    // notice and no refusals.
    if (!header.HasLogSettings()) return {mode, path, extension, {}, {}};
    ProjectLogSettings settings = CheckLogSettings(header, mode, path);
    SetLogSettings(settings.mode, settings.path, settings.extension);
    for (const std::string& line : settings.refusals) GetLogView().AddEntry(line, "", 0);
    return settings;
}

void ProjectFile::Write(CArchive& ar, CCanOpen3Model& model, const ProjectHeader* stored)
{
    WriteHeader(ar, stored);
    model.Serialize(ar);
}

ProjectHeader ProjectFile::Read(CArchive& ar, CCanOpen3Model& model)
{
    ProjectHeader header = ReadHeader(ar);
    model.Serialize(ar);
    return header;
}

std::vector<BYTE> ProjectFile::Store(CCanOpen3Model& model, const std::string& path, const ProjectHeader* stored)
{
    CArchive ar(CArchive::store, {}, path);
    Write(ar, model, stored);
    return ar.Bytes();
}

void ProjectFile::Save(CCanOpen3Model& model, const std::string& path, const ProjectHeader* stored)
{
    try {
        // Store completes before the file is touched, so an exception while serializing never
        // reaches WriteFileAtomically.
        WriteFileAtomically(path, Store(model, path, stored));
    } catch (const std::exception& e) {
        throw ProjectFileError(ProjectFileError::Kind::CannotWrite, path,
                               "The project could not be saved to \"" + path + "\" (" + e.what() +
                                   "). The file on disk has not been changed.");
    }
}

ProjectHeader ProjectFile::Load(const std::string& path, CCanOpen3Model& model, bool applyLogSettings)
{
    std::vector<BYTE> bytes;
    try {
        bytes = ReadWholeFile(path);
    } catch (const std::exception& e) {
        throw ProjectFileError(ProjectFileError::Kind::CannotRead, path,
                               "The project \"" + path + "\" could not be read (" + e.what() + ").");
    }

    ProjectHeader header;
    try {
        CArchive ar(CArchive::load, std::move(bytes), path);
        header = Read(ar, model);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const CCanException& e) {
        throw ProjectFileError(ProjectFileError::Kind::Damaged, path,
                               "The project \"" + path + "\" is damaged or is not a project file (error " +
                                   std::to_string(e.GetCode()) + ").");
    } catch (const std::exception& e) {
        throw ProjectFileError(ProjectFileError::Kind::Damaged, path,
                               "The project \"" + path + "\" is damaged, truncated or not a project file (" +
                                   e.what() + ").");
    }
    // Log settings are applied only after the whole model has been read.
    if (applyLogSettings) ApplyLogSettings(header);
    return header;
}
